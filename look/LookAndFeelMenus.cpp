// Popup menus and tooltips of the look and feel.

#include "look/LookAndFeel.h"

#include <cmath>

namespace ovra
{

// Fills the whole menu with the inset colour, then frames it with a one-unit line: a faint accent
// in the SPACE skin, the line colour in OVRA.
void LookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const auto& palette = currentPalette();

    g.fillAll (palette.inset);
    g.setColour (palette.glow ? palette.accent.withAlpha (0.3f) : palette.line);
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height), 1.0f);
}

juce::Font LookAndFeel::getPopupMenuFont()
{
    // 15 is above the standard font's floor of 14, so menu items get exactly 15.
    return font (15.0f);
}

int LookAndFeel::getPopupMenuBorderSize()
{
    return 4;
}

//==============================================================================
juce::TextLayout LookAndFeel::tooltipLayout (const juce::String& text, float maxWidth)
{
    // Laid out from the top-left and wrapped by word, in font (13.5), which the floor raises to
    // 14; the skin's text colour is fixed into the layout here.
    juce::AttributedString attributed;
    attributed.setJustification (juce::Justification::topLeft);
    attributed.setWordWrap (juce::AttributedString::byWord);
    attributed.append (text, font (13.5f), currentPalette().text);

    juce::TextLayout layout;
    // Balanced lines keep a short last line from dangling under long ones.
    layout.createLayoutWithBalancedLineLengths (attributed, maxWidth);
    return layout;
}

juce::Rectangle<int> LookAndFeel::getTooltipBounds (const juce::String& tipText,
                                                    juce::Point<int> screenPosition,
                                                    juce::Rectangle<int> parentArea)
{
    // Measured at most 300 wide, then padded by 11 a side and 8 top and bottom, the margins
    // drawTooltip uses: a 200 x 40 layout gives a 222 x 56 window.
    const auto layout = tooltipLayout (tipText, 300.0f);
    const auto width  = (int) std::ceil (layout.getWidth()) + 22;
    const auto height = (int) std::ceil (layout.getHeight()) + 16;

    const auto centreX = parentArea.getX() + parentArea.getWidth() / 2;
    const auto centreY = parentArea.getY() + parentArea.getHeight() / 2;

    // Away from the mouse, towards the middle of the area: left of it in the right half, above it
    // in the lower half.
    const auto left = screenPosition.x > centreX ? screenPosition.x - (width + 12) : screenPosition.x + 16;
    // For example, a mouse at (900, 700) in a 1000 x 800 area at the origin passes both centres,
    // so a 222 x 56 tip starts at x 900 - 234 = 666 and y 700 - 64 = 636.
    const auto top  = screenPosition.y > centreY ? screenPosition.y - (height + 8)  : screenPosition.y + 20;

    // Near an edge the box is shifted back inside the parent area rather than cut.
    return juce::Rectangle<int> (left, top, width, height).constrainedWithin (parentArea);
}

void LookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto& palette = currentPalette();
    const auto corner = palette.glow ? 3.0f : 6.0f;

    g.setColour (palette.inset.withAlpha (0.97f));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, corner);

    g.setColour (palette.glow ? palette.accent.withAlpha (0.5f) : palette.line.brighter (0.2f));
    // The half-unit inset puts the one-unit stroke inside the window; jmax keeps a window under
    // one unit from getting a negative outline.
    g.drawRoundedRectangle (0.5f, 0.5f, (float) juce::jmax (0, width - 1), (float) juce::jmax (0, height - 1), corner, 1.0f);

    // Laid out again at the window's own width, which may be narrower than the 300 of getTooltipBounds.
    tooltipLayout (text, (float) (width - 22))
        .draw (g, { 11.0f, 8.0f, (float) juce::jmax (0, width - 22), (float) juce::jmax (0, height - 16) });
}

} // namespace ovra
