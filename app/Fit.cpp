/*
 * Sizes and places the main window: it finds a display's free area, keeps scales within limits,
 * picks the largest scale that fits, turns a scale into a window size and keeps bounds within
 * reach.
 */
#include "app/Fit.h"

#include <cmath>

namespace ovra::fit
{

juce::Rectangle<int> freeArea (const juce::Component* component)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const juce::Displays::Display* display = nullptr;

    if (component != nullptr && component->isShowing())
        display = displays.getDisplayForRect (component->getScreenBounds());

    if (display == nullptr)
        display = displays.getDisplayForPoint (juce::Desktop::getMousePosition());

    if (display == nullptr)
        display = displays.getPrimaryDisplay();

    return display != nullptr ? display->userArea : juce::Rectangle<int>();
}

float clampScale (float requested)
{
    // NaN compares false with everything and would pass the two tests below untouched.
    if (std::isnan (requested))
        return 1.0f;

    return requested < minimumScale ? minimumScale
         : requested > maximumScale ? maximumScale
                                    : requested;
}

float largestFittingScale (juce::Rectangle<int> free, int height, float cap)
{
    if (free.getWidth() <= 0 || free.getHeight() <= 0 || height <= 0)
        return cap;

    // Example: a free area of 1920 by 1080 and a component 700 high give (1080 - 64) / 700 ≈ 1.45
    // by height and (1920 - 16) / 920 ≈ 2.07 by width, so 1.45 wins under a cap of 2.
    const auto byHeight = (float) (free.getHeight() - 64) / (float) height;
    const auto byWidth  = (float) (free.getWidth() - 16) / (float) logicalWidth;

    return juce::jmax (minimumScale, juce::jmin (byHeight, byWidth, cap));
}

juce::Point<int> windowSize (float scale, int height, juce::BorderSize<int> border)
{
    return { juce::roundToInt ((float) logicalWidth * scale) + border.getLeftAndRight(),
             juce::roundToInt ((float) height * scale) + border.getTopAndBottom() };
}

juce::Rectangle<int> keepInside (juce::Rectangle<int> window, juce::Rectangle<int> free)
{
    if (free.getWidth() <= 0 || free.getHeight() <= 0)
        return window;

    // Out of the top band too, so that the title bar stays within reach.
    const juce::Rectangle<int> allowed (free.getX(), free.getY() + 32, free.getWidth(), juce::jmax (0, free.getHeight() - 32));
    // constrainedWithin moves the window into the allowed area and shrinks it only when it is
    // larger.
    return window.constrainedWithin (allowed);
}

float scaleToShow (int width, int height, int contentHeight)
{
    // A content height of zero counts as 1, so the second division never divides by zero.
    return juce::jmin ((float) width / (float) logicalWidth, (float) height / (float) juce::jmax (contentHeight, 1));
}

} // namespace ovra::fit
