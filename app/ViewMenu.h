#pragma once

#include "look/Skin.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace ovra
{

class MainComponent;

/** The view menu that the skin button opens: the two skins, eight window sizes (those too big for the
    screen disabled and marked), a refresh of the list, and a footer naming the application.

    It is built anew at every click from the state at that moment; its result arrives later, on the
    message thread, and is ignored once the main component is gone.
*/
namespace view
{
    /** The window scales that the menu offers, in order; their item ids run from 10 to 17. */
    using Steps = std::array<float, 8>;
    const Steps& sizeSteps();

    /** The largest scale that the free area can hold for a main component of this height, at most 2,
        plus a tolerance of 0.001: a step up to that much too big still counts as fitting.
    */
    float fit (juce::Rectangle<int> freeArea, int height);

    /** The menu for the current skin, the fit and the scale the main component is drawn at. */
    juce::PopupMenu build (Skin current, float fit, float drawnScale);

    /** Carries out the item chosen (0 when the menu was dismissed) on the main component, if it still
        exists. A size goes to the component's onScaleChosen; nothing is stored.
    */
    void chosen (juce::Component::SafePointer<MainComponent> mainComponent, int result, const Steps& steps);
}

} // namespace ovra
