// Runs every benchmark and ends with one table: each figure's median over the repetitions, its goal,
// and whether it meets it.

#include "bench/Figures.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <map>
#include <unistd.h>

namespace
{
    /** The console's usual report, then the table of figures. */
    class Summary : public benchmark::ConsoleReporter
    {
    public:
        // Keeps only a reference to the figures, so the vector must outlive the reporter; main
        // keeps it in the registry, which is made before the summary in the same block.
        explicit Summary (const std::vector<ovra::bench::Figure>& figuresToReport)
            // Colours only on a terminal, so that a saved report reads as plain text.
            : ConsoleReporter (::isatty (STDOUT_FILENO) != 0 ? OO_ColorTabular : OO_Tabular),
              figures (figuresToReport)
        {
        }

        // Prints the console's own lines first, then files the counters of each median aggregate
        // under the benchmark's base name; the other aggregates are passed over.
        void ReportRuns (const std::vector<Run>& runs) override
        {
            ConsoleReporter::ReportRuns (runs);

            for (const auto& run : runs)
                if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                    medians[run.run_name.function_name] = run.counters;
        }

        // Runs once after every benchmark; figures keep their registration order, and one whose
        // benchmark reported no median is left out of the table.
        void Finalize() override
        {
            ConsoleReporter::Finalize();

            auto& out = GetOutputStream();
            out << "\nMedians over the repetitions:\n";

            for (const auto& figure : figures)
            {
                const auto found = medians.find (figure.benchmark);

                if (found == medians.end())
                    continue;

                const auto& counters = found->second;
                // at() throws std::out_of_range when the benchmark did not set this counter; the
                // lines below demand the same of ours_ms, floor_ms or cpu_ms.
                const auto value = counters.at (figure.counter).value;
                // With a goal of 1.0 and a median of exactly 1.0, the figure is met when the goal
                // means at most, and missed when strictlyBelow is set.
                const auto met = figure.strictlyBelow ? value < figure.goal : value <= figure.goal;
                char line[200];

                // A ratio shows our time against the floor's; a CPU figure shows its time, with
                // the floor's percentage only when floor_cpu_percent was set. snprintf cuts a
                // longer line at 199 bytes.
                if (figure.counter == "ratio")
                    std::snprintf (line, sizeof (line), "  %-16s %10.3f ms against %10.3f ms  = %6.3fx   goal <= %.1fx   %s\n",
                                   figure.benchmark.c_str(), counters.at ("ours_ms").value, counters.at ("floor_ms").value,
                                   value, figure.goal, met ? "met" : "MISSED");
                else if (const auto floor = counters.find ("floor_cpu_percent"); floor != counters.end())
                    std::snprintf (line, sizeof (line), "  %-16s %10.3f ms of CPU while idle    = %6.3f %% (floor %.3f %%)   goal <  %.1f %%   %s\n",
                                   figure.benchmark.c_str(), counters.at ("cpu_ms").value, value, floor->second.value, figure.goal, met ? "met" : "MISSED");
                else
                    std::snprintf (line, sizeof (line), "  %-16s %10.3f ms of CPU while idle    = %6.3f %%   goal <  %.1f %%   %s\n",
                                   figure.benchmark.c_str(), counters.at ("cpu_ms").value, value, figure.goal, met ? "met" : "MISSED");

                out << line;
            }
        }

    private:
        const std::vector<ovra::bench::Figure>& figures;
        std::map<std::string, benchmark::UserCounters> medians;
    };
}

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    // The in-process work needs no display, and must not find one behind ":0" by chance.
    ::setenv ("DISPLAY", "none", 1);

    // Declared first, so the framework comes up before the fixture and the benchmarks and goes
    // last, after the registry and the fixture are gone.
    const juce::ScopedJuceInitialiser_GUI framework;
    const ovra::bench::Fixture fixture;

    {
        ovra::bench::Registry registry;

        // The || stops at the first family whose floor check fails, and main then returns 1
        // without running any benchmark.
        if (! ovra::bench::registerScan (fixture, registry)
            || ! ovra::bench::registerPaint (fixture, registry)
            || ! ovra::bench::registerProcesses (fixture, registry)
            || ! ovra::bench::registerIdle (fixture, registry))
            return 1;

        Summary summary (registry.figures);
        benchmark::RunSpecifiedBenchmarks (&summary);
    }

    benchmark::Shutdown();
    return 0;
}
