// The framework's X declarations (its X window system and the X library it loads at run time) are
// only visible with this set before its header is first read.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "app/LostDisplayHandler.h"

#include <cstdio>
#include <unistd.h>

namespace ovra::x11
{

namespace
{
    XIOErrorHandler previousHandler = nullptr;
    std::function<void()> lastWordsToSay;

    int displayLost (::Display*)
    {
        std::fputs ("ovra-vandrel: the connection to the display was lost\n", stderr);
        std::fflush (stderr);

        if (lastWordsToSay != nullptr)
            lastWordsToSay();

        // The process cannot go on: Xlib ends it once this returns, and nothing can unwind to the
        // message loop from inside the Xlib call that found the connection gone. Ending it as
        // exit() does would run the atexit handlers and static destructors with every window,
        // component and framework singleton still alive: the leak detector's lists and
        // assertions, the sanitizers' leak reports, and destructors that talk to the dead display.
        // What matters is done by now: the settings are saved, the instance lock goes with the
        // process, and a socket file left behind is taken over by the next start. 1, as Xlib
        // itself would end it: the program did not end at the user's request.
        ::_exit (1);
    }
}

LostDisplayHandler::LostDisplayHandler (std::function<void()> lastWords)
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();

    if (system == nullptr || system->getDisplay() == nullptr)
        return;

    jassert (lastWordsToSay == nullptr);
    lastWordsToSay = std::move (lastWords);
    previousHandler = juce::X11Symbols::getInstance()->xSetIOErrorHandler (displayLost);
    installed = true;
}

LostDisplayHandler::~LostDisplayHandler()
{
    if (! installed)
        return;

    juce::X11Symbols::getInstance()->xSetIOErrorHandler (previousHandler);
    previousHandler = nullptr;
    lastWordsToSay = nullptr;
}

} // namespace ovra::x11
