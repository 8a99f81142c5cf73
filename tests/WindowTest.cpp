#include "catalogue/Catalogue.h"
#include "tests/support/App.h"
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

                if (display.findWindows ("menu", 1, 2000).size() == 1)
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

                if (display.waitUntilGone ("menu", 2000))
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

    ASSERT_TRUE (chooseFromViewMenu (id, 2));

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
    EXPECT_LE (finalKilobytes - settledKilobytes, 2048) << settledKilobytes << " kB after 10 s, " << finalKilobytes << " kB at the end";

    display.close (id);
    ASSERT_TRUE (process->waitForExit (10000));
    EXPECT_EQ (process->exitCode(), 0);
    expectNoAssertions (*process);
}
