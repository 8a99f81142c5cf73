#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace ovra::test
{

/** An ARGB image of this size, cleared to transparent, with `paint` drawn into it. */
juce::Image render (int width, int height, const std::function<void (juce::Graphics&)>& paint);

/** True when the two images have the same size and pixels. When they differ, both are written as PNG
    files next to the test program, named after `name`, to be looked at.
*/
bool sameImages (const juce::Image& a, const juce::Image& b, const juce::String& name);

/** How many pixels differ between two images of the same size; -1 when their sizes differ. */
int differingPixels (const juce::Image& a, const juce::Image& b);

/** Writes the image as a PNG file next to the test program and returns the file. */
juce::File savePng (const juce::Image& image, const juce::String& name);

/** How many pixels of the image are not fully transparent. */
int paintedPixels (const juce::Image& image);

} // namespace ovra::test
