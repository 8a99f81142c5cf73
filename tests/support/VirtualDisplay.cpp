#include "tests/support/VirtualDisplay.h"

#include <csignal>

#include <X11/Xlib.h>
#include <X11/Xatom.h>

namespace ovra::test
{

namespace
{
    unsigned long idOf (const juce::String& windowId)
    {
        return (unsigned long) windowId.getLargeIntValue();
    }

    // Xlib's own handler ends the process on any error, such as asking about a window that has just
    // gone; the test asks again or fails on what it sees instead.
    int ignoreErrors (::Display*, XErrorEvent*)     { return 0; }
}

/** A connection of the test's own to the display, closed when it goes. */
struct XConnection
{
    explicit XConnection (const juce::String& name)
        : display ((XSetErrorHandler (ignoreErrors), XOpenDisplay (name.toRawUTF8())))
    {
    }

    ~XConnection()   { if (display != nullptr) XCloseDisplay (display); }

    ::Display* display;

    JUCE_DECLARE_NON_COPYABLE (XConnection)
};

VirtualDisplay::VirtualDisplay (int width, int height)
{
    // A number well above the ones desktops and CI runners take: a program that finds no DISPLAY
    // falls back to ":0", and must never land on a test's screen.
    auto number = 100 + (int) (juce::Random::getSystemRandom().nextInt (800));

    for (int attempt = 0; attempt < 20 && displayName.isEmpty(); ++attempt, number = 100 + (number + 37) % 800)
    {
        Process::Options options;
        options.command = { "/usr/bin/Xvfb", ":" + juce::String (number), "-screen", "0",
                            juce::String (width) + "x" + juce::String (height) + "x24",
                            "-nolisten", "tcp", "-noreset" };
        server = std::make_unique<Process> (options);

        // The number is ours once the server's lock file names it, and the server is ready once it
        // accepts a connection; a server whose number is taken ends at once.
        const auto name = ":" + juce::String (number);
        const juce::File lock ("/tmp/.X" + juce::String (number) + "-lock");
        const auto deadline = juce::Time::getMillisecondCounter() + 10000;

        while (server->isRunning() && juce::Time::getMillisecondCounter() < deadline)
        {
            if (lock.loadFileAsString().trim().getIntValue() == (int) server->processId())
            {
                if (auto* probe = XOpenDisplay (name.toRawUTF8()))
                {
                    XCloseDisplay (probe);
                    displayName = name;
                    break;
                }
            }

            juce::Thread::sleep (20);
        }
    }

    if (displayName.isEmpty())
        return;

    // A desktop's window manager makes these atoms; the framework only uses those that exist when it
    // starts (it would set no close protocol on its windows, for one). A bare server has none of them.
    XConnection connection (displayName);

    if (connection.display == nullptr)
    {
        displayName = {};
        return;
    }

    for (auto* atom : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "WM_STATE", "WM_CHANGE_STATE",
                        "_NET_WM_PING", "_NET_WM_PID", "_NET_WM_USER_TIME", "_NET_ACTIVE_WINDOW",
                        "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN",
                        "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO",
                        "_NET_WM_ALLOWED_ACTIONS", "_MOTIF_WM_HINTS" })
        XInternAtom (connection.display, atom, False);

    XSync (connection.display, False);
}

VirtualDisplay::~VirtualDisplay()
{
    stop();
}

void VirtualDisplay::stop()
{
    // Terminated, not killed, so that the server removes its socket and lock file.
    server->stop (SIGTERM);
}

juce::String VirtualDisplay::xdotool (const juce::StringArray& arguments) const
{
    Process::Options options;
    options.command.add ("/usr/bin/xdotool");
    options.command.addArray (arguments);
    options.environment["DISPLAY"] = displayName.toStdString();
    return run (options, 10000).output.trim();
}

juce::StringArray VirtualDisplay::findWindows (const juce::String& title, int count, int milliseconds) const
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    juce::StringArray ids;

    for (;;)
    {
        ids.clear();
        // Only mapped windows: the framework may make and drop a window or two on its way to the final one.
        ids.addTokens (xdotool ({ "search", "--onlyvisible", "--name", "^" + title + "$" }), "\n", "");
        ids.removeEmptyStrings();

        if (ids.size() >= count || juce::Time::getMillisecondCounter() >= deadline)
            return ids;

        juce::Thread::sleep (50);
    }
}

bool VirtualDisplay::waitUntilGone (const juce::String& title, int milliseconds) const
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    while (! findWindows (title, 0, 0).isEmpty())
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;

        juce::Thread::sleep (50);
    }

    return true;
}

juce::Rectangle<int> VirtualDisplay::geometry (const juce::String& windowId) const
{
    XConnection connection (displayName);

    if (connection.display == nullptr)
        return {};

    XWindowAttributes attributes {};

    if (XGetWindowAttributes (connection.display, idOf (windowId), &attributes) == 0)
        return {};

    int x = 0, y = 0;
    ::Window child {};
    XTranslateCoordinates (connection.display, idOf (windowId), DefaultRootWindow (connection.display), 0, 0, &x, &y, &child);
    return { x, y, attributes.width, attributes.height };
}

juce::Rectangle<int> VirtualDisplay::waitForGeometry (const juce::String& windowId,
                                                      const std::function<bool (juce::Rectangle<int>)>& test,
                                                      int milliseconds) const
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    for (;;)
    {
        const auto bounds = geometry (windowId);

        if (test (bounds) || juce::Time::getMillisecondCounter() >= deadline)
            return bounds;

        juce::Thread::sleep (50);
    }
}

void VirtualDisplay::close (const juce::String& windowId) const
{
    XConnection connection (displayName);

    if (connection.display == nullptr)
        return;

    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = idOf (windowId);
    event.xclient.message_type = XInternAtom (connection.display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom (connection.display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;

    // Synced: when this returns, the server has passed the request on to the window's program.
    XSendEvent (connection.display, idOf (windowId), False, NoEventMask, &event);
    XSync (connection.display, False);
}

juce::StringArray VirtualDisplay::stackingOrder() const
{
    XConnection connection (displayName);
    juce::StringArray order;

    if (connection.display == nullptr)
        return order;

    ::Window root {}, parent {};
    ::Window* children = nullptr;
    unsigned int count = 0;

    // The root's children come bottom first.
    if (XQueryTree (connection.display, DefaultRootWindow (connection.display), &root, &parent, &children, &count) != 0)
    {
        for (unsigned int i = 0; i < count; ++i)
            order.add (juce::String ((juce::int64) children[i]));

        XFree (children);
    }

    return order;
}

//==============================================================================
WindowMaps::WindowMaps (const VirtualDisplay& display)
    : connection (std::make_unique<XConnection> (display.name()))
{
    auto* x = connection->display;

    if (x == nullptr)
        return;

    // Synced: every window mapped from here on is seen.
    XSelectInput (x, DefaultRootWindow (x), SubstructureNotifyMask);
    XSync (x, False);
}

WindowMaps::~WindowMaps() = default;

void WindowMaps::read()
{
    auto* x = connection->display;

    while (x != nullptr && XPending (x) > 0)
    {
        XEvent event {};
        XNextEvent (x, &event);

        if (event.type == CreateNotify)
            boundsOf[event.xcreatewindow.window] = { event.xcreatewindow.x, event.xcreatewindow.y,
                                                     event.xcreatewindow.width, event.xcreatewindow.height };
        else if (event.type == ConfigureNotify)
            boundsOf[event.xconfigure.window] = { event.xconfigure.x, event.xconfigure.y,
                                                  event.xconfigure.width, event.xconfigure.height };
        else if (event.type == MapNotify && ! event.xmap.override_redirect)
            mapped.push_back ({ juce::String ((juce::int64) event.xmap.window), boundsOf[event.xmap.window] });
    }
}

std::vector<WindowMaps::Mapped> WindowMaps::waitFor (size_t count, int milliseconds)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    for (read(); mapped.size() < count && juce::Time::getMillisecondCounter() < deadline; read())
        juce::Thread::sleep (5);

    return mapped;
}

} // namespace ovra::test
