// The open window's CPU use while it sits idle with 31 rows in the SPACE skin, against the framework's
// empty document window of the same size on the same display.

#include "bench/Command.h"
#include "bench/Figures.h"

#include "look/Skin.h"
#include "tests/support/VirtualDisplay.h"

#include <juce_data_structures/juce_data_structures.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <thread>
#include <unistd.h>

namespace ovra::bench
{

namespace
{
    constexpr auto settling = std::chrono::seconds (1);
    constexpr auto idle = std::chrono::seconds (20);

    /** A window measured at rest: its program, the line it prints once the window is up, and its title. */
    struct Side
    {
        juce::StringArray command;
        juce::String readyLine, title;
    };

    /** What a window used at rest, over how long, and what its program printed (ours: the check
        line, with the window's bounds).
    */
    struct Rest
    {
        double cpuSeconds = 0.0, elapsedSeconds = 0.0;
        juce::String output;
    };

    /** Starts the side's program on the display, reads its CPU time over the idle period once its
        window is up and it has had a moment to settle, then closes the window as a user would (and
        kills the program if it will not go). Nothing, with the reason in `error`, when the window did
        not come up.
    */
    std::optional<Rest> measureAtRest (const test::VirtualDisplay& display, const Side& side, const Fixture& fixture, std::string& error)
    {
        test::Process::Options options;
        options.command = side.command;
        options.environment["DISPLAY"] = display.name().toStdString();
        options.environment["OVRA_WINDOW_CHECK"] = "1";
        options.workingDirectory = fixture.scratch();
        test::Process program (options);

        if (! program.waitForOutput ([&side] (const juce::String& out) { return out.contains (side.readyLine); }, 30000))
        {
            // A plain launch that finds another instance holding the user's lock hands over and ends.
            error = (program.isRunning() ? side.title + ": the window did not come up"
                                         : side.title + ": the program ended at once: is another instance running?").toStdString();
            return std::nullopt;
        }

        std::this_thread::sleep_for (settling);

        Rest rest;
        const auto start = std::chrono::steady_clock::now();
        const auto before = test::cpuSecondsOf (program.processId());
        std::this_thread::sleep_for (idle);
        rest.cpuSeconds = test::cpuSecondsOf (program.processId()) - before;
        rest.elapsedSeconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        rest.output = program.output();

        for (const auto& window : display.findWindows (side.title, 1, 5000))
            display.close (window);

        if (! program.waitForExit (5000))
            program.stop (SIGKILL);

        return rest;
    }

    /** What the repetitions share: the size of our window, which the empty one takes, and whose turn
        it is to go first.
    */
    struct Turns
    {
        juce::StringArray size;
        int runs = 0;
    };

    /** One measurement of both windows in turn on one display of their own: ours, the application in
        the SPACE skin with 31 rows, and the floor, an empty framework window of the same size.
    */
    void measureIdle (benchmark::State& state, const Fixture& fixture, Turns& turns)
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

            const Side ours { { applicationUnderTest() }, "OVRA WINDOW", "OVRA VANDREL" };

            // Our window's size is known once it has been up: until then ours goes first.
            const auto oursFirst = turns.size.isEmpty() || turns.runs++ % 2 == 0;
            std::optional<Rest> oursAtRest, floorAtRest;
            std::string error;

            for (const auto oursNow : { oursFirst, ! oursFirst })
            {
                if (oursNow)
                {
                    oursAtRest = measureAtRest (display, ours, fixture, error);

                    // "... bounds X Y WIDTH HEIGHT"
                    if (oursAtRest.has_value())
                    {
                        const auto bounds = juce::StringArray::fromTokens (oursAtRest->output.fromLastOccurrenceOf ("bounds", false, false).trim(), " ", "");
                        turns.size = { bounds[2], bounds[3] };
                    }
                }
                else
                {
                    auto command = juce::StringArray { VANDREL_EMPTY_WINDOW_PATH };
                    command.addArray (turns.size);
                    floorAtRest = measureAtRest (display, { command, "EMPTY WINDOW", "EMPTY WINDOW" }, fixture, error);
                }

                if (! error.empty())
                {
                    state.SkipWithError (error.c_str());
                    return;
                }
            }

            state.SetIterationTime (oursAtRest->elapsedSeconds);
            state.counters["cpu_ms"] = 1000.0 * oursAtRest->cpuSeconds;
            state.counters["cpu_percent"] = 100.0 * oursAtRest->cpuSeconds / oursAtRest->elapsedSeconds;
            state.counters["floor_cpu_ms"] = 1000.0 * floorAtRest->cpuSeconds;
            state.counters["floor_cpu_percent"] = 100.0 * floorAtRest->cpuSeconds / floorAtRest->elapsedSeconds;
        }
    }
}

bool registerIdle (const Fixture& fixture, Registry& registry)
{
    auto turns = std::make_shared<Turns>();
    registry.alive.push_back (turns);

    registry.add ({ "idle/SPACE", "cpu_percent", 1.0, true }, benchmark::kSecond, 3,
                  [&fixture, turns] (benchmark::State& state) { measureIdle (state, fixture, *turns); })
        ->Iterations (1);

    return true;
}

} // namespace ovra::bench
