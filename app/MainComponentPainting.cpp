#include "app/MainComponent.h"

#include "look/Legible.h"

namespace ovra
{

namespace
{
    void drawLeft (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area)
    {
        g.drawText (text, area, juce::Justification::centredLeft, true);
    }

    /** The SPACE skin's sky: a glow towards the top right, a faint 40-unit grid and a fixed starfield. */
    void paintSky (juce::Graphics& g, const Palette& palette, float w, float h)
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x8c0b1830), 0.72f * w, 0.2f * h,
                                                 palette.background.withAlpha (0.0f), 0.2f * w, h,
                                                 true));
        g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, w, h));

        g.setColour (palette.accent.withAlpha (0.035f));

        for (float x = 0.0f; x < w; x += 40.0f)
            g.drawVerticalLine ((int) x, 0.0f, h);

        for (float y = 0.0f; y < h; y += 40.0f)
            g.drawHorizontalLine ((int) y, 0.0f, w);

        // Seeded afresh on every paint, so that every paint draws the same sky.
        juce::Random random (2026);

        for (int star = 0; star < 140; ++star)
        {
            const auto x = random.nextFloat() * w;
            const auto y = random.nextFloat() * h;
            const auto size = random.nextFloat() < 0.1f ? 1.6f : 1.0f;
            const auto alpha = random.nextFloat() * 0.25f + 0.08f;

            g.setColour (palette.text.withAlpha (alpha));
            g.fillEllipse (x, y, size, size);
        }
    }

    /** The width of a text in a font, as the bounding box of its glyphs, trailing blanks included. */
    float measuredWidth (const juce::Font& font, const juce::String& text)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, text, 0.0f, 0.0f);
        return glyphs.getBoundingBox (0, -1, true).getWidth();
    }
}

void MainComponent::paint (juce::Graphics& g)
{
    const auto& palette = currentPalette();
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.fillAll (palette.background);

    if (palette.glow)
        paintSky (g, palette, w, h);

    const auto headerFont = LookAndFeel::heading (22.0f);
    g.setFont (headerFont);
    g.setColour (palette.text);
    drawLeft (g, "OVRA", { 24.0f, 12.0f, 120.0f, 32.0f });

    // The second word follows the first as the current skin's heading font sets it.
    const auto secondWordX = 24 + (int) measuredWidth (headerFont, "OVRA ");
    g.setColour (palette.accent);
    drawLeft (g, "VANDREL", { (float) secondWordX, 12.0f, 300.0f, 32.0f });

    LookAndFeel::drawPanel (g, { 20.0f, 206.0f, 880.0f, 48.0f + 34.0f * (float) juce::jmax (1, shownRows) },
                            "02  THIS COMPUTER");

    const auto secondary = legible::reach (palette.muted, palette.surface, 5.0f);

    if (shownRows == 0)
    {
        g.setFont (LookAndFeel::font (13.0f));
        g.setColour (secondary);
        drawLeft (g, "NO OVRA PRODUCT IS INSTALLED ON THIS COMPUTER YET. INSTALL ONE, AND IT SHOWS HERE.",
                  { 42.0f, 246.0f, 836.0f, 34.0f });
    }

    // Above the rows' formats column: the rows stand at x 24 and draw their formats from x 220.
    g.setFont (LookAndFeel::font (11.5f));
    g.setColour (secondary);
    drawLeft (g, "INSTALLED", { 244.0f, 220.0f, 120.0f, 14.0f });
}

} // namespace ovra
