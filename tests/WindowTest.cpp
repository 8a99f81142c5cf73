#include "tests/support/App.h"
#include "tests/support/Cases.h"
#include "tests/support/HostileSettings.h"
#include "tests/support/Installation.h"
#include "tests/support/VirtualDisplay.h"

#include <gtest/gtest.h>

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
            its window is up for good (the framework makes and drops a window or two on its way there).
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

        static void expectNoAssertions (Process& process)
        {
            const auto errors = process.errors();
            EXPECT_FALSE (errors.contains ("JUCE Assertion")) << errors;
            EXPECT_FALSE (errors.contains ("Leaked objects")) << errors;
        }
    };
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

        display.xdotool ({ "windowsize", id, "700", "300" });

        // Stored after the settings' save delay of 3 s: 700 / 920 wins over 300 / 368.
        EXPECT_TRUE (waitForStored ("size", [] (const juce::String& v) { return v.isNotEmpty(); }, 8000));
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

    // The skin button sits at (870, 16, 26, 26) of the main component, drawn at scale 1 here.
    const auto bounds = display.geometry (id);
    display.xdotool ({ "mousemove", juce::String (bounds.getX() + 883), juce::String (bounds.getY() + 29) });
    display.xdotool ({ "click", "1" });

    // The menu's items, from the top: SPACE, OVRA, ... The keys move through them and choose.
    ASSERT_EQ (display.findWindows ("menu", 1, 5000).size(), 1);
    display.xdotool ({ "key", "Down", "Down", "Return" });
    ASSERT_TRUE (display.waitUntilGone ("menu", 5000));

    // Closed at once: the choice is still waiting for the settings' save delay of 3 s.
    display.close (id);
    ASSERT_TRUE (process->waitForExit (10000));
    EXPECT_EQ (process->exitCode(), 0);
    EXPECT_EQ (storedValue ("skin"), "0");
    expectNoAssertions (*process);
}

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
    EXPECT_EQ (process->exitCode(), 0);
    expectNoAssertions (*process);

    ovra::test::expectSettingsAfter (home, c, c.afterStart, contentsBefore, bytesBefore);
}

INSTANTIATE_TEST_SUITE_P (Cases, WindowWithHostileSettings, ::testing::ValuesIn (ovra::test::hostileSettings()),
                          ovra::test::ByIndex());
