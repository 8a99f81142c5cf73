#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra::test
{

/** A top-level component on the desktop with a window of its own that no window system stands behind,
    so that tests can move the framework's mouse over a component without a display: what
    juce::Component::isMouseOverOrDragging reports then follows the moves.

    The child is added at its current bounds; the desk takes its size from it. The mouse is moved away
    when the desk goes, so that no component stays hovered after a test.
*/
class Desk : public juce::Component
{
public:
    explicit Desk (juce::Component& child);
    ~Desk() override;

    /** Moves the main mouse to this point of the desk: the component under it becomes the hovered one. */
    void moveMouseTo (juce::Point<float> position);

    /** Moves the main mouse off the desk, so that nothing on it is hovered. */
    void moveMouseAway();

private:
    class Peer;
    juce::ComponentPeer* createNewPeer (int styleFlags, void* nativeWindow) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Desk)
};

} // namespace ovra::test
