#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>
static void smoke (benchmark::State& state) { juce::AudioBuffer<float> b (2, 512); for (auto _ : state) { b.clear(); benchmark::DoNotOptimize (b.getReadPointer (0)); } }
BENCHMARK (smoke);
