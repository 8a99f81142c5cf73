#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra::x11
{

/** Makes sure that the X events of a window on the desktop are handled even when nothing else moves.

    The framework handles X events when the X connection's socket has something to read. But any call
    on the message thread that waits for the X server's answer (asking where the mouse is, for the
    tooltip; a window's attributes; an image) reads everything the server sent meanwhile into Xlib's
    own queue, where the socket no longer shows it. Such an event then waits for the next one to come
    in: a close request, a resize or an expose can go unanswered until the mouse happens to move.

    Every 50 ms on the message thread this looks whether Xlib holds events that nobody has taken. If
    so, it sends the window an event of its own, which the framework ignores, so that the socket has
    something to read and the framework handles the whole queue. It costs no call to the server while
    the queue is empty.

    Create it on the message thread, for a component that is (or will be) on the desktop; without an X
    display it does nothing.
*/
class EventQueueWatch : private juce::Timer
{
public:
    explicit EventQueueWatch (juce::Component& windowToWatch);
    ~EventQueueWatch() override;

private:
    void timerCallback() override;

    juce::Component& window;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EventQueueWatch)
};

} // namespace ovra::x11
