#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ovra::legible
{

/** A colour of the foreground's hue that stands out from the background by at least `minimumRatio`
    (a WCAG 2.0 contrast ratio, 1 to 21): the foreground itself, made opaque, when it already does;
    otherwise the first of 100 lighter (on a dark ground) or darker (on a light ground) steps that
    does; otherwise white or black. Pure: reads nothing but its arguments.
*/
juce::Colour reach (juce::Colour foreground, juce::Colour background, float minimumRatio);

/** WCAG 2.0 relative luminance of the colour's red, green and blue (alpha ignored). */
float luminance (juce::Colour colour);

/** WCAG 2.0 contrast ratio of two colours, from 1 to 21. */
float contrast (juce::Colour a, juce::Colour b);

} // namespace ovra::legible
