// What one plug-in instance costs before it plays: the heap it holds once prepared (both
// editions, the start-up state, at 48 and 192 kHz), the CPU time of constructing it and its first
// prepareToPlay at 48 kHz / 512 (a host scan and every project load pay this), the CPU time of
// saving and restoring its start-up state, and of the first block rendered after a restore. Times are CPU time of the benchmark thread; memory is
// the heap the allocator hands out (small blocks and mapped ones alike) while the instance lives.

#include "processor/PluginProcessor.h"
#include "state/StateText.h"

#include "bench/RealTime.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <malloc.h>

#include <chrono>
#include <iostream>
#include <memory>

namespace
{
using Edition = QuillonAudioProcessor::Edition;

double heapBytes()
{
    const auto m = mallinfo2();
    return (double) m.uordblks + (double) m.hblkhd;
}

std::unique_ptr<QuillonAudioProcessor> makePrepared (Edition edition, double rate, int block)
{
    auto p = std::make_unique<QuillonAudioProcessor> (edition);
    p->setRateAndBufferSizeDetails (rate, block);
    p->prepareToPlay (rate, block);
    return p;
}

const char* editionName (Edition e)
{
    return e == Edition::effect ? "effect" : "instrument";
}

/** Heap held by one prepared instance: the growth of the heap while it lives. */
void instanceMemory (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto edition = state.range (0) == 1 ? Edition::effect : Edition::instrument;
    const double rate = (double) state.range (1);

    makePrepared (edition, rate, 512).reset(); // shared tables made on first use are not the instance's
    double megabytes = 0.0;

    for (auto _ : state)
    {
        const double before = heapBytes();
        auto p = makePrepared (edition, rate, 512);
        megabytes = (heapBytes() - before) / (1024.0 * 1024.0);
        benchmark::DoNotOptimize (p.get());
    }

    state.counters["instance_MB"] = megabytes;
    std::cout << editionName (edition) << " edition at " << rate << " Hz: " << megabytes << " MB per instance\n";
}

/** CPU time of construction and the first prepareToPlay at 48 kHz / 512. The very first
    instance of the process also makes the shared tables; it is reported on its own. */
void firstInstantiation (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto edition = state.range (0) == 1 ? Edition::effect : Edition::instrument;
    static bool first = true;

    for (auto _ : state)
    {
        const auto t0 = benchrt::Clock::now();
        auto p = makePrepared (edition, 48000.0, 512);
        const double seconds = std::chrono::duration<double> (benchrt::Clock::now() - t0).count();
        state.SetIterationTime (seconds);

        if (first)
        {
            first = false;
            std::cout << "first instance of the process (" << editionName (edition) << "): " << seconds * 1000.0
                      << " ms CPU\n";
        }

        const auto t1 = benchrt::Clock::now();
        p.reset();
        benchmark::DoNotOptimize (t1);
    }
}

/** The block with every lane line and shaper curve moved a little: a state that shares no list
    text with the start-up one. */
juce::MemoryBlock withOtherLists (const juce::MemoryBlock& block)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    for (int i = 0; i < xml->getNumAttributes(); ++i)
    {
        const auto name = xml->getAttributeName (i);
        if (! (name.startsWith ("lane_") || (name.startsWith ("sc") && name.length() == 3)))
            continue;

        const auto values = ql::stateText::textToFloats (xml->getAttributeValue (i));
        xml->setAttribute (name, ql::stateText::floatsToText ([&values] (int j) { return values[(size_t) j] * 0.9f + 0.05f; },
                                                              (int) values.size()));
    }

    juce::MemoryBlock other;
    juce::AudioProcessor::copyXmlToBinary (*xml, other);
    return other;
}

/** CPU time of saving, and of restoring, the start-up state: restored into the instance that
    saved it (argument 1; its lists already hold those texts), and alternately with a state whose
    lists all differ (argument 2; each restore reads every list). */
void stateSaveRestore (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto kind = state.range (0);
    auto p = makePrepared (Edition::instrument, 48000.0, 512);
    juce::MemoryBlock block;
    p->getStateInformation (block);
    const auto other = withOtherLists (block);

    bool atOther = false;
    for (auto _ : state)
    {
        const auto& next = kind == 2 && ! atOther ? other : block;
        atOther = &next == &other;

        const auto t0 = benchrt::Clock::now();
        if (kind != 0)
        {
            p->setStateInformation (next.getData(), (int) next.getSize());
        }
        else
        {
            juce::MemoryBlock out;
            p->getStateInformation (out);
            benchmark::DoNotOptimize (out.getData());
        }
        state.SetIterationTime (std::chrono::duration<double> (benchrt::Clock::now() - t0).count());
    }

    state.counters["state_kB"] = (double) block.getSize() / 1024.0;
}

/** A host transport that plays from song start at a fixed tempo. */
class PlayingHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (126.0);
        info.setPpqPosition (beat);
        info.setIsPlaying (true);
        return info;
    }

    double beat = 0.0;
};

/** CPU time of the first block a playing instance renders after its state is restored (it takes
    up the restored lanes and patterns), next to the steady block after it. */
void blockAfterRestore (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    constexpr int block = 512;
    auto p = makePrepared (Edition::instrument, 48000.0, block);
    PlayingHead head;
    p->setPlayHead (&head);

    juce::MemoryBlock saved;
    p->getStateInformation (saved);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;

    const auto render = [&]
    {
        buffer.clear();
        const auto t0 = benchrt::Clock::now();
        p->processBlock (buffer, midi);
        head.beat += block * 126.0 / 60.0 / 48000.0;
        return std::chrono::duration<double> (benchrt::Clock::now() - t0).count();
    };

    for (int i = 0; i < 64; ++i)
        render();

    double steadySeconds = 0.0;
    for (auto _ : state)
    {
        p->setStateInformation (saved.getData(), (int) saved.getSize());
        state.SetIterationTime (render());
        steadySeconds += render();
    }

    state.counters["steady_block_ms"] = benchmark::Counter (steadySeconds * 1000.0, benchmark::Counter::kAvgIterations);
}
} // namespace

// Argument: edition (0 instrument, 1 effect). Registered first, so the process's first instance is timed here.
BENCHMARK (firstInstantiation)->Arg (0)->Arg (1)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (5)->Repetitions (3);
// Arguments: edition, sample rate.
BENCHMARK (instanceMemory)->Args ({ 0, 48000 })->Args ({ 1, 48000 })->Args ({ 0, 192000 })->Args ({ 1, 192000 })->Iterations (3);
// Argument: 0 save, 1 restore the same state, 2 restore states whose lists differ.
BENCHMARK (stateSaveRestore)->Arg (0)->Arg (1)->Arg (2)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (20)->Repetitions (3);
BENCHMARK (blockAfterRestore)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (20)->Repetitions (3);
