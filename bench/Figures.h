#pragma once

#include "bench/Fixture.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ovra::bench
{

/** One figure of the report: the benchmark that measures it, the counter that carries it and the
    largest value that still meets its goal.
*/
struct Figure
{
    std::string benchmark;      // the name it is registered under
    std::string counter;        // "ratio" for a figure against its floor, else what it measures
    double goal;
    bool strictlyBelow;         // the goal is "under", not "at most"
};

/** What the registered benchmarks report, and what they measure on: the objects stay alive until the
    registry goes, which main lets happen while the framework is still running.
*/
struct Registry
{
    std::vector<Figure> figures;
    std::vector<std::shared_ptr<void>> alive;

    /** Registers the benchmark that measures a figure: it sets its own time (UseManualTime) and only
        its aggregates over the repetitions are reported.
    */
    template <typename Measure>
    benchmark::internal::Benchmark* add (const Figure& figure, benchmark::TimeUnit unit, int repetitions, Measure&& measure)
    {
        figures.push_back (figure);

        return benchmark::RegisterBenchmark (figure.benchmark.c_str(), std::forward<Measure> (measure))
            ->UseManualTime()
            ->Unit (unit)
            ->Repetitions (repetitions)
            ->ReportAggregatesOnly (true);
    }
};

/** Each registers its benchmarks and adds their figures. Before it registers anything it checks that
    its floor does what ours does (the same calls and pixels, the same lines); false, after saying
    why on standard error, when it does not.
*/
bool registerScan (const Fixture&, Registry&);
bool registerPaint (const Fixture&, Registry&);
bool registerProcesses (const Fixture&, Registry&);
bool registerIdle (const Fixture&, Registry&);

} // namespace ovra::bench
