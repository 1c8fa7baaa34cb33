// Synthesis cost of the built-in library (goal: all 107 sounds in well under a second on one
// core) and of the normaliser that every loaded sample passes through.

#include "engine/sounds/Builtins.h"
#include "engine/sounds/Normalise.h"

#include "bench/RealTime.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{

void allBuiltins (benchmark::State& state)
{
    double audioSeconds = 0.0;
    for (auto _ : state)
    {
        double made = 0.0;
        const auto t0 = benchrt::Clock::now();
        for (int id = 0; id < ql::numBuiltins; ++id)
        {
            auto sound = ql::makeBuiltin (id);
            made += sound->audio.getNumSamples() / sound->sampleRate;
            benchmark::DoNotOptimize (sound);
        }
        state.SetIterationTime (std::chrono::duration<double> (benchrt::Clock::now() - t0).count());
        audioSeconds += made;
    }
    state.SetItemsProcessed (state.iterations() * ql::numBuiltins);
    // Seconds of audio made per second of rendering.
    benchrt::reportRealTime (state, audioSeconds);
}
BENCHMARK (allBuiltins)->Apply ([] (auto* b) { benchrt::realTime (b, 2); });

/** One library category at a time, to see where the time goes. */
void categoryBuiltins (benchmark::State& state)
{
    static const char* const categories[] = { "Snares", "Claps", "Drums", "Keys", "Synth", "Vox", "FX" };
    const juce::String category (categories[state.range (0)]);
    state.SetLabel (category.toStdString());
    for (auto _ : state)
        for (int id = 0; id < ql::numBuiltins; ++id)
            if (category == ql::defs[(size_t) id].category)
                benchmark::DoNotOptimize (ql::makeBuiltin (id));
}
BENCHMARK (categoryBuiltins)->DenseRange (0, 6)->Unit (benchmark::kMillisecond);

void oneBuiltin (benchmark::State& state)
{
    const int id = (int) state.range (0);
    for (auto _ : state)
        benchmark::DoNotOptimize (ql::makeBuiltin (id));
}
// A short drum, the longest snare model, the two-layer wide clap, the ride.
BENCHMARK (oneBuiltin)->Arg (6)->Arg (73)->Arg (89)->Arg (54)->Unit (benchmark::kMillisecond);

void normaliseTwoSecondStereo (benchmark::State& state)
{
    ql::SampleData source;
    source.sampleRate = 48000.0;
    source.audio.setSize (2, 96000);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 96000; ++i)
            source.audio.setSample (c, i, (float) (std::exp (-i / 20000.0) * std::sin (0.02 * i + c)));
    for (auto _ : state)
    {
        state.PauseTiming();
        auto sample = source;
        state.ResumeTiming();
        ql::normaliseSample (sample);
        benchmark::DoNotOptimize (sample.period);
    }
}
BENCHMARK (normaliseTwoSecondStereo)->Unit (benchmark::kMillisecond);

} // namespace
