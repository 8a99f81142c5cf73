#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra::fit
{

/** The main component's logical width: the window's width at scale 1. */
constexpr int logicalWidth = 920;

/** The lowest and highest window scale. */
constexpr float minimumScale = 0.5f, maximumScale = 2.0f;

/** The free area (the user area: no menu bar, no dock or panel) of the display that shows most of the
    component; of the display under the mouse when it is null or not showing; of the main display when
    neither is known. Empty when there is no display at all.
*/
juce::Rectangle<int> freeArea (const juce::Component* component);

/** A requested window scale brought within 0.5 to 2; NaN, which is no scale at all, gives 1. */
float clampScale (float requested);

/** The largest scale, at most `cap`, at which a main component of this height fits the free area with
    16 units of its width and 64 of its height to spare; never below 0.5. `cap` itself when the area is
    empty or the height is not positive.
*/
float largestFittingScale (juce::Rectangle<int> free, int height, float cap);

/** The window's size for the scale it is drawn at: the main component's logical size times the scale,
    rounded, plus the window's border.
*/
juce::Point<int> windowSize (float scale, int height, juce::BorderSize<int> border);

/** The window's bounds moved and cut to stay inside the free area, out of its top 32 units. Unchanged
    when the area is empty.
*/
juce::Rectangle<int> keepInside (juce::Rectangle<int> window, juce::Rectangle<int> free);

/** The scale of a scaler of width by height that shows a main component of this height whole. */
float scaleToShow (int width, int height, int contentHeight);

} // namespace ovra::fit
