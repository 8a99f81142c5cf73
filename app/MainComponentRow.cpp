/*
 * Draws one catalogue product's row: update works out the product's state in the home folder and
 * repaints, and paint shows a separator, a marker, the product's name and the parts held in that
 * state.
 */
#include "app/MainComponent.h"

#include "app/posix/Home.h"

namespace ovra
{

MainComponent::Row::Row (int catalogueIndex)
    : index (catalogueIndex)
{
}

MainComponent::Row::~Row() = default;

void MainComponent::Row::update()
{
    // The product is found at this row's catalogue index; the state stays stored for paint until
    // the next update.
    state = stateOf (products()[(size_t) index], home::folder());
    repaint();
}

void MainComponent::Row::paint (juce::Graphics& g)
{
    const auto& palette = currentPalette();
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();

    // The first row gets no line above it, so only gaps between rows are ruled.
    if (! first)
    {
        g.setColour (palette.track.withAlpha (0.6f));
        g.drawHorizontalLine (0, 16.0f, width - 16.0f);
    }

    g.setColour (palette.muted);
    g.fillRect (juce::Rectangle<float> (18.0f, height * 0.5f - 4.0f, 8.0f, 8.0f));

    g.setColour (palette.text);
    g.setFont (LookAndFeel::heading (15.0f));
    g.drawText (products()[(size_t) index].name, juce::Rectangle<float> (36.0f, 0.0f, 196.0f, height),
                juce::Justification::centredLeft, true);

    // All four labels only fit the column one blank apart; fewer stand two apart.
    const auto& parts = state.parts;
    g.setFont (LookAndFeel::font (13.0f));
    g.setColour (palette.text.withAlpha (0.7f));
    g.drawText (parts.joinIntoString (parts.size() >= 4 ? " " : "  "), juce::Rectangle<float> (220.0f, 0.0f, 130.0f, height),
                juce::Justification::centredLeft, true);
}

} // namespace ovra
