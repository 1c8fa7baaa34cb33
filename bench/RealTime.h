#pragma once

// What every real-time benchmark shares. Each iteration renders a fixed stretch of audio and
// times only the rendering, in CPU time of the benchmark's own thread (time the thread spent
// waiting for a core on a shared machine does not count); the benchmark runs several repetitions
// and reports, for the real-time factor (seconds of audio per second of rendering), their median
// and spread. A spread much above 10 % means the machine was busy anyway (caches shared with other
// work, frequency changes): the median is then the figure to trust, or run again pinned to one
// core (taskset -c N).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace benchrt
{

/** CPU time consumed by the calling thread, as a std::chrono clock. */
struct ThreadCpuClock
{
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<ThreadCpuClock>;
    static constexpr bool is_steady = true;

    static time_point now() noexcept
    {
        timespec ts {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
        return time_point (duration ((rep) ts.tv_sec * 1000000000 + (rep) ts.tv_nsec));
    }
};

using Clock = ThreadCpuClock;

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
    // VELLICOR_BENCH_REPETITIONS=1 for a single pass, e.g. under callgrind.
    if (const char* wanted = std::getenv ("VELLICOR_BENCH_REPETITIONS"); wanted != nullptr && std::atoi (wanted) > 0)
        repetitions = std::atoi (wanted);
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
