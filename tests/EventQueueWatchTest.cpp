// This program runs its framework on an X server of its own, so it sees the X library's queue. The
// X headers define names such as None and Bool as macros: the test framework's headers come first.
#include <gtest/gtest.h>

#include "tests/support/Cases.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/VirtualDisplay.h"

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "app/EventQueueWatch.h"

#include <cstdlib>
#include <memory>
#include <optional>

namespace
{
    /** The screen that the framework of this program opens its windows on. It is started before the
        framework is initialised (so DISPLAY names it) and stopped after the framework has shut down,
        because the test environments go down in the reverse order of their registration.
    */
    class ScreenEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            display.emplace();
            ASSERT_TRUE (display->isRunning());
            setenv ("DISPLAY", display->name().toRawUTF8(), 1);
        }

        void TearDown() override     { display.reset(); }

        std::optional<ovra::test::VirtualDisplay> display;
    };

    // Registered before the test program's main registers the framework's environment.
    auto* const screen = static_cast<ScreenEnvironment*> (::testing::AddGlobalTestEnvironment (new ScreenEnvironment));

    /** A window with the native title bar that notes the close request it gets. */
    struct ClosableWindow : public juce::DocumentWindow
    {
        ClosableWindow() : juce::DocumentWindow ("watched", juce::Colours::black, allButtons, true)
        {
            setUsingNativeTitleBar (true);
            centreWithSize (300, 200);
            setVisible (true);
        }

        void closeButtonPressed() override    { closeRequested = true; }

        bool closeRequested = false;
    };

    int eventsQueuedUnread()
    {
        auto* display = juce::XWindowSystem::getInstance()->getDisplay();
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        return juce::X11Symbols::getInstance()->xEventsQueued (display, QueuedAlready);
    }

    struct Case
    {
        const char* name;
        bool watched;
        bool handled;
    };

    void PrintTo (const Case& c, std::ostream* os)     { *os << c.name; }

    class EventQueueWatchTest : public ::testing::TestWithParam<Case> {};
}

TEST_P (EventQueueWatchTest, AnEventReadIntoXlibsQueueByARoundTripIsHandledOnlyWhenWatched)
{
    const auto& c = GetParam();
    ASSERT_TRUE (screen->display.has_value() && screen->display->isRunning());

    ClosableWindow window;
    std::unique_ptr<ovra::x11::EventQueueWatch> watch;

    if (c.watched)
        watch = std::make_unique<ovra::x11::EventQueueWatch> (window);

    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto id = juce::String ((juce::int64) (juce::pointer_sized_uint) peer->getNativeHandle());

    // Shown and drawn. Showing a window asks the server enough questions to leave events of its own
    // in Xlib's queue; watched, they are soon all handled.
    ASSERT_TRUE (ovra::test::runMessageLoopUntil ([&] { return ! screen->display->findWindows ("watched", 1, 0).isEmpty(); }, 5000));
    ovra::test::runMessageLoop (300);

    if (c.watched)
    {
        EXPECT_TRUE (ovra::test::runMessageLoopUntil ([] { return eventsQueuedUnread() == 0; }, 5000));
    }

    // The close request reaches the server and so this program's socket; before the message loop
    // looks at the socket, a question to the server (where the mouse is, as the tooltip asks) reads it
    // into Xlib's queue.
    screen->display->close (id);
    juce::Desktop::getMousePosition();
    ASSERT_GT (eventsQueuedUnread(), 0) << "the close request waits in Xlib's queue";

    EXPECT_EQ (ovra::test::runMessageLoopUntil ([&] { return window.closeRequested; }, c.handled ? 5000 : 1000), c.handled);
}

INSTANTIATE_TEST_SUITE_P (Cases, EventQueueWatchTest,
                          ::testing::Values (Case { "watched: handled at the watch's next look", true, true },
                                             Case { "not watched: the framework alone leaves it waiting", false, false }),
                          ovra::test::ByIndex());
