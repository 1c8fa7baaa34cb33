// Keeps the benchmark harness building: the cost of clearing one stereo block.

#include <benchmark/benchmark.h>

#include <juce_audio_basics/juce_audio_basics.h>

static void clearStereoBlock (benchmark::State& state)
{
    juce::AudioBuffer<float> buffer (2, (int) state.range (0));
    for (auto _ : state)
    {
        buffer.clear();
        benchmark::DoNotOptimize (buffer.getWritePointer (0));
    }
    state.SetItemsProcessed (state.iterations() * state.range (0));
}
BENCHMARK (clearStereoBlock)->Arg (64)->Arg (512);
