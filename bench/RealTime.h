#pragma once

// What every real-time benchmark shares. Each iteration renders a fixed stretch of audio and
// times only the rendering; the benchmark runs several repetitions and reports, for the
// real-time factor (seconds of audio per second of rendering), their median and spread. A spread
// much above 10 % means the machine was busy: the median is then the figure to trust, or run
// again.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace benchrt
{

using Clock = std::chrono::steady_clock;

/** Interquartile range over the median, as a fraction: the spread of the repetitions. */
inline double spread (const std::vector<double>& values)
{
    if (values.size() < 2)
        return 0.0;

    auto v = values;
    std::sort (v.begin(), v.end());
    const auto at = [&v] (double q)
    {
        const double x = q * (double) (v.size() - 1);
        const auto i = (size_t) x;
        const double f = x - (double) i;
        return i + 1 < v.size() ? v[i] + (v[i + 1] - v[i]) * f : v[i];
    };
    const double median = at (0.5);
    return median != 0.0 ? (at (0.75) - at (0.25)) / median : 0.0;
}

/** Registers a benchmark as a real-time measurement: timed by hand, `iterations` renders per
    repetition, `repetitions` repetitions, reported as median and spread. */
inline benchmark::internal::Benchmark* realTime (benchmark::internal::Benchmark* b, int iterations, int repetitions = 9)
{
    return b->Unit (benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations (iterations)
        ->Repetitions (repetitions)
        ->ReportAggregatesOnly (true)
        ->ComputeStatistics ("spread", spread, benchmark::kPercentage);
}

/** Times one render, adds it to the iteration's time, and counts the audio it made. */
template <typename Render>
void timeRender (benchmark::State& state, double audioSeconds, double& totalAudioSeconds, Render&& render)
{
    const auto t0 = Clock::now();
    render();
    state.SetIterationTime (std::chrono::duration<double> (Clock::now() - t0).count());
    totalAudioSeconds += audioSeconds;
}

/** Sets the real-time factor counter from the audio made over the repetition's timed renders. */
inline void reportRealTime (benchmark::State& state, double totalAudioSeconds)
{
    state.counters["realtime_factor"] = benchmark::Counter (totalAudioSeconds, benchmark::Counter::kIsRate);
}

} // namespace benchrt
