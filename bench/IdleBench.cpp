// The open window's CPU use while it sits idle with 31 rows in the SPACE skin.

#include "bench/Command.h"
#include "bench/Figures.h"

#include "look/Skin.h"
#include "tests/support/VirtualDisplay.h"

#include <juce_data_structures/juce_data_structures.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <thread>
#include <unistd.h>

namespace ovra::bench
{

namespace
{
    constexpr auto settling = std::chrono::seconds (1);
    constexpr auto idle = std::chrono::seconds (20);

    /** The CPU time that a process has used so far, all its threads, in its own and the kernel's code. */
    double cpuSeconds (pid_t pid)
    {
        std::ifstream file ("/proc/" + std::to_string (pid) + "/stat");
        const std::string text ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());

        // The fields after the parenthesised program name start with the third; utime and stime are
        // the 14th and 15th.
        juce::StringArray fields;
        fields.addTokens (juce::String (text).fromLastOccurrenceOf (")", false, false), " ", "");
        fields.removeEmptyStrings();

        return (double) (fields[11].getLargeIntValue() + fields[12].getLargeIntValue()) / (double) ::sysconf (_SC_CLK_TCK);
    }

    /** One measurement: the application started on a display of its own, its CPU time read over the
        idle period once its window is up and it has had a moment to settle.
    */
    void measureIdle (benchmark::State& state, const Fixture& fixture)
    {
        for ([[maybe_unused]] auto iteration : state)
        {
            test::VirtualDisplay display;

            if (! display.isRunning())
            {
                state.SkipWithError ("no virtual display (is Xvfb installed?)");
                return;
            }

            const auto settingsFile = fixture.home().getChildFile ("SORVENT/OVRA VANDREL.settings");
            settingsFile.getParentDirectory().createDirectory();
            juce::PropertiesFile settings (settingsFile, juce::PropertiesFile::Options());
            settings.setValue ("skin", (int) Skin::space);
            settings.saveIfNeeded();

            test::Process::Options options;
            options.command = { applicationUnderTest() };
            options.environment["DISPLAY"] = display.name().toStdString();
            options.environment["OVRA_WINDOW_CHECK"] = "1";
            options.workingDirectory = fixture.scratch();
            test::Process application (options);

            if (! application.waitForOutput ([] (const juce::String& out) { return out.contains ("OVRA WINDOW"); }, 30000))
            {
                // A plain launch that finds another instance holding the machine-wide lock ends at once.
                state.SkipWithError (application.isRunning() ? "the window did not come up"
                                                             : "the application ended at once: is another instance running?");
                return;
            }

            std::this_thread::sleep_for (settling);

            const auto start = std::chrono::steady_clock::now();
            const auto before = cpuSeconds (application.processId());
            std::this_thread::sleep_for (idle);
            const auto used = cpuSeconds (application.processId()) - before;
            const auto elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();

            state.SetIterationTime (elapsed);
            state.counters["cpu_ms"] = 1000.0 * used;
            state.counters["cpu_percent"] = 100.0 * used / elapsed;

            // Closed as a user closes it, so that it leaves nothing behind; killed if it will not go.
            for (const auto& window : display.findWindows ("OVRA VANDREL", 1, 5000))
                display.close (window);

            if (! application.waitForExit (5000))
                application.stop (SIGKILL);
        }
    }
}

bool registerIdle (const Fixture& fixture, Registry& registry)
{
    registry.add ({ "idle/SPACE", "cpu_percent", 1.0, true }, benchmark::kSecond, 3,
                  [&fixture] (benchmark::State& state) { measureIdle (state, fixture); })
        ->Iterations (1);

    return true;
}

} // namespace ovra::bench
