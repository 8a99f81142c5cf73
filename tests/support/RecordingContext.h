#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

namespace ovra::test
{

/** One thing drawn, as the graphics context received it, in the context's own (device) coordinates. */
struct Drawn
{
    enum class Kind { rect, path, glyph, image, line };

    Kind kind = Kind::rect;
    juce::Rectangle<float> bounds;                  // what was filled, after every transform
    juce::Colour colour;                            // a solid fill's colour with the opacity applied
    std::optional<juce::ColourGradient> gradient;   // a gradient fill, its points after every transform
    juce::Path path;                                // kind path: the filled outline, after every transform
    juce::juce_wchar character = 0;                 // kind glyph: the character (glyph numbers are code points)
    juce::Font font;                                // kind glyph: the font it was drawn in
    juce::Point<float> origin;                      // kind glyph: the glyph's origin on its baseline
    float scale = 1.0f;                             // kind glyph: how much the context's transform enlarges it
};

/** Text drawn as a run of glyphs on one baseline, in one font and colour. Blanks between words are
    restored from the gaps between glyphs, since the framework draws no glyph for a blank.
*/
struct TextRun
{
    juce::String text;
    juce::Point<float> start;       // the first glyph's origin
    juce::Font font;
    juce::Colour colour;
};

/** A graphics context that draws nothing and records every fill, glyph and image handed to it, so that
    tests can check what a paint routine drew, where, and in which colour and font.
*/
class RecordingContext : public juce::LowLevelGraphicsContext
{
public:
    explicit RecordingContext (juce::Rectangle<int> area);

    std::vector<Drawn> drawn;

    /** Every text run, in drawing order. */
    std::vector<TextRun> texts() const;

    /** The first run whose text is exactly this, if any. */
    std::optional<TextRun> findText (const juce::String& text) const;

    /** Everything drawn in a kind, in drawing order. */
    std::vector<Drawn> ofKind (Drawn::Kind kind) const;

    //==============================================================================
    bool isVectorDevice() const override                                { return false; }
    void setOrigin (juce::Point<int> origin) override;
    void addTransform (const juce::AffineTransform&) override;
    float getPhysicalPixelScaleFactor() override;
    bool clipToRectangle (const juce::Rectangle<int>&) override;
    bool clipToRectangleList (const juce::RectangleList<int>&) override;
    void excludeClipRectangle (const juce::Rectangle<int>&) override    {}
    void clipToPath (const juce::Path&, const juce::AffineTransform&) override;
    void clipToImageAlpha (const juce::Image&, const juce::AffineTransform&) override {}
    bool clipRegionIntersects (const juce::Rectangle<int>&) override;
    juce::Rectangle<int> getClipBounds() const override;
    bool isClipEmpty() const override                                   { return state.clip.isEmpty(); }
    void saveState() override                                           { stack.push_back (state); }
    void restoreState() override;
    void beginTransparencyLayer (float) override                        { saveState(); }
    void endTransparencyLayer() override                                { restoreState(); }
    void setFill (const juce::FillType& fill) override                  { state.fill = fill; }
    void setOpacity (float opacity) override                            { state.opacity = opacity; }
    void setInterpolationQuality (juce::Graphics::ResamplingQuality) override {}
    void fillRect (const juce::Rectangle<int>&, bool replaceExistingContents) override;
    void fillRect (const juce::Rectangle<float>&) override;
    void fillRectList (const juce::RectangleList<float>&) override;
    void fillPath (const juce::Path&, const juce::AffineTransform&) override;
    void drawImage (const juce::Image&, const juce::AffineTransform&) override;
    void drawLine (const juce::Line<float>&) override;
    void setFont (const juce::Font& font) override                      { state.font = font; }
    const juce::Font& getFont() override                                { return state.font; }
    void drawGlyph (int glyphNumber, const juce::AffineTransform&) override;

private:
    struct State
    {
        juce::AffineTransform transform;
        juce::Rectangle<float> clip;        // device coordinates
        juce::FillType fill;
        float opacity = 1.0f;
        juce::Font font;
    };

    Drawn filled (Drawn::Kind kind, juce::Rectangle<float> deviceBounds) const;

    State state;
    std::vector<State> stack;
};

} // namespace ovra::test
