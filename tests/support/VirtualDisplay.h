#pragma once

#include "tests/support/Process.h"

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <memory>
#include <vector>

namespace ovra::test
{

struct XConnection;

/** An X server of the test's own (Xvfb) with one screen, and the means to look at and drive the windows
    on it as a user would: through xdotool, and through plain X requests where xdotool has no command.

    The server is stopped when the object goes, whatever the test left running on it.
*/
class VirtualDisplay
{
public:
    explicit VirtualDisplay (int width = 1440, int height = 900);
    ~VirtualDisplay();

    /** False when the server could not be started. */
    bool isRunning() const                  { return displayName.isNotEmpty(); }

    /** The display's name, such as ":12", for DISPLAY. */
    const juce::String& name() const        { return displayName; }

    /** Runs xdotool on this display and returns what it printed, trimmed. */
    juce::String xdotool (const juce::StringArray& arguments) const;

    /** The ids of the windows with this title, waiting up to the time given for at least `count`. */
    juce::StringArray findWindows (const juce::String& title, int count, int milliseconds) const;

    /** Waits until no window with this title is shown any more; false if one still is after the time given. */
    bool waitUntilGone (const juce::String& title, int milliseconds) const;

    /** A window's position and size on the screen. */
    juce::Rectangle<int> geometry (const juce::String& windowId) const;

    /** Waits until the window's geometry satisfies the test; returns the last one seen. */
    juce::Rectangle<int> waitForGeometry (const juce::String& windowId,
                                          const std::function<bool (juce::Rectangle<int>)>& test,
                                          int milliseconds) const;

    /** Asks a window to close, as a window manager does when the user clicks its close button. */
    void close (const juce::String& windowId) const;

    /** Stops the server now, as the end of a session does: every program on it loses its connection. */
    void stop();

    /** The window ids on the screen from the bottom of the stack to the top. */
    juce::StringArray stackingOrder() const;

private:
    std::unique_ptr<Process> server;
    juce::String displayName;
};

//==============================================================================
/** Notes every top-level window that is mapped on a display from the moment it is made, with the bounds
    it has as it is mapped (menus and tooltips, which pass the window manager by, left out).
*/
class WindowMaps
{
public:
    explicit WindowMaps (const VirtualDisplay& display);
    ~WindowMaps();

    struct Mapped
    {
        juce::String id;                    // as xdotool gives it
        juce::Rectangle<int> bounds;
    };

    /** The windows mapped so far, in order, once there are at least `count` of them or the time given
        has passed.
    */
    std::vector<Mapped> waitFor (size_t count, int milliseconds);

private:
    void read();

    std::unique_ptr<XConnection> connection;
    std::map<unsigned long, juce::Rectangle<int>> boundsOf;
    std::vector<Mapped> mapped;

    JUCE_DECLARE_NON_COPYABLE (WindowMaps)
};

} // namespace ovra::test
