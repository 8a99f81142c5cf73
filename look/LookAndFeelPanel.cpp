// The titled panel of the look and feel.

#include "look/Legible.h"
#include "look/LookAndFeel.h"

namespace ovra
{

// Paints with no state kept: the fill, then the outline, in the SPACE skin the corner brackets
// over it, and last the title row, if there is a title.
void LookAndFeel::drawPanel (juce::Graphics& g, juce::Rectangle<float> bounds, const juce::String& title)
{
    const auto& palette = currentPalette();
    const auto outline = bounds.reduced (0.5f);

    if (palette.glow)
    {
        // A vertical fade, both ends at the same x, from a slightly brightened surface at the top
        // to the inset colour at the bottom, both at 0.92 so what lies beneath shows faintly.
        g.setGradientFill (juce::ColourGradient (palette.surface.brighter (0.06f).withAlpha (0.92f), bounds.getX(), bounds.getY(),
                                                 palette.inset.withAlpha (0.92f), bounds.getX(), bounds.getBottom(),
                                                 false));
        g.fillRoundedRectangle (bounds, 3.0f);

        g.setColour (palette.accent.withAlpha (0.14f));
        g.drawRoundedRectangle (outline, 3.0f, 1.0f);

        // Four open corner brackets with arms of 12, whatever the panel's size.
        const auto l = outline.getX(), t = outline.getY(), r = outline.getRight(), b = outline.getBottom();
        const auto arm = 12.0f;

        // One path of four separate subpaths, so all brackets stroke in one call and no line joins
        // one corner to the next.
        juce::Path brackets;
        const auto bracket = [&brackets] (juce::Point<float> a, juce::Point<float> corner, juce::Point<float> c)
        {
            brackets.startNewSubPath (a);
            brackets.lineTo (corner);
            brackets.lineTo (c);
        };

        // For an outline from (0.5, 0.5) to (200.5, 100.5) this runs from (0.5, 12.5) up to the
        // corner and across to (12.5, 0.5).
        bracket ({ l, t + arm }, { l, t }, { l + arm, t });
        bracket ({ r - arm, t }, { r, t }, { r, t + arm });
        bracket ({ l, b - arm }, { l, b }, { l + arm, b });
        bracket ({ r - arm, b }, { r, b }, { r, b - arm });

        g.setColour (palette.accent.withAlpha (0.65f));
        g.strokePath (brackets, juce::PathStrokeType (1.5f));
    }
    else
    {
        g.setColour (palette.surface);
        g.fillRoundedRectangle (bounds, 6.0f);

        g.setColour (palette.line);
        g.drawRoundedRectangle (outline, 6.0f, 1.0f);
    }

    if (title.isEmpty())
        return;

    // The title row hangs from the bounds themselves, not from the outline; its width is fixed.
    const juce::Rectangle<float> row (bounds.getX() + 16.0f, bounds.getY() + 10.0f, 260.0f, 22.0f);

    if (palette.glow)
    {
        g.setColour (palette.accent);
        // A 4 x 4 marker from 9 to 13 below the row's top, centred on the 22-unit row at 11.
        g.fillRect (juce::Rectangle<float> (row.getX(), row.getY() + 9.0f, 4.0f, 4.0f));

        g.setColour (palette.text.withAlpha (0.75f));
        g.setFont (heading (11.0f));
        // Text starts 11 in, clearing the marker by 7; heading (11) asks for 0.72 x 11 = 7.92,
        // which the floor of 14 / 1.617 raises to about 8.66.
        g.drawText (title, row.withTrimmedLeft (11.0f), juce::Justification::centredLeft, true);
    }
    else
    {
        // Made legible on the surface the title stands on, by the same rule as quiet button
        // captions.
        g.setColour (legible::reach (palette.muted, palette.surface, 5.0f));
        g.setFont (font (13.5f));
        g.drawText (title, row, juce::Justification::centredLeft, true);
    }
}

} // namespace ovra
