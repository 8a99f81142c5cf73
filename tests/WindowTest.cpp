#include "catalogue/Catalogue.h"
#include "tests/support/App.h"
#include "tests/support/Cases.h"
#include "tests/support/HostileSettings.h"
#include "tests/support/Installation.h"
#include "tests/support/PasswordDatabase.h"
#include "tests/support/SocketAddress.h"
#include "tests/support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#if defined (__SANITIZE_ADDRESS__)
 #define VANDREL_ADDRESS_SANITIZER 1
#elif defined (__has_feature)
 #if __has_feature (address_sanitizer)
  #define VANDREL_ADDRESS_SANITIZER 1
 #endif
#endif

using ovra::test::Installation;
using ovra::test::Process;
using ovra::test::VirtualDisplay;

namespace
{
    const juce::String title ("OVRA VANDREL");

    /** A user's session: a screen of its own, a home folder with make-believe bundles, and the
        application started on them as the user would.
    */
    class WindowTest : public ::testing::Test
    {
    protected:
        VirtualDisplay display;
        Installation installation;
        ovra::test::TempFolder runtime;

        void SetUp() override
        {
            ASSERT_TRUE (display.isRunning());
        }

        /** The application with these arguments, asked to print its window check line: the sign that
            its window is up, after the start has shown it.
        */
        Process::Options app (const juce::StringArray& arguments = {}) const
        {
            auto options = ovra::test::launch (installation.home(), arguments);
            options.environment["DISPLAY"] = display.name().toStdString();
            options.environment["XDG_RUNTIME_DIR"] = runtime.path().getFullPathName().toStdString();
            options.environment["OVRA_WINDOW_CHECK"] = "1";
            return options;
        }

        std::unique_ptr<Process> start (const juce::StringArray& arguments = {}) const
        {
            return std::make_unique<Process> (app (arguments));
        }

        /** The window of a process started with app(), once it is up; empty if it never comes. */
        juce::String waitForWindow (Process& process) const
        {
            if (! process.waitForOutput ([] (const juce::String& out) { return out.startsWith ("OVRA WINDOW") && out.containsChar ('\n'); }, 10000))
                return {};

            const auto ids = display.xdotool ({ "search", "--all", "--onlyvisible", "--pid", juce::String (process.processId()),
                                                "--name", "^" + title + "$" });
            return ids.containsChar ('\n') ? juce::String() : ids;
        }

        juce::String storedValue (const juce::String& key) const
        {
            if (auto xml = juce::parseXML (ovra::test::settingsFile (installation.home())))
                for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
                    if (value->getStringAttribute ("name") == key)
                        return value->getStringAttribute ("val");

            return {};
        }

        bool waitForStored (const juce::String& key, const std::function<bool (const juce::String&)>& test, int milliseconds) const
        {
            const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

            while (! test (storedValue (key)))
            {
                if (juce::Time::getMillisecondCounter() >= deadline)
                    return false;

                juce::Thread::sleep (50);
            }

            return true;
        }

        /** Waits until the window has kept its bounds for this long; false if it never did in time. */
        bool waitForSteadyGeometry (const juce::String& windowId, int steadyMilliseconds, int milliseconds) const
        {
            const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
            auto bounds = display.geometry (windowId);
            auto since = juce::Time::getMillisecondCounter();

            while (juce::Time::getMillisecondCounter() < deadline)
            {
                juce::Thread::sleep (50);
                const auto now = display.geometry (windowId);

                if (now != bounds)
                {
                    bounds = now;
                    since = juce::Time::getMillisecondCounter();
                }
                else if (juce::Time::getMillisecondCounter() - since >= (juce::uint32) steadyMilliseconds)
                {
                    return true;
                }
            }

            return false;
        }

        /** Opens the view menu with the skin button and picks the item that this many presses of the
            Down key reach (1 SPACE, 2 OVRA, 3 the smallest size, ...); false if the menu did not come
            or go.
        */
        bool chooseFromViewMenu (const juce::String& windowId, int downs) const
        {
            // The window may resize itself between a look at it and the click (the list is checked
            // every 2 s): a click that opens no menu is tried again.
            for (int attempt = 0; attempt < 3; ++attempt)
            {
                // The skin button's centre is at (883, 29) of the main component, which the window
                // draws at its own width over 920.
                const auto bounds = display.geometry (windowId);
                const auto scale = (float) bounds.getWidth() / 920.0f;
                display.xdotool ({ "mousemove", juce::String (bounds.getX() + juce::roundToInt (883.0f * scale)),
                                                juce::String (bounds.getY() + juce::roundToInt (29.0f * scale)) });

                if (display.geometry (windowId) != bounds)
                    continue;

                display.xdotool ({ "click", "1" });

                // Generous: a sanitized build on a busy machine is slow to answer.
                if (display.findWindows ("menu", 1, 5000).size() == 1)
                    return pressInMenu (downs);
            }

            ADD_FAILURE() << "no menu came after three clicks on the skin button";
            return false;
        }

        /** Presses Down so many times, then Return, in the open menu, and waits for it to close.

            The framework makes the menu anew when the window it belongs to resizes while it is open
            (as the list changes), and the new one does not take the keyboard focus: the keys then go
            to the new menu after giving it the focus, as a click on it would.
        */
        bool pressInMenu (int downs) const
        {
            juce::StringArray keys ("key");

            for (int i = 0; i < downs; ++i)
                keys.add ("Down");

            keys.add ("Return");

            for (int attempt = 0; attempt < 3; ++attempt)
            {
                const auto menus = display.findWindows ("menu", 1, 0);

                if (menus.isEmpty())
                    return true;

                if (display.xdotool ({ "getwindowfocus" }) != menus[0])
                    display.xdotool ({ "windowfocus", "--sync", menus[0] });

                display.xdotool (keys);

                if (display.waitUntilGone ("menu", 5000))
                    return true;
            }

            ADD_FAILURE() << "the menu stayed after " << keys.joinIntoString (" ");
            return false;
        }

        static void expectNoAssertions (Process& process)
        {
            const auto errors = process.errors();
            EXPECT_FALSE (errors.contains ("JUCE Assertion")) << errors;
            EXPECT_FALSE (errors.contains ("Leaked objects")) << errors;
        }

        /** The hand-over channel's socket file for the applications this fixture starts. */
        juce::File channel() const
        {
            return runtime / "ovra-vandrel/handover";
        }

        /** Waits until the window with this id has the keyboard focus; false after the time given. */
        bool waitForFocus (const juce::String& id, int milliseconds) const
        {
            const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

            while (display.xdotool ({ "getwindowfocus" }) != id)
            {
                if (juce::Time::getMillisecondCounter() >= deadline)
                    return false;

                juce::Thread::sleep (50);
            }

            return true;
        }

        /** A window of a command line with "--" in it, beside the plain one, holding the focus: so
            that the plain window's coming forward can be seen.
        */
        juce::String focusedWindowBeside (std::unique_ptr<Process>& beside) const
        {
            beside = start ({ "notes--draft.txt" });
            const auto id = waitForWindow (*beside);

            if (id.isNotEmpty())
                display.xdotool ({ "windowfocus", "--sync", id });

            return display.xdotool ({ "getwindowfocus" }) == id ? id : juce::String();
        }

        /** A plain launch, which must hand over and end at once, without a window of its own. */
        void launchPlainAndExpectHandOver()
        {
            const auto launchedAt = juce::Time::getMillisecondCounter();
            auto plain = start ({ "plain.txt" });
            ASSERT_TRUE (plain->waitForExit (5000));
            EXPECT_LT (juce::Time::getMillisecondCounter() - launchedAt, 3000u);
            EXPECT_EQ (plain->exitCode(), 0);
            EXPECT_EQ (plain->output(), "") << "no window, so no window check line";
            expectNoAssertions (*plain);
        }
    };

    //==============================================================================
    /** One connection to the hand-over channel, made as any program of the same user could. */
    class RawConnection
    {
    public:
        explicit RawConnection (const juce::File& socketFile)
        {
            fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            const auto address = ovra::test::socketAddressOf (socketFile);

            if (fd < 0 || ! address.has_value())
            {
                close();
                return;
            }

            if (::connect (fd, reinterpret_cast<const sockaddr*> (&*address), sizeof (*address)) != 0)
                close();
        }

        ~RawConnection()    { close(); }

        bool isOpen() const { return fd >= 0; }

        /** Sends as much of the bytes as the other end takes within the time given; the count sent. */
        size_t send (const std::string& bytes, int milliseconds = 2000)
        {
            const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
            size_t sent = 0;

            while (fd >= 0 && sent < bytes.size() && juce::Time::getMillisecondCounter() < deadline)
            {
                const auto n = ::send (fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);

                if (n > 0)
                    sent += (size_t) n;
                else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                    pollFor (POLLOUT, 20);
                else
                    break;      // the other end has hung up
            }

            return sent;
        }

        /** Says that nothing more will come, keeping the connection open for the answer. */
        void finish()       { if (fd >= 0) ::shutdown (fd, SHUT_WR); }

        /** Waits until the other end hangs up; false when it still holds the connection after the time given. */
        bool waitForHangUp (int milliseconds)
        {
            const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

            while (fd >= 0)
            {
                char buffer[256];
                const auto n = ::recv (fd, buffer, sizeof (buffer), 0);

                if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                    return true;

                if (juce::Time::getMillisecondCounter() >= deadline)
                    return false;

                pollFor (POLLIN, 20);
            }

            return false;
        }

    private:
        void close()
        {
            if (fd >= 0)
                ::close (fd);

            fd = -1;
        }

        void pollFor (short events, int milliseconds) const
        {
            pollfd entry { fd, events, 0 };
            ::poll (&entry, 1, milliseconds);
        }

        int fd = -1;

        JUCE_DECLARE_NON_COPYABLE (RawConnection)
    };

    ino_t inodeOf (const juce::File& file)
    {
        struct stat info {};
        return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISSOCK (info.st_mode) ? info.st_ino : 0;
    }
}

TEST_F (WindowTest, TheWindowCheckLinePrintsTheRealBoundsOnce)
{
    auto options = app();
    options.environment["OVRA_WINDOW_CHECK"] = "0";     // any text that is not empty asks for it
    Process process (options);

    const auto id = waitForWindow (process);
    ASSERT_TRUE (id.isNotEmpty());

    const auto bounds = display.geometry (id);
    const auto expected = "OVRA WINDOW  native yes  close yes  minimise yes  zoom yes  edges resize yes  bounds "
                        + juce::String (bounds.getX()) + " " + juce::String (bounds.getY()) + " "
                        + juce::String (bounds.getWidth()) + " " + juce::String (bounds.getHeight()) + "\n";

    EXPECT_EQ (process.output(), expected);
    // At scale 1 with at most one product, centred on the 1440 x 900 screen.
    EXPECT_EQ (bounds, juce::Rectangle<int> (260, 266, 920, 368));

    display.close (id);
    ASSERT_TRUE (process.waitForExit (10000));
    EXPECT_EQ (process.exitCode(), 0);
    EXPECT_EQ (process.output(), expected) << "printed once";
    expectNoAssertions (process);
}

// A user sees one window appear, where it stays: no first one that flashes in a corner of the screen.
TEST_F (WindowTest, AStartMapsOneWindowOnceAtItsPlaceAndSize)
{
    ovra::test::WindowMaps maps (display);
    auto process = start();
    const auto id = waitForWindow (*process);
    ASSERT_TRUE (id.isNotEmpty()) << process->errors();
    ASSERT_TRUE (waitForSteadyGeometry (id, 500, 5000));

    const auto mapped = maps.waitFor (2, 0);
    juce::StringArray seen;

    for (const auto& window : mapped)
        seen.add (window.id + " at " + window.bounds.toString());

    ASSERT_EQ (mapped.size(), 1u) << seen.joinIntoString ("; ");
    EXPECT_EQ (mapped[0].id, id);
    EXPECT_EQ (mapped[0].bounds, juce::Rectangle<int> (260, 266, 920, 368)) << "centred on the 1440 x 900 screen";

    display.close (id);
    ASSERT_TRUE (process->waitForExit (10000));
    EXPECT_EQ (process->exitCode(), 0);
}

// A click on the close button, or a script's request, as soon as the window shows.
TEST_F (WindowTest, ACloseSentTheMomentTheWindowAppearsEndsTheProgram)
{
    ovra::test::WindowMaps maps (display);
    auto process = start();
    const auto first = maps.waitFor (1, 10000);
    ASSERT_FALSE (first.empty()) << process->errors();

    display.close (first.front().id);
    ASSERT_TRUE (process->waitForExit (10000)) << "the close was lost, and the program runs on";
    EXPECT_EQ (process->exitCode(), 0);
    expectNoAssertions (*process);
}

TEST_F (WindowTest, WithoutTheCheckVariableNothingIsPrinted)
{
    auto options = app();
    options.environment["OVRA_WINDOW_CHECK"] = std::nullopt;
    auto process = std::make_unique<Process> (options);

    // No line to wait for: wait until one window has stood unchanged for a while.
    juce::String id;

    for (int stable = 0, polls = 0; stable < 6 && polls < 200; ++polls)
    {
        const auto ids = display.findWindows (title, 1, 10000);
        stable = ids.size() == 1 && ids[0] == id ? stable + 1 : 0;
        id = ids.size() == 1 ? ids[0] : juce::String();
        juce::Thread::sleep (50);
    }

    ASSERT_TRUE (id.isNotEmpty());

    display.close (id);
    ASSERT_TRUE (process->waitForExit (10000));
    EXPECT_EQ (process->output(), "");
    EXPECT_EQ (process->exitCode(), 0);
}

TEST_F (WindowTest, GrowsByOneRowWhenAProductIsInstalledWhileItIsOpen)
{
    installation.install ("OVRA ECHO", "VST3");
    installation.install ("OVRA TIDE", "VST3");
    auto process = start();

    const auto id = waitForWindow (*process);
    ASSERT_TRUE (id.isNotEmpty());
    ASSERT_EQ (display.waitForGeometry (id, [] (auto b) { return b.getHeight() == 402; }, 5000).withZeroOrigin(), juce::Rectangle<int> (920, 402));

    const auto installedAt = juce::Time::getMillisecondCounter();
    installation.install ("OVRA ZENITH", "CLAP");

    const auto grown = display.waitForGeometry (id, [] (auto b) { return b.getHeight() == 436; }, 5000);
    EXPECT_EQ (grown.withZeroOrigin(), juce::Rectangle<int> (920, 436));
    EXPECT_LE (juce::Time::getMillisecondCounter() - installedAt, 3000u) << "within about 2 s";

    installation.uninstall ("OVRA ZENITH", "CLAP");
    installation.uninstall ("OVRA TIDE", "VST3");
    installation.uninstall ("OVRA ECHO", "VST3");
    EXPECT_EQ (display.waitForGeometry (id, [] (auto b) { return b.getHeight() == 368; }, 5000).getHeight(), 368)
        << "never below one row's height";

    process->stop();
    expectNoAssertions (*process);
}

TEST_F (WindowTest, ADraggedSizeIsStoredAndTheNextStartOpensAtIt)
{
    {
        auto process = start();
        const auto id = waitForWindow (*process);
        ASSERT_TRUE (id.isNotEmpty());
        ASSERT_EQ (display.waitForGeometry (id, [] (auto b) { return b.getWidth() == 920; }, 5000).getWidth(), 920);
        EXPECT_EQ (storedValue ("size"), "") << "opening stores no size";
        ASSERT_TRUE (waitForStored ("skin", [] (const juce::String& v) { return v == "1"; }, 8000));
        EXPECT_EQ (storedValue ("size"), "") << "nor does anything after it but the user";

        display.xdotool ({ "windowsize", "--sync", id, "700", "300" });
        EXPECT_EQ (display.waitForGeometry (id, [] (auto b) { return b.getWidth() == 700; }, 5000).withZeroOrigin(),
                   juce::Rectangle<int> (700, 300));

        // Stored after the settings' save delay of 3 s (generous here: a sanitized build on a busy
        // machine is slow to answer): 700 / 920 wins over 300 / 368.
        EXPECT_TRUE (waitForStored ("size", [] (const juce::String& v) { return v.isNotEmpty(); }, 15000))
            << "the window is at " << display.geometry (id).toString();
        EXPECT_NEAR (storedValue ("size").getDoubleValue(), 700.0 / 920.0, 0.0001);

        display.close (id);
        ASSERT_TRUE (process->waitForExit (10000));
        EXPECT_EQ (process->exitCode(), 0);
        expectNoAssertions (*process);
    }

    auto process = start();
    const auto id = waitForWindow (*process);
    ASSERT_TRUE (id.isNotEmpty());
    EXPECT_EQ (display.waitForGeometry (id, [] (auto b) { return b.getWidth() == 700; }, 5000).withZeroOrigin(), juce::Rectangle<int> (700, 280));
    process->stop();
}

TEST_F (WindowTest, ASkinChosenJustBeforeClosingIsKept)
{
    auto process = start();
    const auto id = waitForWindow (*process);
    ASSERT_TRUE (id.isNotEmpty());
    ASSERT_TRUE (waitForStored ("skin", [] (const juce::String& v) { return v == "1"; }, 8000)) << "the first start is SPACE";

    ASSERT_TRUE (chooseFromViewMenu (id, 2));

    // Closed at once: the choice is still waiting for the settings' save delay of 3 s.
    display.close (id);
    ASSERT_TRUE (process->waitForExit (10000));
    EXPECT_EQ (process->exitCode(), 0);
    EXPECT_EQ (storedValue ("skin"), "0");
    expectNoAssertions (*process);
}

//==============================================================================
namespace
{
    /** The signals with which a session ends a program: a logout, a closed terminal, Ctrl-C. */
    struct EndingSignal
    {
        const char* name;
        int number;
    };

    const EndingSignal endingSignals[] { { "SIGTERM", SIGTERM }, { "SIGHUP", SIGHUP }, { "SIGINT", SIGINT } };

    void PrintTo (const EndingSignal& s, std::ostream* os)     { *os << s.name; }

    class WindowEndedBySignal : public WindowTest,
                                public ::testing::WithParamInterface<EndingSignal> {};
}

TEST_P (WindowEndedBySignal, EndsAsWhenClosedAndKeepsAChoiceJustMade)
{
    auto process = start();
    const auto id = waitForWindow (*process);
    ASSERT_TRUE (id.isNotEmpty());
    ASSERT_TRUE (waitForStored ("skin", [] (const juce::String& v) { return v == "1"; }, 8000)) << "the first start is SPACE";
    ASSERT_NE (inodeOf (channel()), (ino_t) 0) << "it listens";

    ASSERT_TRUE (chooseFromViewMenu (id, 2));

    // At once: the choice is still waiting for the settings' save delay of 3 s.
    ASSERT_EQ (::kill (process->processId(), GetParam().number), 0);
    ASSERT_TRUE (process->waitForExit (10000));
    EXPECT_EQ (process->endingSignal(), 0) << "it ended by the signal itself, without its shutdown";
    EXPECT_EQ (process->exitCode(), 0);
    EXPECT_EQ (storedValue ("skin"), "0");
    EXPECT_EQ (inodeOf (channel()), (ino_t) 0) << "the socket file is removed as at a clean end";
    expectNoAssertions (*process);
}

INSTANTIATE_TEST_SUITE_P (Signals, WindowEndedBySignal, ::testing::ValuesIn (endingSignals),
                          [] (const auto& row) { return std::string (row.param.name); });

TEST_F (WindowTest, SignalsIgnoredAtTheLaunchStayIgnored)
{
    // As nohup, or a shell without job control for a program started in the background, leaves them.
    auto options = app();
    options.ignoredSignals = { SIGTERM, SIGHUP, SIGINT };
    Process process (options);

    const auto id = waitForWindow (process);
    ASSERT_TRUE (id.isNotEmpty());

    for (const auto& s : endingSignals)
        ASSERT_EQ (::kill (process.processId(), s.number), 0);

    EXPECT_FALSE (process.waitForExit (2500)) << "it ended on a signal that it was started to ignore";

    display.close (id);
    ASSERT_TRUE (process.waitForExit (10000));
    EXPECT_EQ (process.exitCode(), 0);
    expectNoAssertions (process);
}

TEST_F (WindowTest, ALostDisplayEndsTheProcessWithAChoiceJustMadeKept)
{
    auto process = start();
    const auto id = waitForWindow (*process);
    ASSERT_TRUE (id.isNotEmpty());
    ASSERT_TRUE (waitForStored ("skin", [] (const juce::String& v) { return v == "1"; }, 8000)) << "the first start is SPACE";

    ASSERT_TRUE (chooseFromViewMenu (id, 2));

    // The X server goes, as at a logout: the process cannot go on, but the choice is not lost.
    display.stop();
    ASSERT_TRUE (process->waitForExit (10000));
    EXPECT_EQ (process->endingSignal(), 0);
    EXPECT_EQ (process->exitCode(), 1);
    EXPECT_EQ (storedValue ("skin"), "0");
    expectNoAssertions (*process);
}

TEST_F (WindowTest, ADisplayLostAsTheWindowIsTakenDownFindsTheLastChoiceSaved)
{
    // A logout ends the X server as it asks the program to end: the display can go while the window
    // closes. The program is held under a debugger at the start of its shutdown while the server goes,
    // so that taking the window down is the first thing to find the display gone.
    const juce::File gdb ("/usr/bin/gdb");

    if (! gdb.existsAsFile())
        GTEST_SKIP() << "needs gdb to hold the program at the start of its shutdown";

    ovra::test::TempFolder control;
    const auto atShutdown = control / "at-shutdown", displayGone = control / "display-gone";
    const auto script = control / "hold.gdb";
    ASSERT_TRUE (script.replaceWithText ("set pagination off\n"
                                         "set confirm off\n"
                                         "set startup-with-shell off\n"
                                         "handle SIGPIPE nostop noprint pass\n"
                                         "break VandrelApplication::shutdown\n"
                                         "run\n"
                                         "shell touch '" + atShutdown.getFullPathName() + "'; "
                                         "n=0; while [ ! -e '" + displayGone.getFullPathName() + "' ] && [ $n -lt 400 ]; "
                                         "do sleep 0.05; n=$((n+1)); done\n"
                                         "continue\n",
                                         false, false, "\n"));

    Process process (ovra::test::runThrough ({ gdb.getFullPathName(), "-q", "-batch", "-nx", "-x", script.getFullPathName(), "--args" },
                                            app()));

    if (! process.waitForOutput ([] (const juce::String& out) { return out.contains ("OVRA WINDOW"); }, 30000))
    {
        if (process.output().contains ("ptrace") || process.errors().contains ("ptrace"))
            GTEST_SKIP() << "the debugger may not run the program here: " << process.errors();

        FAIL() << process.output() << process.errors();
    }

    const auto ids = display.findWindows (title, 1, 10000);
    ASSERT_EQ (ids.size(), 1);
    const auto id = ids[0];
    ASSERT_TRUE (waitForStored ("skin", [] (const juce::String& v) { return v == "1"; }, 8000)) << "the first start is SPACE";

    // Closed at once: the choice is still waiting for the settings' save delay of 3 s.
    ASSERT_TRUE (chooseFromViewMenu (id, 2));
    display.close (id);

    ASSERT_TRUE (ovra::test::waitForFile (atShutdown, 10000)) << process.output() << process.errors();
    display.stop();
    ASSERT_TRUE (displayGone.create());

    ASSERT_TRUE (process.waitForExit (20000));
    EXPECT_TRUE (process.output().contains ("exited with code 01")) << process.output();
    EXPECT_EQ (storedValue ("skin"), "0");
    expectNoAssertions (process);
}

namespace
{
    struct SecondSignalCase
    {
        const char* what;
        const char* heldAt;         // where the saving thread is held: "temporary-file", as the file has just
                                    // been made, its name not yet known to the handlers; "flush", once it is
        bool toAnotherThread;       // the second SIGTERM: to a thread other than the one that saves, or to the process
        bool thirdWhileRemoving;    // a third SIGTERM, to another thread than the one whose handler removes
                                    // the file (slowed), while it does
    };

    const SecondSignalCase secondSignalCases[] {
        { "sent to the process",                        "temporary-file", false, false },
        { "to a thread other than the one that saves",  "temporary-file", true,  false },
        { "then a third on another thread while the second's handler removes the file", "flush", false, true },
    };

    void PrintTo (const SecondSignalCase& c, std::ostream* os)     { *os << c.what; }

    class WindowSecondSignal : public WindowTest,
                               public ::testing::WithParamInterface<SecondSignalCase> {};

    /** Sends the signal to a thread of the process other than this one. */
    void sendToAThreadOtherThan (pid_t thread, pid_t pid, int signalNumber)
    {
        auto chosen = thread;

        for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc/" + juce::String (pid) + "/task"), false, "*",
                                                                 juce::File::findDirectories))
            if (const auto other = (pid_t) entry.getFile().getFileName().getIntValue(); other != thread)
                chosen = other;

        ASSERT_NE (chosen, thread) << "the framework runs a timer thread beside the message thread";
        ASSERT_EQ (::syscall (SYS_tgkill, pid, chosen, signalNumber), 0);
    }
}

// The first SIGTERM closes the window and starts the closing save. A library preloaded into the
// application holds the saving thread with its temporary file made, and a second SIGTERM comes then:
// it ends the process, as it would without the file, but the file goes first, whichever thread takes
// the signal; and so it does when a third comes on another thread while the second's handler removes
// the file.
TEST_P (WindowSecondSignal, JustAsTheClosingSaveHasMadeItsFileEndsTheProcessAndLeavesNoFile)
{
    const auto& c = GetParam();
    ovra::test::TempFolder control;
    auto process = std::make_unique<Process> (ovra::test::withHooks (control.path(), app()));
    const auto pid = process->processId();
    const auto id = waitForWindow (*process);
    ASSERT_TRUE (id.isNotEmpty()) << process->errors();
    ASSERT_TRUE (waitForStored ("skin", [] (const juce::String& v) { return v == "1"; }, 8000)) << "the first start is SPACE";

    // A choice that waits for its save, then the session's first SIGTERM: the window closes and saves it.
    const juce::String heldAt (c.heldAt);
    ASSERT_TRUE ((control / (heldAt + ".armed")).create());
    ASSERT_TRUE (chooseFromViewMenu (id, 2));
    ASSERT_EQ (::kill (pid, SIGTERM), 0);

    ovra::test::waitForFile (control / (heldAt + ".held"), 10000);
    const auto temporary = juce::File ((control / (heldAt + ".held")).loadFileAsString());
    ASSERT_TRUE (temporary.existsAsFile()) << "held with the temporary file made: " << temporary.getFullPathName();

    if (c.thirdWhileRemoving)
    {
        ASSERT_TRUE ((control / "removal.slow").create());
    }

    if (c.toAnotherThread)
        ASSERT_NO_FATAL_FAILURE (sendToAThreadOtherThan (pid, pid, SIGTERM));
    else
        ASSERT_EQ (::kill (pid, SIGTERM), 0);

    if (c.thirdWhileRemoving)
    {
        ASSERT_TRUE (ovra::test::waitForFile (control / "removing", 10000)) << "the second signal's handler removes the file";
        ASSERT_NO_FATAL_FAILURE (sendToAThreadOtherThan ((pid_t) (control / "removing").loadFileAsString().getIntValue(), pid, SIGTERM));
    }

    ASSERT_TRUE ((control / (heldAt + ".go")).create());
    ASSERT_TRUE (process->waitForExit (20000));

    EXPECT_EQ (process->endingSignal(), SIGTERM) << "exit code " << process->exitCode() << "; " << process->errors();
    EXPECT_FALSE (temporary.exists()) << "left behind: " << temporary.getFullPathName();
    EXPECT_EQ (ovra::test::temporaryFilesIn (temporary.getParentDirectory()).joinIntoString (" "), "");
    EXPECT_EQ (storedValue ("skin"), "1") << "the file as it was, whole";
    expectNoAssertions (*process);
}

INSTANTIATE_TEST_SUITE_P (Cases, WindowSecondSignal, ::testing::ValuesIn (secondSignalCases), ovra::test::ByIndex());

namespace
{
    /** Waits until this signal is no longer pending on the thread: it has been taken, its handler run
        or running. False after the time given.
    */
    bool waitUntilTaken (pid_t pid, pid_t thread, int signalNumber, int milliseconds)
    {
        const juce::File status ("/proc/" + juce::String (pid) + "/task/" + juce::String (thread) + "/status");
        const auto bit = (juce::uint64) 1 << (signalNumber - 1);
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

        for (;;)
        {
            const auto pending = status.loadFileAsString().fromFirstOccurrenceOf ("SigPnd:", false, false).trim()
                                       .upToFirstOccurrenceOf ("\n", false, false).getHexValue64();

            if ((pending & (juce::uint64) bit) == 0)
                return true;

            if (juce::Time::getMillisecondCounter() >= deadline)
                return false;

            juce::Thread::sleep (5);
        }
    }

    /** A thread of the process other than its main one. */
    pid_t anotherThreadOf (pid_t pid)
    {
        for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc/" + juce::String (pid) + "/task"), false, "*",
                                                                 juce::File::findDirectories))
            if (const auto thread = (pid_t) entry.getFile().getFileName().getIntValue(); thread != pid)
                return thread;

        return 0;
    }
}

// The window's save 3 s after the start is held as it flushes its temporary file. SIGHUP on the
// timer thread asks the window to quit; a second one there takes the file over, removes it, and is slow
// to end the process (the preloaded hooks hold it just after the removal). The save, let go, finds its
// file gone; were it to go on, the window would quit and make the closing save's file, whose guard that
// handler's end would undo, leaving the file. The process ends by SIGHUP and leaves nothing.
TEST_F (WindowTest, AHandlerThatRemovedTheFileEndsTheProcessBeforeAnotherFileIsMade)
{
    ovra::test::TempFolder control;
    ASSERT_TRUE ((control / "flush.armed").create());

    auto process = std::make_unique<Process> (ovra::test::withHooks (control.path(), app()));
    const auto pid = process->processId();
    ASSERT_TRUE (waitForWindow (*process).isNotEmpty()) << process->errors();
    ASSERT_TRUE (ovra::test::waitForFile (control / "flush.held", 10000)) << process->errors();
    const auto temporary = juce::File ((control / "flush.held").loadFileAsString());

    const auto timerThread = anotherThreadOf (pid);
    ASSERT_NE (timerThread, 0);
    ASSERT_TRUE ((control / "temporary-file.armed").create());
    ASSERT_TRUE ((control / "removal.armed").create());

    ASSERT_EQ (::syscall (SYS_tgkill, pid, timerThread, SIGHUP), 0);
    ASSERT_TRUE (waitUntilTaken (pid, timerThread, SIGHUP, 5000));
    ASSERT_EQ (::syscall (SYS_tgkill, pid, timerThread, SIGHUP), 0);
    ASSERT_TRUE (ovra::test::waitForFile (control / "removal.held", 10000)) << "the second SIGHUP's handler removes the file";

    ASSERT_TRUE ((control / "flush.go").create());
    ovra::test::waitForFile (control / "temporary-file.held", 2000);
    ASSERT_TRUE ((control / "removal.go").create());
    ASSERT_TRUE ((control / "temporary-file.go").create());
    ASSERT_TRUE (process->waitForExit (20000));

    EXPECT_EQ (process->endingSignal(), SIGHUP) << "exit code " << process->exitCode() << "; " << process->errors();
    EXPECT_FALSE ((control / "temporary-file.held").exists()) << "no other temporary file was made";
    EXPECT_EQ (ovra::test::temporaryFilesIn (temporary.getParentDirectory()).joinIntoString (" "), "");
}

//==============================================================================
namespace
{
    enum class Home
    {
        writable,       // the user's own
        readOnly,       // the user may read it but not write it
        absent          // HOME names a folder that does not exist, in a folder that the user may write
    };

    /** For a settings file that is not there before. */
    constexpr mode_t noFile = (mode_t) -1;

    struct SaveCase
    {
        const char* what;
        Home home;
        const char* umask;
        mode_t fileBefore;          // of a settings file there before, with skin 1
        int exitCode;
        const char* storedSkin;     // what the settings file holds afterwards; "" for no file
        const char* errors;         // standard error, with HOME for the home folder's path
        const char* left;           // every name under the home folder afterwards, sorted, joined by "|"
        mode_t folderMode, fileMode;    // of ~/SORVENT and the settings file afterwards, when there are any
        bool procHidden = false;        // run where /proc cannot be read (a chroot or sandbox without it)
    };

    /** The command to put before a program's to run it where /proc is an empty folder, in a mount
        namespace of its own; empty when that cannot be done here (not root, or no mount namespaces).
    */
    juce::StringArray withProcHidden()
    {
        const juce::StringArray command { "/usr/bin/unshare", "-m", "/bin/sh", "-c", "mount -t tmpfs none /proc && exec \"$@\"", "sh" };

        static const bool can = [&command]
        {
            Process::Options probe;
            probe.command = command;
            probe.command.add ("/bin/true");
            return ::geteuid() == 0 && ovra::test::run (probe).exitCode == 0;
        }();

        return can ? command : juce::StringArray();
    }

    const char* const madeBoth = "SORVENT|SORVENT/OVRA VANDREL.settings";

    const SaveCase saveCases[] {
        { "a home that can be written",   Home::writable, "022", noFile, 0, "0", "", madeBoth, 0755, 0644 },
        { "a read-only home",             Home::readOnly, "022", noFile, 1, "",
          "ovra-vandrel: cannot save the settings to HOME/SORVENT/OVRA VANDREL.settings: Permission denied\n", "", 0, 0 },

        // The program's own folder and file stay its own to write, whatever the umask takes away.
        { "a umask that takes the owner's own rights", Home::writable, "0222", noFile, 0, "0", "", madeBoth, 0755, 0644 },
        { "a umask that takes every right",            Home::writable, "0777", noFile, 0, "0", "", madeBoth, 0700, 0600 },
        // Where /proc cannot be read, the umask is the one noted at start, and the owner's rights come
        // back through the folder's descriptor.
        { "a umask that takes the owner's own rights, without /proc", Home::writable, "0222", noFile, 0, "0", "", madeBoth,
          0755, 0644, true },

        // A file replaced keeps its rights, but always its owner's right to read it: one that they
        // could not read is kept aside at start, once, and what replaces it is read at the next.
        { "a settings file kept private", Home::writable, "022", 0600, 0, "0", "", madeBoth, 0755, 0600 },
        { "a settings file its owner cannot read", Home::writable, "022", 0000, 0, "0", "",
          "SORVENT|SORVENT/OVRA VANDREL.settings|SORVENT/OVRA VANDREL.settings.unreadable", 0755, 0400 },

        // Only ~/SORVENT is ever made: a home that does not exist stays so, and the choice is a save that fails.
        { "a home that does not exist",   Home::absent,   "022", noFile, 1, "",
          "ovra-vandrel: cannot save the settings to HOME/SORVENT/OVRA VANDREL.settings: HOME does not exist, and is not made\n",
          "", 0, 0 },
    };

    void PrintTo (const SaveCase& c, std::ostream* os)      { *os << c.what; }

    class WindowSavingAsAUser : public WindowTest,
                                public ::testing::WithParamInterface<SaveCase> {};
}

TEST_P (WindowSavingAsAUser, SavesTheChoiceOrTellsOnceWhyNotAndEndsWithOne)
{
    const auto& c = GetParam();
    const auto nobody = ovra::test::asNobody();

    if (nobody.isEmpty())
        GTEST_SKIP() << "needs root and setpriv to run the application as another user";

    if (c.procHidden && withProcHidden().isEmpty())
        GTEST_SKIP() << "needs root and a mount namespace to hide /proc";

   #if VANDREL_ADDRESS_SANITIZER
    if (c.procHidden)
        GTEST_SKIP() << "the leak checker of the sanitized build needs /proc (the debug build runs this case)";
   #endif

    // Root may write anywhere: the user here is nobody, with a home and a runtime folder as the case says.
    ovra::test::TempFolder temp;
    const auto home = c.home == Home::absent ? temp / "absent/home" : temp / "home";
    const auto runtimeFolder = temp / "runtime";
    ASSERT_TRUE (runtimeFolder.createDirectory());
    ASSERT_EQ (::chmod (temp.path().getFullPathName().toRawUTF8(), 0755), 0);
    ASSERT_EQ (::chmod (runtimeFolder.getFullPathName().toRawUTF8(), 0700), 0);
    ASSERT_EQ (::chown (runtimeFolder.getFullPathName().toRawUTF8(), 65534, 65534), 0);

    if (c.home == Home::absent)
    {
        // The user could make the home folder, and all on its way, but must not.
        ASSERT_EQ (::chown (temp.path().getFullPathName().toRawUTF8(), 65534, 65534), 0);
    }
    else
    {
        ASSERT_TRUE (home.createDirectory());
        ASSERT_EQ (::chmod (home.getFullPathName().toRawUTF8(), 0755), 0);
    }

    if (c.home == Home::writable)
    {
        ASSERT_EQ (::chown (home.getFullPathName().toRawUTF8(), 65534, 65534), 0);
    }

    if (c.fileBefore != noFile)
    {
        const auto file = ovra::test::settingsFile (home);
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                                           "  <VALUE name=\"skin\" val=\"1\"/>\n</PROPERTIES>\n"));

        for (const auto& made : { file.getParentDirectory(), file })
            ASSERT_EQ (::chown (made.getFullPathName().toRawUTF8(), 65534, 65534), 0);

        ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), c.fileBefore), 0);
    }

    // Watched: the umask is read, never set, once the application runs threads beside the saving one.
    const auto hooks = temp / "hooks";
    ASSERT_TRUE (hooks.createDirectory());
    ASSERT_EQ (::chmod (hooks.getFullPathName().toRawUTF8(), 0777), 0);
    ASSERT_TRUE (hooks.getChildFile ("umask.watch").create());

    auto options = app();
    options.environment["HOME"] = home.getFullPathName().toStdString();
    options.environment["XDG_RUNTIME_DIR"] = runtimeFolder.getFullPathName().toStdString();
    options.workingDirectory = runtimeFolder;

    const auto asTheUser = ovra::test::runThrough (nobody, ovra::test::withHooks (hooks, options));
    Process process (ovra::test::underUmask (c.umask, c.procHidden ? ovra::test::runThrough (withProcHidden(), asTheUser) : asTheUser));
    const auto id = waitForWindow (process);
    ASSERT_TRUE (id.isNotEmpty()) << process.errors();

    ASSERT_TRUE (chooseFromViewMenu (id, 2));
    display.close (id);
    ASSERT_TRUE (process.waitForExit (10000));

    EXPECT_EQ (process.exitCode(), c.exitCode);
    EXPECT_EQ (process.errors(), juce::String (c.errors).replace ("HOME", home.getFullPathName()));
    EXPECT_EQ (hooks.getChildFile ("umask.calls").loadFileAsString(), "");

    const auto xml = juce::parseXMLIfTagMatches (ovra::test::settingsFile (home), "PROPERTIES");
    const auto* skin = xml != nullptr ? xml->getChildByAttribute ("name", "skin") : nullptr;
    EXPECT_EQ (skin != nullptr ? skin->getStringAttribute ("val") : juce::String(), juce::String (c.storedSkin));

    juce::StringArray left;

    for (const auto& entry : juce::RangedDirectoryIterator (home, true, "*", juce::File::findFilesAndDirectories))
        left.add (entry.getFile().getRelativePathFrom (home));

    left.sort (false);
    EXPECT_EQ (left.joinIntoString ("|"), c.left) << "nothing else, no temporary file";

    if (c.home == Home::absent)
    {
        EXPECT_FALSE ((temp / "absent").exists()) << "neither the home folder nor any folder on its way is made";
    }

    if (c.folderMode != 0)
    {
        EXPECT_EQ (ovra::test::modeOf (home.getChildFile ("SORVENT")), c.folderMode) << std::oct << ovra::test::modeOf (home.getChildFile ("SORVENT"));
        EXPECT_EQ (ovra::test::modeOf (ovra::test::settingsFile (home)), c.fileMode) << std::oct << ovra::test::modeOf (ovra::test::settingsFile (home));
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, WindowSavingAsAUser, ::testing::ValuesIn (saveCases), ovra::test::ByIndex());

namespace
{
    enum class SwappedIn
    {
        linkToAFile,        // a link to a file of root's
        linkToAFolder,      // a link to a folder of root's
        folder              // a folder of root's itself, moved there
    };

    struct SwapCase
    {
        const char* what;
        SwappedIn swappedIn;
        mode_t mode;            // of root's file or folder
        const char* umask;      // the application's
        int exitCode;
        const char* errors;     // standard error, with HOME for the home folder's path and @ for the first save's line
    };

    const char* const replacedAsMade = "ovra-vandrel: cannot save the settings to HOME/SORVENT/OVRA VANDREL.settings: "
                                       "HOME/SORVENT was replaced by something else as it was made; what stands there was left alone\n";

    const SwapCase swapCases[] {
        // The closing save tries again, and finds no folder at all.
        { "a link to a file of root's", SwappedIn::linkToAFile, 0600, "022", 1,
          "@ovra-vandrel: cannot save the settings to HOME/SORVENT/OVRA VANDREL.settings: HOME/SORVENT is not a folder; it was left alone\n" },
        // The closing save takes it as a SORVENT that was there already, which a link to a folder may be.
        { "a link to a folder of root's", SwappedIn::linkToAFolder, 0700, "022", 0, "@" },
        // Under a umask that takes the owner's rights the folder made needs its mode set; one of root's
        // with the same permission bits, but sticky, is not the folder made.
        { "a sticky folder of root's, under umask 0222", SwappedIn::folder, 01555, "0222", 0, "@" },
    };

    void PrintTo (const SwapCase& c, std::ostream* os)      { *os << c.what; }

    class WindowAsRootInAUsersHome : public WindowTest,
                                     public ::testing::WithParamInterface<SwapCase> {};
}

// Root runs the window with a user's home folder, as sudo -E or su without "-" leave it. A library
// preloaded into the application holds it just after it has made SORVENT for its first save; the
// home's owner then moves the new folder away and puts something of root's, or a link to it, in its
// place. The rights of what stands there, or what the link leads to, stay as they were, and the save
// fails and says why.
TEST_P (WindowAsRootInAUsersHome, ChangesNothingPutInPlaceOfTheNewFolder)
{
    const auto& c = GetParam();

    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to run the application in another user's home folder";

    ovra::test::TempFolder temp, control;
    const auto home = temp / "home", roots = temp / "roots";
    ASSERT_TRUE (home.createDirectory());
    ASSERT_EQ (::chown (home.getFullPathName().toRawUTF8(), 65534, 65534), 0);

    ASSERT_TRUE (c.swappedIn == SwappedIn::linkToAFile ? roots.replaceWithText ("root's own") : roots.createDirectory().wasOk());
    ASSERT_EQ (::chmod (roots.getFullPathName().toRawUTF8(), c.mode), 0);
    ASSERT_TRUE ((control / "folder.armed").create());

    auto options = app();
    options.environment["HOME"] = home.getFullPathName().toStdString();
    options.workingDirectory = temp.path();

    Process process (ovra::test::underUmask (c.umask, ovra::test::withHooks (control.path(), options)));
    const auto id = waitForWindow (process);
    ASSERT_TRUE (id.isNotEmpty()) << process.errors();

    // The first save, which the start's skin calls for, makes the folder.
    ASSERT_TRUE (ovra::test::waitForFile (control / "folder.held", 10000)) << process.errors();

    // What the home's owner may do in it.
    const auto sorvent = home.getChildFile ("SORVENT");
    ASSERT_EQ (::rename (sorvent.getFullPathName().toRawUTF8(), home.getChildFile ("moved").getFullPathName().toRawUTF8()), 0);

    if (c.swappedIn == SwappedIn::folder)
        ASSERT_EQ (::rename (roots.getFullPathName().toRawUTF8(), sorvent.getFullPathName().toRawUTF8()), 0);
    else
        ASSERT_EQ (::symlink (roots.getFullPathName().toRawUTF8(), sorvent.getFullPathName().toRawUTF8()), 0);

    ASSERT_TRUE ((control / "folder.go").create());

    display.close (id);
    ASSERT_TRUE (process.waitForExit (10000));

    EXPECT_EQ (process.exitCode(), c.exitCode);
    EXPECT_EQ (process.errors(), juce::String (c.errors).replace ("@", replacedAsMade).replace ("HOME", home.getFullPathName()));

    const auto swapped = c.swappedIn == SwappedIn::folder ? sorvent : roots;
    EXPECT_EQ (ovra::test::modeOf (swapped), c.mode) << std::oct << ovra::test::modeOf (swapped);
    EXPECT_EQ (c.swappedIn == SwappedIn::linkToAFile ? roots.loadFileAsString() : juce::String ("root's own"), "root's own");
}

INSTANTIATE_TEST_SUITE_P (Cases, WindowAsRootInAUsersHome, ::testing::ValuesIn (swapCases), ovra::test::ByIndex());

TEST_F (WindowTest, ASecondPlainLaunchHandsOverAndTheOpenWindowComesForward)
{
    auto first = start();
    const auto firstWindow = waitForWindow (*first);
    ASSERT_TRUE (firstWindow.isNotEmpty());

    // A command line with "--" in it runs beside the open window, with a window of its own.
    auto beside = start ({ "notes--draft.txt" });
    const auto besideWindow = waitForWindow (*beside);
    ASSERT_TRUE (besideWindow.isNotEmpty());
    EXPECT_NE (besideWindow, firstWindow);

    display.xdotool ({ "windowfocus", "--sync", besideWindow });
    ASSERT_EQ (display.xdotool ({ "getwindowfocus" }), besideWindow);

    // A plain launch finds the first instance, hands its command line over and ends at once, without
    // a window; the first instance brings its window to the front with the keyboard focus.
    const auto launchedAt = juce::Time::getMillisecondCounter();
    auto second = start ({ "plain.txt" });
    ASSERT_TRUE (second->waitForExit (5000));
    EXPECT_LT (juce::Time::getMillisecondCounter() - launchedAt, 3000u);
    EXPECT_EQ (second->exitCode(), 0);
    EXPECT_EQ (second->output(), "") << "no window, so no window check line";
    expectNoAssertions (*second);

    const auto deadline = juce::Time::getMillisecondCounter() + 5000;

    while (display.xdotool ({ "getwindowfocus" }) != firstWindow && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (50);

    EXPECT_EQ (display.xdotool ({ "getwindowfocus" }), firstWindow);
    EXPECT_EQ (display.findWindows (title, 3, 0).size(), 2) << "the plain launch opened no window";

    for (auto* process : { first.get(), beside.get() })
    {
        process->stop();
        expectNoAssertions (*process);
    }
}

TEST_F (WindowTest, StaysSoundWhileBundlesComeAndGoForAMinute)
{
    const auto& products = ovra::products();

    for (const auto& product : products)
        installation.install (product.name, "VST3");

    auto process = start();
    const auto id = waitForWindow (*process);
    ASSERT_TRUE (id.isNotEmpty());

    const auto residentKilobytes = [pid = process->processId()]
    {
        const auto status = juce::File ("/proc/" + juce::String (pid) + "/status").loadFileAsString();
        return status.fromFirstOccurrenceOf ("VmRSS:", false, false).trim().getIntValue();
    };

    // Every 200 ms one product loses or regains its only bundle, another its second format; now and
    // then the skin or the size is chosen in the view menu, as a user would.
    const auto start = juce::Time::getMillisecondCounter();
    int settledKilobytes = 0;

    for (int step = 0; juce::Time::getMillisecondCounter() - start < 60000; ++step)
    {
        const auto& product = products[(size_t) (step * 7) % products.size()];
        const auto& other = products[(size_t) (step * 11 + 3) % products.size()];

        if (step % 2 == 0)
            installation.uninstall (product.name, "VST3");
        else
            installation.install (products[(size_t) ((step - 1) * 7) % products.size()].name, "VST3");

        if (installation.bundlePath (other.name, "AU", Installation::Place::user).exists())
            installation.uninstall (other.name, "AU");
        else
            installation.install (other.name, "AU");

        if (step % 25 == 12)
        {
            // A user picks from a menu that stands still: the bundles rest until the window has kept
            // its size through a whole re-check, so that the click meets the skin button.
            EXPECT_TRUE (waitForSteadyGeometry (id, 2500, 15000)) << "step " << step;

            // Down once for SPACE, twice for OVRA, three or four times for the sizes that fit the
            // screen with every product shown (50 % and 60 %).
            const int downs[] { 2, 3, 1, 4 };
            ASSERT_TRUE (chooseFromViewMenu (id, downs[(step / 25) % 4])) << "step " << step;
        }

        if (settledKilobytes == 0 && juce::Time::getMillisecondCounter() - start >= 10000)
            settledKilobytes = residentKilobytes();

        ASSERT_TRUE (process->isRunning()) << process->errors();
        juce::Thread::sleep (200);
    }

    const auto finalKilobytes = residentKilobytes();
    EXPECT_GT (settledKilobytes, 0);
    RecordProperty ("residentKilobytes", (juce::String (settledKilobytes) + " after 10 s, " + juce::String (finalKilobytes) + " at the end").toStdString());
   #if VANDREL_ADDRESS_SANITIZER
    // AddressSanitizer holds freed memory back on purpose, to catch its use: resident memory only
    // grows here, and leaks are its leak checker's to find.
   #else
    EXPECT_LE (finalKilobytes - settledKilobytes, 2048) << settledKilobytes << " kB after 10 s, " << finalKilobytes << " kB at the end";
   #endif

    display.close (id);
    ASSERT_TRUE (process->waitForExit (10000));
    EXPECT_EQ (process->exitCode(), 0);
    expectNoAssertions (*process);
}


//==============================================================================
namespace
{
    /** A normal start on a settings file that a mistake, a crash or another program left behind. */
    class WindowWithHostileSettings : public WindowTest,
                                      public ::testing::WithParamInterface<ovra::test::HostileSettings> {};
}

TEST_P (WindowWithHostileSettings, OpensAtTheDefaultsClosesCleanlyAndKeepsEveryOtherKey)
{
    const auto& c = GetParam();
    const auto& home = installation.home();
    c.prepare (home);

    const auto contentsBefore = ovra::test::sorventContents (home);
    const auto bytesBefore = ovra::test::settingsBytes (home);

    auto process = start();
    const auto id = waitForWindow (*process);
    ASSERT_TRUE (id.isNotEmpty()) << process->errors();
    EXPECT_EQ (display.geometry (id).getWidth(), c.windowWidth);

    display.close (id);
    ASSERT_TRUE (process->waitForExit (10000));
    EXPECT_EQ (process->exitCode(), c.windowComplaint != nullptr ? 1 : 0);
    EXPECT_EQ (process->errors(), c.windowComplaint != nullptr ? juce::String (c.windowComplaint).replace ("HOME", home.getFullPathName())
                                                               : juce::String());
    expectNoAssertions (*process);

    ovra::test::expectSettingsAfter (home, c, c.afterStart, contentsBefore, bytesBefore);
}

INSTANTIATE_TEST_SUITE_P (Cases, WindowWithHostileSettings, ::testing::ValuesIn (ovra::test::hostileSettings()),
                          ovra::test::ByIndex());

//==============================================================================
TEST_F (WindowTest, AClosedStandardOutputNeitherStopsTheWindowNorKeepsItBusy)
{
    // The check line is asked for and has nowhere to go.
    auto options = app();
    options.closedStreams = { 1 };
    Process process (options);

    // Without the check line, the sign that the window is up for good is that it is the process's only
    // shown window, and stays so for a second.
    juce::String id;

    for (auto since = juce::Time::getMillisecondCounter(), deadline = since + 15000; juce::Time::getMillisecondCounter() < deadline;)
    {
        const auto ids = display.xdotool ({ "search", "--all", "--onlyvisible", "--pid", juce::String (process.processId()),
                                            "--name", "^" + title + "$" });

        if (ids != id || ids.containsChar ('\n'))
        {
            id = ids.containsChar ('\n') ? juce::String() : ids;
            since = juce::Time::getMillisecondCounter();
        }
        else if (id.isNotEmpty() && juce::Time::getMillisecondCounter() - since >= 1000)
        {
            break;
        }

        juce::Thread::sleep (50);
    }

    ASSERT_TRUE (id.isNotEmpty()) << process.errors();

    const auto before = ovra::test::cpuSecondsOf (process.processId());
    const auto since = juce::Time::getMillisecondCounter();
    juce::Thread::sleep (2000);
    const auto share = (ovra::test::cpuSecondsOf (process.processId()) - before) * 1000.0 / (double) (juce::Time::getMillisecondCounter() - since);

    // At rest it uses a few per cent of a core, sanitized or not; reading back its own output, all of it.
    EXPECT_LT (share, 0.5);

    display.close (id);
    ASSERT_TRUE (process.waitForExit (10000));
    EXPECT_EQ (process.exitCode(), 0);
    expectNoAssertions (process);
}

TEST_F (WindowTest, AHomeThatIsNoPathStillOpensTheWindowAndKeepsTheChoice)
{
    if (! ovra::test::PasswordDatabase::isAvailable())
        GTEST_SKIP() << "needs nss_wrapper (libnss-wrapper) to give the application a password database of the test's";

    // The framework would parse "~" through itself for ever; the database's folder is the home instead.
    const ovra::test::PasswordDatabase database (installation.home().getFullPathName());
    auto options = database.applyTo (app());
    options.environment["HOME"] = "~";
    Process process (options);

    const auto id = waitForWindow (process);
    ASSERT_TRUE (id.isNotEmpty()) << process.errors();
    ASSERT_TRUE (chooseFromViewMenu (id, 2));

    display.close (id);
    ASSERT_TRUE (process.waitForExit (10000));
    EXPECT_EQ (process.exitCode(), 0);
    EXPECT_EQ (process.errors(), "");
    EXPECT_EQ (storedValue ("skin"), "0");
}

//==============================================================================
TEST_F (WindowTest, AnInstanceKilledWithItsWindowOpenDoesNotStopTheNextStart)
{
    auto killed = start();
    ASSERT_TRUE (waitForWindow (*killed).isNotEmpty());
    ASSERT_NE (inodeOf (channel()), (ino_t) 0) << "it listens";

    // Killed outright, it leaves its socket file behind, where nobody answers any more; the framework's
    // lock, an fcntl lock, goes with it.
    killed->stop (SIGKILL);
    ASSERT_NE (inodeOf (channel()), (ino_t) 0) << "the stale socket file is there";
    ASSERT_FALSE (RawConnection (channel()).isOpen());
    ASSERT_TRUE (display.waitUntilGone (title, 5000));

    // The next plain start opens its window and takes the channel over: it answers there again (the
    // empty connection that shows it is dropped without harm).
    auto next = start();
    const auto nextWindow = waitForWindow (*next);
    ASSERT_TRUE (nextWindow.isNotEmpty()) << next->errors();

    const auto deadline = juce::Time::getMillisecondCounter() + 5000;

    while (! RawConnection (channel()).isOpen() && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (20);

    ASSERT_TRUE (RawConnection (channel()).isOpen());

    // A third, plain launch reaches it: its window comes forward with the keyboard focus.
    std::unique_ptr<Process> beside;
    ASSERT_TRUE (focusedWindowBeside (beside).isNotEmpty());
    launchPlainAndExpectHandOver();
    EXPECT_TRUE (waitForFocus (nextWindow, 5000));

    display.close (nextWindow);
    ASSERT_TRUE (next->waitForExit (10000));
    EXPECT_EQ (next->exitCode(), 0);
    expectNoAssertions (*next);
    EXPECT_EQ (inodeOf (channel()), (ino_t) 0) << "a clean end removes the socket file";

    beside->stop();
    expectNoAssertions (*beside);
}

TEST_F (WindowTest, GarbageTooMuchOrNothingOnTheChannelIsDroppedAndTheWindowStillComesForward)
{
    auto running = start();
    const auto window = waitForWindow (*running);
    ASSERT_TRUE (window.isNotEmpty());
    ASSERT_NE (inodeOf (channel()), (ino_t) 0);

    std::unique_ptr<Process> beside;
    const auto besideWindow = focusedWindowBeside (beside);
    ASSERT_TRUE (besideWindow.isNotEmpty());

    const std::string prefix = "OVRA VANDREL/";

    {
        SCOPED_TRACE ("garbage: dropped as soon as it cannot be a message");
        RawConnection garbage (channel());
        ASSERT_TRUE (garbage.isOpen());
        garbage.send ("GET / HTTP/1.1\r\nHost: localhost\r\n\r\n");
        EXPECT_TRUE (garbage.waitForHangUp (900));
    }
    {
        SCOPED_TRACE ("a NUL byte after the right beginning");
        RawConnection nul (channel());
        nul.send (prefix + std::string ("a\0b\n", 4));
        EXPECT_TRUE (nul.waitForHangUp (900));
    }
    {
        SCOPED_TRACE ("a whole message whose text is not UTF-8: read, then dropped unread");
        RawConnection notUtf8 (channel());
        notUtf8.send (prefix + "\xff\xfe\xc3\x28\n");
        notUtf8.finish();
        EXPECT_TRUE (notUtf8.waitForHangUp (900));
    }
    {
        SCOPED_TRACE ("too much: 1 MiB, cut off past 4096 bytes");
        RawConnection tooMuch (channel());
        const auto sent = tooMuch.send (prefix + std::string (1 << 20, 'x') + "\n", 3000);
        EXPECT_LT (sent, (size_t) (1 << 20)) << "the listener stops taking it";
        EXPECT_TRUE (tooMuch.waitForHangUp (900));
    }
    {
        SCOPED_TRACE ("a connection that ends at once with nothing");
        RawConnection empty (channel());
        ASSERT_TRUE (empty.isOpen());
    }
    {
        SCOPED_TRACE ("a flood of silent connections: each dropped when its second is up");
        std::vector<std::unique_ptr<RawConnection>> flood;

        for (int i = 0; i < 40; ++i)
            flood.push_back (std::make_unique<RawConnection> (channel()));

        for (auto& silent : flood)
        {
            if (silent->isOpen())
            {
                EXPECT_TRUE (silent->waitForHangUp (8000));
            }
        }
    }

    // None of it counted as a launch: the other window keeps the focus.
    juce::Thread::sleep (300);
    EXPECT_EQ (display.xdotool ({ "getwindowfocus" }), besideWindow);
    EXPECT_TRUE (running->isRunning());

    // A connection that says nothing holds no one up: a plain launch beside it still gets through.
    RawConnection silent (channel());
    ASSERT_TRUE (silent.isOpen());
    launchPlainAndExpectHandOver();
    EXPECT_TRUE (waitForFocus (window, 5000));
    EXPECT_TRUE (silent.waitForHangUp (3000)) << "dropped after its second";

    // And it still answers the user: closed from its title bar, it ends cleanly.
    display.close (window);
    ASSERT_TRUE (running->waitForExit (10000));
    EXPECT_EQ (running->exitCode(), 0);
    expectNoAssertions (*running);

    beside->stop();
    expectNoAssertions (*beside);
}

//==============================================================================
TEST_F (WindowTest, AnotherUsersInstanceNeitherStopsThisOneNorTakesItsLaunches)
{
    const auto nobody = ovra::test::asNobody();

    if (nobody.isEmpty())
        GTEST_SKIP() << "needs root and setpriv to run the application as another user";

    // The other user's home and runtime folder, theirs alone, in a folder they can reach.
    ovra::test::TempFolder theirs;
    const auto theirHome = theirs / "home", theirRuntime = theirs / "runtime";

    for (const auto& folder : { theirHome, theirRuntime })
    {
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_EQ (::chown (folder.getFullPathName().toRawUTF8(), 65534, 65534), 0);
    }

    ASSERT_EQ (::chmod (theirs.path().getFullPathName().toRawUTF8(), 0755), 0);
    ASSERT_EQ (::chmod (theirRuntime.getFullPathName().toRawUTF8(), 0700), 0);

    const auto asThem = [&] (const juce::StringArray& arguments)
    {
        auto options = app (arguments);
        options.environment["HOME"] = theirHome.getFullPathName().toStdString();
        options.environment["XDG_RUNTIME_DIR"] = theirRuntime.getFullPathName().toStdString();
        options.workingDirectory = theirHome;
        return std::make_unique<Process> (ovra::test::runThrough (nobody, options));
    };

    // Their window first, then ours: theirs does not stop ours.
    auto theirInstance = asThem ({});
    const auto theirWindow = waitForWindow (*theirInstance);
    ASSERT_TRUE (theirWindow.isNotEmpty()) << theirInstance->errors();

    auto ourInstance = start();
    const auto ourWindow = waitForWindow (*ourInstance);
    ASSERT_TRUE (ourWindow.isNotEmpty()) << "another user's instance must not stop this one: " << ourInstance->errors();

    // Their next plain launch goes to their window, and opens no other.
    display.xdotool ({ "windowfocus", "--sync", ourWindow });
    ASSERT_EQ (display.xdotool ({ "getwindowfocus" }), ourWindow);

    auto theirLaunch = asThem ({ "plain.txt" });
    ASSERT_TRUE (theirLaunch->waitForExit (5000));
    EXPECT_EQ (theirLaunch->exitCode(), 0);
    EXPECT_EQ (theirLaunch->output(), "") << "no window of its own";
    EXPECT_TRUE (waitForFocus (theirWindow, 5000));

    // And ours to ours.
    launchPlainAndExpectHandOver();
    EXPECT_TRUE (waitForFocus (ourWindow, 5000));

    EXPECT_EQ (display.findWindows (title, 3, 0).size(), 2) << "one window per user";

    for (auto& [process, window] : { std::pair { theirInstance.get(), theirWindow }, std::pair { ourInstance.get(), ourWindow } })
    {
        display.close (window);
        ASSERT_TRUE (process->waitForExit (10000));
        EXPECT_EQ (process->exitCode(), 0);
        expectNoAssertions (*process);
    }
}

//==============================================================================
TEST_F (WindowTest, APlainStartWithoutAPrivateFolderOpensItsWindowAndSaysOnceThatSingleInstanceIsOff)
{
    // A link in the private folder's place, to a folder of the user's own: it is not followed.
    const auto elsewhere = runtime / "elsewhere";
    ASSERT_TRUE (elsewhere.createDirectory());
    ASSERT_TRUE (elsewhere.createSymbolicLink (runtime / "ovra-vandrel", false));

    auto process = start();
    const auto id = waitForWindow (*process);
    ASSERT_TRUE (id.isNotEmpty()) << process->errors();

    const auto errors = process->errors();
    EXPECT_TRUE (errors.startsWith ("ovra-vandrel: single instance is off")) << errors;
    EXPECT_EQ (errors.indexOfChar ('\n'), errors.length() - 1) << "one line: " << errors;

    display.close (id);
    ASSERT_TRUE (process->waitForExit (10000));
    EXPECT_EQ (process->exitCode(), 0);
    EXPECT_EQ (process->errors(), errors) << "said once";
    expectNoAssertions (*process);

    EXPECT_EQ (elsewhere.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << "nothing made through the link";
}

//==============================================================================
namespace
{
    juce::uint32 millisecondsSince (juce::uint32 start)
    {
        return juce::Time::getMillisecondCounter() - start;
    }

    /** A watch on the private folder that tells when a launch comes for the lock: it opens the lock
        file to try it. Only opens made after the watch began are seen.
    */
    class LockTries
    {
    public:
        explicit LockTries (const juce::File& folder)
            : watch (::inotify_init1 (IN_CLOEXEC | IN_NONBLOCK))
        {
            watching = watch >= 0 && ::inotify_add_watch (watch, folder.getFullPathName().toRawUTF8(), IN_OPEN) >= 0;
        }

        ~LockTries()
        {
            if (watch >= 0)
                ::close (watch);
        }

        bool isWatching() const     { return watching; }

        /** Waits until another process opens the lock file, as a launch does to try the lock; false
            after the time given.
        */
        bool waitForATry (int milliseconds)
        {
            const auto start = juce::Time::getMillisecondCounter();

            for (;;)
            {
                alignas (inotify_event) char buffer[4096];
                const auto size = ::read (watch, buffer, sizeof (buffer));

                for (ssize_t at = 0; at < size;)
                {
                    const auto* event = reinterpret_cast<const inotify_event*> (buffer + at);

                    if (event->len > 0 && std::string (event->name) == "instance")
                        return true;

                    at += (ssize_t) (sizeof (inotify_event) + event->len);
                }

                const auto elapsed = (int) millisecondsSince (start);

                if (elapsed >= milliseconds)
                    return false;

                pollfd entry { watch, POLLIN, 0 };
                ::poll (&entry, 1, milliseconds - elapsed);
            }
        }

    private:
        int watch = -1;
        bool watching = false;

        JUCE_DECLARE_NON_COPYABLE (LockTries)
    };

    /** The user's single-instance lock, held by the test as a starting or ending instance holds it,
        with a watch on the private folder that tells when a launch comes for it.
    */
    class HeldLock
    {
    public:
        explicit HeldLock (const juce::File& folder)
        {
            if (::mkdir (folder.getFullPathName().toRawUTF8(), 0700) != 0)
                return;

            fd = ::open (folder.getChildFile ("instance").getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);

            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            held = fd >= 0 && ::fcntl (fd, F_OFD_SETLK, &lock) == 0;

            // Only opens from here on are seen: the test's own came before.
            tries = std::make_unique<LockTries> (folder);
            held = held && tries->isWatching();
        }

        ~HeldLock()
        {
            letGo();
        }

        bool isHeld() const     { return held; }

        bool waitForATry (int milliseconds)     { return tries != nullptr && tries->waitForATry (milliseconds); }

        void letGo()
        {
            if (fd >= 0)
                ::close (fd);

            fd = -1;
        }

    private:
        int fd = -1;
        std::unique_ptr<LockTries> tries;
        bool held = false;

        JUCE_DECLARE_NON_COPYABLE (HeldLock)
    };

    /** A listener of the test's own at the channel's socket, as an instance that has just come up has. */
    class TestListener
    {
    public:
        explicit TestListener (const juce::File& socketFile)
        {
            fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            const auto address = ovra::test::socketAddressOf (socketFile);

            listening = fd >= 0 && address.has_value()
                     && ::bind (fd, reinterpret_cast<const sockaddr*> (&*address), sizeof (*address)) == 0
                     && ::listen (fd, 5) == 0;
        }

        ~TestListener()
        {
            if (fd >= 0)
                ::close (fd);
        }

        bool isListening() const    { return listening; }

        /** Takes one connection and reads it until the sender closes; what came, or what had come when
            the time given was up. Then writes the answer given, as an instance does once it has
            acted, and closes the connection.
        */
        std::string receive (int milliseconds, const std::string& answer = {}) const
        {
            const auto start = juce::Time::getMillisecondCounter();
            const auto left = [&] { return std::max (0, milliseconds - (int) millisecondsSince (start)); };

            pollfd waiting { fd, POLLIN, 0 };

            if (::poll (&waiting, 1, left()) != 1)
                return {};

            const auto connection = ::accept4 (fd, nullptr, nullptr, SOCK_CLOEXEC);
            std::string received;

            for (char buffer[4096]; connection >= 0 && left() > 0;)
            {
                pollfd entry { connection, POLLIN, 0 };
                ::poll (&entry, 1, left());
                const auto size = ::recv (connection, buffer, sizeof (buffer), MSG_DONTWAIT);

                if (size == 0 || (size < 0 && errno != EAGAIN && errno != EINTR))
                    break;

                if (size > 0)
                    received.append (buffer, (size_t) size);
            }

            if (connection >= 0)
            {
                if (! answer.empty())
                    [[maybe_unused]] const auto sent = ::send (connection, answer.data(), answer.size(), MSG_NOSIGNAL);

                ::close (connection);
            }

            return received;
        }

    private:
        int fd = -1;
        bool listening = false;

        JUCE_DECLARE_NON_COPYABLE (TestListener)
    };

    /** A plain launch that finds the user's lock held by someone who does not listen: an instance on
        its way in (lock taken, socket not yet there) or on its way out (socket gone, lock not yet).
    */
    class WindowTestWithTheLockHeld : public WindowTest
    {
    protected:
        HeldLock lock { channel().getParentDirectory() };
        std::unique_ptr<Process> launch;
        juce::uint32 firstTry = 0;

        void SetUp() override
        {
            WindowTest::SetUp();
            ASSERT_TRUE (lock.isHeld());

            launch = start ({ "plain.txt" });
            ASSERT_TRUE (lock.waitForATry (10000)) << "the launch never came for the lock: " << launch->errors();
            firstTry = juce::Time::getMillisecondCounter();
        }

        /** Waits until this long after the launch's first try, while it keeps trying; false if it
            ended before.
        */
        bool keepsTryingFor (int milliseconds) const
        {
            while (millisecondsSince (firstTry) < (juce::uint32) milliseconds)
            {
                if (! launch->isRunning())
                    return false;

                juce::Thread::sleep (20);
            }

            return launch->isRunning();
        }
    };
}

TEST_F (WindowTestWithTheLockHeld, NobodyEverListeningTheLaunchGivesUpAfterAboutTwoSecondsWithExitCode1)
{
    ASSERT_TRUE (launch->waitForExit (8000));
    const auto tried = millisecondsSince (firstTry);
    EXPECT_GE (tried, 1500u) << "it tried again for about 2 s";
    EXPECT_LE (tried, 4000u);

    EXPECT_EQ (launch->exitCode(), 1);
    EXPECT_EQ (launch->output(), "") << "no window, so no window check line";
    EXPECT_TRUE (launch->errors().startsWith ("ovra-vandrel: ")) << launch->errors();
    EXPECT_TRUE (launch->errors().contains ("does not answer")) << launch->errors();
    EXPECT_EQ (launch->errors().indexOfChar ('\n'), launch->errors().length() - 1) << "one line: " << launch->errors();
    EXPECT_TRUE (display.findWindows (title, 1, 0).isEmpty());
    expectNoAssertions (*launch);
}

TEST_F (WindowTestWithTheLockHeld, ALockLetGoWithinTwoSecondsIsTakenAndTheWindowOpens)
{
    ASSERT_TRUE (keepsTryingFor (500)) << "exit code " << launch->exitCode() << ": " << launch->errors();
    lock.letGo();

    const auto id = waitForWindow (*launch);
    ASSERT_TRUE (id.isNotEmpty()) << launch->errors();
    EXPECT_EQ (launch->errors(), "");

    display.close (id);
    ASSERT_TRUE (launch->waitForExit (10000));
    EXPECT_EQ (launch->exitCode(), 0);
    expectNoAssertions (*launch);
}

TEST_F (WindowTestWithTheLockHeld, AListenerThatComesWithinTwoSecondsGetsTheCommandLine)
{
    ASSERT_TRUE (keepsTryingFor (500)) << "exit code " << launch->exitCode() << ": " << launch->errors();

    const TestListener listener (channel());
    ASSERT_TRUE (listener.isListening());
    EXPECT_EQ (listener.receive (5000, "OVRA VANDREL/done\n"), "OVRA VANDREL/plain.txt\n");

    ASSERT_TRUE (launch->waitForExit (5000));
    EXPECT_EQ (launch->exitCode(), 0);
    EXPECT_EQ (launch->output(), "") << "no window, so no window check line";
    EXPECT_EQ (launch->errors(), "");
    EXPECT_TRUE (display.findWindows (title, 1, 0).isEmpty());
    expectNoAssertions (*launch);
}

TEST_F (WindowTestWithTheLockHeld, AListenerThatHangsUpWithoutAnAnswerIsNoHandOver)
{
    ASSERT_TRUE (keepsTryingFor (300)) << "exit code " << launch->exitCode() << ": " << launch->errors();

    // As a window on its way out does: it takes the message, closes it unanswered, and stops
    // listening.
    {
        const TestListener listener (channel());
        ASSERT_TRUE (listener.isListening());
        EXPECT_EQ (listener.receive (5000), "OVRA VANDREL/plain.txt\n");
    }

    EXPECT_TRUE (launch->isRunning()) << "exit code " << launch->exitCode() << ": it counted as handed over";

    // Then it goes, and its lock with it: the launch opens its own window.
    lock.letGo();
    const auto id = waitForWindow (*launch);
    ASSERT_TRUE (id.isNotEmpty()) << launch->errors();

    display.close (id);
    ASSERT_TRUE (launch->waitForExit (10000));
    EXPECT_EQ (launch->exitCode(), 0);
    expectNoAssertions (*launch);
}

//==============================================================================
TEST_F (WindowTest, AStoppedWindowTakesNoLaunchAndTheLaunchSaysItDoesNotAnswer)
{
    auto running = start();
    const auto window = waitForWindow (*running);
    ASSERT_TRUE (window.isNotEmpty());
    ASSERT_NE (inodeOf (channel()), (ino_t) 0) << "it listens";

    ASSERT_EQ (::kill (running->processId(), SIGSTOP), 0);

    const auto launchedAt = juce::Time::getMillisecondCounter();
    auto plain = start ({ "plain.txt" });
    const auto ended = plain->waitForExit (8000);
    ::kill (running->processId(), SIGCONT);
    ASSERT_TRUE (ended) << "the launch still waits";

    EXPECT_LT (millisecondsSince (launchedAt), 5000u);
    EXPECT_EQ (plain->exitCode(), 1);
    EXPECT_EQ (plain->output(), "") << "no window, so no window check line";
    const auto errors = plain->errors();
    EXPECT_TRUE (errors.startsWith ("ovra-vandrel: ") && errors.contains ("does not answer")) << errors;
    EXPECT_EQ (errors.indexOfChar ('\n'), errors.length() - 1) << "one line: " << errors;
    expectNoAssertions (*plain);

    // Going on, the window is still the only one, and answers the next launch.
    juce::Thread::sleep (500);
    EXPECT_EQ (display.findWindows (title, 2, 0), juce::StringArray { window });
    launchPlainAndExpectHandOver();

    display.close (window);
    ASSERT_TRUE (running->waitForExit (10000));
    EXPECT_EQ (running->exitCode(), 0);
    expectNoAssertions (*running);
}

TEST_F (WindowTest, ALaunchThatComesWhileTheWindowEndsOpensAWindowOfItsOwn)
{
    auto ending = start();
    ASSERT_TRUE (waitForWindow (*ending).isNotEmpty());
    ASSERT_NE (inodeOf (channel()), (ino_t) 0) << "it listens";

    // Stopped with the ending signal waiting, the instance meets the launch as it goes on: the signal
    // came first, so the launch must not be taken by a window on its way out.
    ASSERT_EQ (::kill (ending->processId(), SIGSTOP), 0);
    ASSERT_EQ (::kill (ending->processId(), SIGTERM), 0);

    LockTries tries (channel().getParentDirectory());
    ASSERT_TRUE (tries.isWatching());
    auto launch = start ({ "plain.txt" });

    // It tries the lock, finds it held and connects at once: its hand-over then waits in the window's
    // backlog, for an answer, for the rest of the launch's 2 s.
    const auto tried = tries.waitForATry (10000);
    juce::Thread::sleep (300);
    ASSERT_EQ (::kill (ending->processId(), SIGCONT), 0);
    ASSERT_TRUE (tried) << "the launch never came for the lock";

    ASSERT_TRUE (ending->waitForExit (10000));
    EXPECT_EQ (ending->exitCode(), 0);
    expectNoAssertions (*ending);

    const auto id = waitForWindow (*launch);
    ASSERT_TRUE (id.isNotEmpty()) << "exit code " << launch->exitCode() << ": " << launch->errors();
    EXPECT_EQ (display.findWindows (title, 2, 0), juce::StringArray { id });

    display.close (id);
    ASSERT_TRUE (launch->waitForExit (10000));
    EXPECT_EQ (launch->exitCode(), 0);
    expectNoAssertions (*launch);
}

// Destroyed the moment it appears, while the framework has still to handle the window's moves: it
// reads the gone window's bounds as empty, which is no size the user gave it. The size stored stays.
TEST_F (WindowTest, AWindowDestroyedTheMomentItAppearsKeepsTheStoredSize)
{
    const auto file = ovra::test::settingsFile (installation.home());
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                                       "  <VALUE name=\"skin\" val=\"1\"/>\n  <VALUE name=\"size\" val=\"1.5\"/>\n</PROPERTIES>\n"));

    ovra::test::WindowMaps maps (display);
    auto process = start();
    const auto first = maps.waitFor (1, 10000);
    ASSERT_FALSE (first.empty()) << process->errors();

    display.xdotool ({ "windowclose", first.front().id });
    ASSERT_TRUE (process->waitForExit (10000)) << "it went on without a window";
    EXPECT_EQ (process->exitCode(), 0);
    EXPECT_EQ (storedValue ("size"), "1.5");
}

TEST_F (WindowTest, AWindowDestroyedByAnotherClientEndsTheProcessAsACloseDoes)
{
    auto process = start();
    const auto id = waitForWindow (*process);
    ASSERT_TRUE (id.isNotEmpty());
    ASSERT_TRUE (waitForStored ("skin", [] (const juce::String& v) { return v == "1"; }, 8000)) << "the first start is SPACE";
    ASSERT_NE (inodeOf (channel()), (ino_t) 0) << "it listens";

    ASSERT_TRUE (chooseFromViewMenu (id, 2));

    // XDestroyWindow from another client, at once: the choice still waits for the save delay of 3 s.
    display.xdotool ({ "windowclose", id });

    ASSERT_TRUE (process->waitForExit (10000)) << "it went on without a window";
    EXPECT_EQ (process->endingSignal(), 0);
    EXPECT_EQ (process->exitCode(), 0);
    EXPECT_EQ (storedValue ("skin"), "0");
    EXPECT_EQ (inodeOf (channel()), (ino_t) 0) << "the socket file is removed as at a clean end";
    expectNoAssertions (*process);

    // The lock went with it: the next plain start opens a window.
    auto next = start();
    const auto nextWindow = waitForWindow (*next);
    ASSERT_TRUE (nextWindow.isNotEmpty()) << next->errors();

    display.close (nextWindow);
    ASSERT_TRUE (next->waitForExit (10000));
    EXPECT_EQ (next->exitCode(), 0);
    expectNoAssertions (*next);
}
