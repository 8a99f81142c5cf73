#pragma once

#include "app/MainComponent.h"

#include <optional>
#include <vector>

namespace ovra::bench
{

/** The floor of a full paint of the main component: the very juce::Graphics calls that painting it
    and its children makes, in the same order, with every argument worked out once beforehand
    (colours, fonts, rectangles, texts, the stars, the panel's paths), so that a paint through it costs
    the framework's drawing alone. It also makes the calls that the framework's own component painting
    makes around each child (saving and restoring the state, clipping, moving the origin).

    It mirrors the paint code by hand, so it can drift from it: whoever measures compares the two
    first, call by call and pixel by pixel (see PaintBench.cpp).
*/
class PaintFloor
{
public:
    /** Works out the arguments for this component, laid out with its rows, in the current skin. */
    explicit PaintFloor (const MainComponent& component);

    /** Makes the calls; `g` is set up as the component's own paint would find it. */
    void paint (juce::Graphics& g) const;

private:
    struct Text
    {
        juce::String text;
        juce::Rectangle<float> area;
    };

    struct Star
    {
        juce::Colour colour;
        float x, y, size;
    };

    struct Row
    {
        bool separator;
        float separatorRight;
        juce::Rectangle<float> dot;
        Text name, formats;
    };

    /** A shown child in the component's order: the skin button, or a row. */
    struct Child
    {
        juce::Rectangle<int> bounds;
        std::optional<Row> row;
    };

    void paintMain (juce::Graphics&) const;
    void paintSkinButton (juce::Graphics&) const;
    void paintRow (juce::Graphics&, const Row&) const;

    /** What the framework does around a child: clip to it, move the origin, paint it. */
    template <typename Paint>
    static void child (juce::Graphics&, juce::Rectangle<int> bounds, Paint&& paint);

    const Palette palette;
    const float width, height;

    // The SPACE sky.
    juce::ColourGradient sky;
    juce::Colour grid;
    std::vector<int> gridColumns, gridRows;
    std::vector<Star> stars;

    // The header.
    juce::Font headerFont;
    Text firstWord, secondWord;

    // The panel.
    juce::Rectangle<float> panel, outline, titleDot;
    juce::ColourGradient panelFill;
    juce::Colour panelEdge, bracketColour, titleColour;
    juce::Path brackets;
    juce::PathStrokeType bracketStroke { 1.5f };
    juce::Font titleFont;
    Text title;

    // Above the formats column.
    juce::Font columnFont;
    juce::Colour secondary;
    Text column;

    // The skin button.
    juce::Rectangle<float> buttonBox;
    juce::Path buttonHalf;

    // The rows.
    juce::Colour separatorColour, formatsColour;
    juce::Font nameFont, formatsFont;

    std::vector<Child> children;
};

} // namespace ovra::bench
