#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ovra::x11
{

/** Tells when a top-level window is destroyed by another X client (as `xdotool windowclose` does),
    which the framework does not notice: it ignores the DestroyNotify event and goes on with a window
    that no longer exists, out of the user's reach.

    It keeps a connection of its own to the X server, on which it asks for the structure events of the
    window's current native window; the message loop watches that connection, so an idle window costs
    no wake-up. A destroyed native window that is still the window's own (the framework makes a new
    one, and destroys the old one, when it replaces its peer) calls `onDestroyed`, once, on the message
    thread.

    Create it on the message thread for a component that is or will be on the desktop, and destroy it
    there; without an X display it does nothing.
*/
class DestroyedWindowWatch : private juce::ComponentMovementWatcher
{
public:
    DestroyedWindowWatch (juce::Component& windowToWatch, std::function<void()> onDestroyed);
    ~DestroyedWindowWatch() override;

private:
    void componentPeerChanged() override;
    void componentMovedOrResized (bool, bool) override {}
    void componentVisibilityChanged() override {}

    void readEvents();

    std::function<void()> onDestroyed;
    void* connection = nullptr;     // the ::Display of its own connection
    unsigned long watched = 0;      // the native window it asked for events of
    bool told = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DestroyedWindowWatch)
};

} // namespace ovra::x11
