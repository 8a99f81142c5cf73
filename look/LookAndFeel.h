#pragma once

#include "look/Skin.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra
{

/** The application's look and feel: draws popup menus, tooltips, text buttons and sliders in the
    current skin, maps the skin's palette onto the framework's colour ids, and provides the two text
    styles that every painting routine uses.

    The main component owns one instance and installs it on itself only; it is never the framework's
    default look and feel. Everything it draws comes from the current skin's palette, looked up at
    every call, so a skin change shows at the next paint.
*/
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** Makes this instance's Saira typeface, sets it as the default sans-serif typeface and applies
        the current skin's colours.
    */
    LookAndFeel();
    ~LookAndFeel() override;

    //==============================================================================
    /** Text buttons come in five styles, chosen by the button's component property "style": "pill"
        (the default, and what any unknown name means), "acid", "tab", "preset" and "icon". The
        colours set on the button itself are ignored: everything comes from the skin's palette.
    */
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;

    //==============================================================================
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;
    int getPopupMenuBorderSize() override;

    //==============================================================================
    /** Every linear slider, whatever its style, is one horizontal bar across the middle of its area,
        with the value span starting at the middle when the range goes below zero.
    */
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;

    /** A rotary slider is a track arc with the value arc over it and a knob with a pointer; the SPACE
        skin adds a ring of ticks. A slider whose property "bipolar" is true fills from the middle.
    */
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                           juce::Slider&) override;

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText,
                                           juce::Point<int> screenPosition,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    //==============================================================================
    /** Sets the framework colour ids that this look and feel controls from the current skin's palette.
        Called by the constructor and after every skin change.
    */
    void applyColours();

    /** The standard text font: Saira Condensed SemiBold at the size asked for, never below 14, with an
        extra kerning of 0.06.
    */
    static juce::Font font (float size);

    /** The heading font: in the SPACE skin Syncopate Bold at 0.72 of the size (never below 14 / 1.617)
        with an extra kerning of 0.18; in the OVRA skin the standard text font.
    */
    static juce::Font heading (float size);

    /** The text of a tooltip, wrapped by word into lines of balanced length no wider than `maxWidth`. */
    static juce::TextLayout tooltipLayout (const juce::String& text, float maxWidth);

    /** A framed surface with an optional title in its top-left corner, in the current skin. */
    static void drawPanel (juce::Graphics&, juce::Rectangle<float> bounds, const juce::String& title);

private:
    juce::Typeface::Ptr saira;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeel)
};

} // namespace ovra
