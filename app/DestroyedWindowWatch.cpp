// The framework's X declarations (its X window system and the X library it loads at run time) are
// only visible with this set before its header is first read.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "app/DestroyedWindowWatch.h"

namespace ovra::x11
{

namespace
{
    ::Display* asDisplay (void* connection)     { return static_cast<::Display*> (connection); }
}

DestroyedWindowWatch::DestroyedWindowWatch (juce::Component& windowToWatch, std::function<void()> onDestroyedToCall)
    : juce::ComponentMovementWatcher (&windowToWatch),
      onDestroyed (std::move (onDestroyedToCall))
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();

    if (system == nullptr || system->getDisplay() == nullptr)
        return;

    // The framework's own connection reads every event it gets and drops this kind: the events must
    // come on a connection of our own. Another client may ask for a window's structure events too.
    // The same display as the framework's, found the same way.
    juce::String displayName (std::getenv ("DISPLAY"));

    if (displayName.isEmpty())
        displayName = ":0.0";

    auto& x = *juce::X11Symbols::getInstance();
    connection = x.xOpenDisplay (displayName.toRawUTF8());

    if (connection == nullptr)
        return;

    juce::LinuxEventLoop::registerFdCallback (x.xConnectionNumber (asDisplay (connection)), [this] (int) { readEvents(); });
    componentPeerChanged();
}

DestroyedWindowWatch::~DestroyedWindowWatch()
{
    if (connection == nullptr)
        return;

    auto& x = *juce::X11Symbols::getInstance();
    juce::LinuxEventLoop::unregisterFdCallback (x.xConnectionNumber (asDisplay (connection)));
    x.xCloseDisplay (asDisplay (connection));
}

void DestroyedWindowWatch::componentPeerChanged()
{
    auto* peer = getComponent() != nullptr ? getComponent()->getPeer() : nullptr;

    if (connection == nullptr || peer == nullptr)
        return;

    const auto window = (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle();

    if (window == watched)
        return;

    // The earlier window, if any, is gone or going with its peer: its event, should one still come,
    // no longer names the window's own and is ignored.
    auto& x = *juce::X11Symbols::getInstance();
    x.xSelectInput (asDisplay (connection), (::Window) window, StructureNotifyMask);
    x.xFlush (asDisplay (connection));
    watched = window;
}

void DestroyedWindowWatch::readEvents()
{
    auto& x = *juce::X11Symbols::getInstance();

    while (x.xPending (asDisplay (connection)) > 0)
    {
        XEvent event {};
        x.xNextEvent (asDisplay (connection), &event);

        if (event.type != DestroyNotify || told)
            continue;

        auto* peer = getComponent() != nullptr ? getComponent()->getPeer() : nullptr;

        if (peer != nullptr && (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle() == event.xdestroywindow.window)
        {
            told = true;

            if (onDestroyed != nullptr)
                onDestroyed();
        }
    }
}

} // namespace ovra::x11
