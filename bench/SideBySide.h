#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

namespace ovra::bench
{

/** Measures our code against its floor side by side in one benchmark: every iteration times `ours`
    once and `floor` once, the two taking turns at going first so that neither always finds the caches
    as the other left them. The benchmark's own time is ours (register it with UseManualTime); the
    counters are both times per iteration in milliseconds and "ratio", ours over the floor's.
*/
template <typename Ours, typename Floor>
void sideBySide (benchmark::State& state, Ours&& ours, Floor&& floor)
{
    using Clock = std::chrono::steady_clock;

    const auto timed = [] (auto& work)
    {
        const auto start = Clock::now();
        work();
        return std::chrono::duration<double> (Clock::now() - start).count();
    };

    double oursTotal = 0.0, floorTotal = 0.0;
    auto oursFirst = true;

    for ([[maybe_unused]] auto iteration : state)
    {
        const auto first  = oursFirst ? timed (ours) : timed (floor);
        const auto second = oursFirst ? timed (floor) : timed (ours);
        const auto oursTime = oursFirst ? first : second;

        oursTotal += oursTime;
        floorTotal += oursFirst ? second : first;
        oursFirst = ! oursFirst;

        state.SetIterationTime (oursTime);
    }

    const auto iterations = (double) state.iterations();
    state.counters["ours_ms"] = 1000.0 * oursTotal / iterations;
    state.counters["floor_ms"] = 1000.0 * floorTotal / iterations;
    state.counters["ratio"] = oursTotal / floorTotal;
}

} // namespace ovra::bench
