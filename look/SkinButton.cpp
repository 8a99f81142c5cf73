/*
 * Draws the skin button's icon, a 14 x 14 circle outline centred on the button with its right half
 * filled, in the muted colour or, while highlighted, the text colour; the pressed flag changes
 * nothing.
 */
#include "look/SkinButton.h"

#include "look/Skin.h"

namespace ovra
{

SkinButton::SkinButton()
    : juce::Button ("skin")
{
    setTooltip ("SKIN (SPACE / OVRA) and SIZE. You can also drag the bottom-right corner.");
}

SkinButton::~SkinButton() = default;

void SkinButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool)
{
    const auto& palette = currentPalette();

    // A 14 x 14 icon centred on the button, whatever the button's size.
    const juce::Rectangle<float> box ((float) (getWidth() - 14) / 2.0f, (float) (getHeight() - 14) / 2.0f, 14.0f, 14.0f);

    g.setColour (shouldDrawButtonAsHighlighted ? palette.text : palette.muted);
    g.drawEllipse (box, 1.3f);

    juce::Path rightHalf;
    // Angles run clockwise from 12 o'clock, so 0 to pi is the right half; an inner radius of 0
    // makes a solid wedge.
    rightHalf.addPieSegment (box, 0.0f, juce::MathConstants<float>::pi, 0.0f);
    g.fillPath (rightHalf);
}

} // namespace ovra
