// The framework's X declarations (its X window system and the X library it loads at run time) are
// only visible with this set before its header is first read.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "app/EventQueueWatch.h"

namespace ovra::x11
{

EventQueueWatch::EventQueueWatch (juce::Component& windowToWatch)
    : window (windowToWatch)
{
    startTimer (50);
}

EventQueueWatch::~EventQueueWatch()
{
    stopTimer();
}

void EventQueueWatch::timerCallback()
{
    auto* peer = window.getPeer();
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = system != nullptr ? system->getDisplay() : nullptr;

    if (peer == nullptr || display == nullptr)
        return;

    auto& x = *juce::X11Symbols::getInstance();
    const juce::XWindowSystemUtilities::ScopedXLock lock;

    // Counts what Xlib already holds, without reading from the socket.
    if (x.xEventsQueued (display, QueuedAlready) == 0)
        return;

    // A client message of a type that the framework does not know: it reads the socket, handles
    // everything queued before it, and drops this one.
    XEvent wake {};
    wake.xclient.type = ClientMessage;
    wake.xclient.window = (::Window) peer->getNativeHandle();
    wake.xclient.message_type = x.xInternAtom (display, "OVRA_VANDREL_WAKE", False);
    wake.xclient.format = 32;

    x.xSendEvent (display, wake.xclient.window, False, NoEventMask, &wake);
    x.xFlush (display);
}

} // namespace ovra::x11
