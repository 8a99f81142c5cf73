#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ovra::bench
{

/** A graphics context that hands every call on to another one, and writes each call down with all of
    its arguments, one line a call. Two drawing routines that leave the same lines made the same calls
    to the framework's renderer, in the same order, with the same arguments.
*/
class GraphicsLog : public juce::LowLevelGraphicsContext
{
public:
    explicit GraphicsLog (juce::LowLevelGraphicsContext& target);

    /** Every call so far, in order. */
    const juce::StringArray& lines() const      { return calls; }

    //==============================================================================
    bool isVectorDevice() const override;
    void setOrigin (juce::Point<int>) override;
    void addTransform (const juce::AffineTransform&) override;
    float getPhysicalPixelScaleFactor() override;
    bool clipToRectangle (const juce::Rectangle<int>&) override;
    bool clipToRectangleList (const juce::RectangleList<int>&) override;
    void excludeClipRectangle (const juce::Rectangle<int>&) override;
    void clipToPath (const juce::Path&, const juce::AffineTransform&) override;
    void clipToImageAlpha (const juce::Image&, const juce::AffineTransform&) override;
    bool clipRegionIntersects (const juce::Rectangle<int>&) override;
    juce::Rectangle<int> getClipBounds() const override;
    bool isClipEmpty() const override;
    void saveState() override;
    void restoreState() override;
    void beginTransparencyLayer (float opacity) override;
    void endTransparencyLayer() override;
    void setFill (const juce::FillType&) override;
    void setOpacity (float) override;
    void setInterpolationQuality (juce::Graphics::ResamplingQuality) override;
    void fillAll() override;
    void fillRect (const juce::Rectangle<int>&, bool replaceExistingContents) override;
    void fillRect (const juce::Rectangle<float>&) override;
    void fillRectList (const juce::RectangleList<float>&) override;
    void fillPath (const juce::Path&, const juce::AffineTransform&) override;
    void drawImage (const juce::Image&, const juce::AffineTransform&) override;
    void drawLine (const juce::Line<float>&) override;
    void setFont (const juce::Font&) override;
    const juce::Font& getFont() override;
    void drawGlyph (int glyphNumber, const juce::AffineTransform&) override;
    bool drawTextLayout (const juce::AttributedString&, const juce::Rectangle<float>&) override;

private:
    void note (const juce::String& line) const     { calls.add (line); }

    juce::LowLevelGraphicsContext& target;

    // Written by the const queries too: they are calls like any other.
    mutable juce::StringArray calls;
};

} // namespace ovra::bench
