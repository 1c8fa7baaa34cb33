// The processor's own cost: processBlock of both editions at 48 kHz in 512-sample blocks over a
// typical build (the start-up state: default parameters, the start-up lanes, built-in sound 0 in
// the instrument, a tone through the effect), next to the same engine work called directly with
// the same settings and lanes. Reports both real-time factors (CPU time of the benchmark thread)
// and the processor's overhead.

#include "processor/PluginProcessor.h"

#include "bench/RealTime.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <cmath>
#include <iostream>

namespace
{
constexpr double rate = 48000.0, bpm = 126.0;
constexpr int block = 512;

/** A host transport that plays from song start at a fixed tempo. */
class PlayingHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setPpqPosition (beat);
        info.setIsPlaying (true);
        return info;
    }

    double beat = 0.0;
};

void fillTone (juce::AudioBuffer<float>& buffer, juce::int64 start)
{
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, 0.3f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * (double) (start + i) / rate));
}

void processorAgainstEngine (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const bool effect = state.range (0) == 1;

    QuillonAudioProcessor processor (effect ? QuillonAudioProcessor::Edition::effect : QuillonAudioProcessor::Edition::instrument);
    PlayingHead head;
    processor.setPlayHead (&head);
    processor.setRateAndBufferSizeDetails (rate, block);
    processor.prepareToPlay (rate, block);

    // The same engine work, called directly.
    ql::Engine engine;
    engine.prepare (rate, block);
    engine.setSample (0, processor.slotSamples[0]);
    engine.setNotePattern (processor.notePattern);
    const auto settings = processor.makeSettings();
    auto lanes = std::make_unique<ql::Lanes>();
    processor.copyLanes (*lanes);

    const int total = (int) (settings.bars * 4 * 60.0 / bpm * rate);
    juce::AudioBuffer<float> buffer (2, block), input (2, block), out (2, block);
    juce::MidiBuffer midi;
    double processorSeconds = 0.0, engineSeconds = 0.0;

    for (auto _ : state)
    {
        // Alternating the two keeps slow drifts of the machine out of the comparison.
        for (int pos = 0; pos < total; pos += block)
        {
            const double beat = pos * bpm / 60.0 / rate;
            fillTone (input, pos);

            buffer.makeCopyOf (input, true);
            head.beat = beat;
            auto t0 = benchrt::Clock::now();
            processor.processBlock (buffer, midi);
            auto t1 = benchrt::Clock::now();
            processorSeconds += std::chrono::duration<double> (t1 - t0).count();

            t0 = benchrt::Clock::now();
            engine.process ({ &out, 0, block, beat, bpm, true, beat, effect ? &input : nullptr }, settings, *lanes);
            engine.compMeter = 0.0f;
            engine.limiterMeter = 1.0f;
            t1 = benchrt::Clock::now();
            engineSeconds += std::chrono::duration<double> (t1 - t0).count();

            benchmark::DoNotOptimize (buffer.getReadPointer (0));
            benchmark::DoNotOptimize (out.getReadPointer (0));
        }
    }

    const double audioSeconds = (double) total / rate * (double) state.iterations();
    const double overhead = 100.0 * (processorSeconds - engineSeconds) / engineSeconds;
    state.counters["processor_realtime_factor"] = audioSeconds / processorSeconds;
    state.counters["engine_realtime_factor"] = audioSeconds / engineSeconds;
    state.counters["overhead_percent"] = overhead;
    std::cout << (effect ? "effect" : "instrument") << " edition, typical build at 48 kHz / 512: processor "
              << audioSeconds / processorSeconds << "x real time, engine alone " << audioSeconds / engineSeconds
              << "x; processor overhead " << overhead << " % of the engine's cost\n";

    processor.setPlayHead (nullptr);
}
} // namespace

// Argument: 0 the instrument, 1 the effect edition.
BENCHMARK (processorAgainstEngine)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->Iterations (5);

namespace
{
// The idle block: what the audio thread costs while nothing plays, as a Standalone with its
// player feeding silence does: a new instance (its start-up preset), no host transport (stopped),
// Preview off, no notes, silence in, 256-sample blocks at 48 kHz. The reverb and echo of the
// start-up preset keep running over the silence. Reported per block, in microseconds.
void idleBlock (benchmark::State& state)
{
    constexpr int idleBlockSize = 256, blocks = 750; // 4 s of audio per iteration
    const juce::ScopedJuceInitialiser_GUI juce;
    const bool effect = state.range (0) == 1;

    QuillonAudioProcessor processor (effect ? QuillonAudioProcessor::Edition::effect : QuillonAudioProcessor::Edition::instrument);
    processor.setRateAndBufferSizeDetails (rate, idleBlockSize);
    processor.prepareToPlay (rate, idleBlockSize);

    juce::AudioBuffer<float> buffer (2, idleBlockSize);
    juce::MidiBuffer midi;

    // Past the first seconds: the start-up state has settled as it has in a Standalone left open.
    for (int i = 0; i < blocks; ++i)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
    }

    double audioSeconds = 0.0;
    for (auto _ : state)
    {
        benchrt::timeRender (state, blocks * idleBlockSize / rate, audioSeconds, [&]
        {
            for (int i = 0; i < blocks; ++i)
            {
                buffer.clear();
                processor.processBlock (buffer, midi);
                benchmark::DoNotOptimize (buffer.getReadPointer (0));
            }
        });
    }

    benchrt::reportRealTime (state, audioSeconds);
    state.SetLabel (effect ? "effect edition" : "instrument");
}
} // namespace

// Argument: 0 the instrument, 1 the effect edition. The time per block is the iteration's time over 750.
BENCHMARK (idleBlock)->Arg (0)->Arg (1)->Apply ([] (auto* b) { benchrt::realTime (b, 1); });
