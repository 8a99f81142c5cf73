#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace ovra::x11
{

/** What the process does when it loses its X server (the session ended, or the server crashed).

    Xlib then calls its I/O error handler and ends the process with exit(1) as soon as that returns;
    the framework's handler only asks the message loop to stop, which never comes to pass. Settings
    still waiting for their save delay would be lost, and exit() would run the static destructors
    while the whole framework is still alive: its leak detector would list every object of the
    window, and a sanitized build's leak checker would report them.

    While this object exists, its own handler takes Xlib's place: it calls `lastWords`, which saves
    what must not be lost, and ends the process at once with _exit(1). See the implementation for why.

    Create it on the message thread once the framework has connected to the display (the framework
    sets its handlers then), and destroy it there, which brings the earlier handler back. One at a
    time; without an X display it does nothing.
*/
class LostDisplayHandler
{
public:
    explicit LostDisplayHandler (std::function<void()> lastWords);
    ~LostDisplayHandler();

private:
    bool installed = false;

    JUCE_DECLARE_NON_COPYABLE (LostDisplayHandler)
};

} // namespace ovra::x11
