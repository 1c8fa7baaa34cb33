// Whole-engine cost: a 32-bar build at 48, 176.4 and 192 kHz in 512-sample blocks (8 bars a render), five slots
// in all three playback modes, every lane on with its LFO, MOD slots and the dynamics running, and
// the 96 voices kept busy by sixteenths of four-second samples; and a typical default build.
// Reports the real-time factor (audio time / render time) as a median over repetitions.

#include "engine/ChopPatterns.h"
#include "engine/Engine.h"
#include "engine/sounds/Builtins.h"

#include "bench/RealTime.h"
#include "bench/Tones.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

namespace
{
struct Rig
{
    ql::Engine engine;
    ql::Settings settings;
    ql::Lanes lanes;
    std::shared_ptr<const ql::ChopPattern> chops;

    Rig (int onlyMode, double rate)
    {
        engine.prepare (rate, 512);

        settings.pattern = 1; // "Straight 1/16"
        settings.bars = 32;
        settings.glitch = 0.8f;
        settings.lfoDepth = 0.6f;
        settings.scOn = true;
        settings.scMulti = true;
        settings.widthType = 3;
        settings.echoBand[0] = false;
        settings.swing = 0.2f;
        settings.gate = 0.0f; // no gate: every voice plays its whole sample

        for (int slot = 0; slot < ql::numSlots; ++slot)
        {
            auto& ss = settings.slots[(size_t) slot];
            ss.level = 0.5f;
            ss.mode = onlyMode >= 0 ? onlyMode : slot % 3;
            ss.pitch = (float) (slot * 3 - 6);
            ss.release = 0.05f;
            engine.setSample (slot, benchtone::makeTone (4.0, slot % 2 == 0 ? 48000.0 : 44100.0, 2, 110.0 * (slot + 1)));
        }

        for (int lane = 0; lane < ql::numLanes; ++lane)
        {
            lanes.on[(size_t) lane] = true;
            lanes.drawn[(size_t) lane] = lane != ql::laneHitRate;
            for (int i = 0; i < ql::laneResolution; ++i)
                lanes.curves[(size_t) lane][(size_t) i] = 0.5f + 0.45f * (float) std::sin (i * 0.01 * (lane + 1));

            auto& lfo = settings.laneLfos[(size_t) lane];
            lfo.on = true;
            lfo.depth = 0.3f;
            lfo.sync = lane % 2 == 0;
            lfo.shape = lane % 9;
        }
        lanes.masterOn = true;

        for (int m = 0; m < ql::numModSlots; ++m)
        {
            settings.mods[(size_t) m].on = true;
            settings.mods[(size_t) m].target = m * 2; // HP, Reverb, Width
        }

        auto cp = std::make_shared<ql::ChopPattern>();
        ql::generateChops (5, 4, 99u, *cp);
        engine.setChopPattern (cp);
    }
};

void renderBuild (benchmark::State& state)
{
    const double rate = (double) state.range (1), bpm = 120.0;
    constexpr int block = 512;
    const int total = (int) (8 * 4 * 60.0 / bpm * rate); // 8 bars of the 32-bar build a render

    Rig rig ((int) state.range (0), rate);
    juce::AudioBuffer<float> out (2, block);
    int busyBlocks = 0, blocks = 0, pos = 0;
    double audioSeconds = 0.0;

    for (auto _ : state)
    {
        benchrt::timeRender (state, total / rate, audioSeconds, [&]
        {
            for (int end = pos + total; pos < end; pos += block)
            {
                const double beat = pos * bpm / 60.0 / rate;
                rig.engine.process ({ &out, 0, block, beat, bpm, true, beat }, rig.settings, rig.lanes);
                busyBlocks += rig.engine.activeVoiceCount() == ql::Engine::numVoices ? 1 : 0;
                ++blocks;
            }
        });
        benchmark::DoNotOptimize (out.getReadPointer (0));
    }

    benchrt::reportRealTime (state, audioSeconds);
    state.counters["blocks_with_96_voices"] = (double) busyBlocks / std::max (blocks, 1);
    state.SetLabel ((state.range (0) < 0 ? "mixed modes" : "all slots in mode " + std::to_string (state.range (0)))
                    + " at " + std::to_string (state.range (1)) + " Hz");
}
} // namespace

// Arguments: the modes (-1 mixes Repitch, Warp and Formant over the slots; 0, 1 or 2 puts every slot
// in that mode) and the sample rate.
BENCHMARK (renderBuild)
    ->Args ({ -1, 48000 })->Args ({ 0, 48000 })->Args ({ 1, 48000 })->Args ({ 2, 48000 })
    ->Args ({ -1, 176400 })->Args ({ -1, 192000 })
    ->Apply ([] (auto* b) { benchrt::realTime (b, 1); });

namespace
{
// What a user typically runs: the default settings (pattern 0, 8 bars, one slot, default effects)
// with built-in sound 0 and a rising Dry/Wet line, rendered once through at 126 BPM.
void typicalBuild (benchmark::State& state)
{
    constexpr double rate = 48000.0, bpm = 126.0;
    constexpr int block = 512;

    ql::Engine engine;
    engine.prepare (rate, block);
    engine.setSample (0, ql::makeBuiltin (0, rate));
    const ql::Settings settings;
    ql::Lanes lanes;
    for (int i = 0; i < ql::laneResolution; ++i)
        lanes.curves[ql::laneBuild][(size_t) i] = (float) i / (float) (ql::laneResolution - 1);

    const int total = (int) (settings.bars * 4 * 60.0 / bpm * rate);
    juce::AudioBuffer<float> out (2, block);
    double audioSeconds = 0.0;

    for (auto _ : state)
    {
        benchrt::timeRender (state, total / rate, audioSeconds, [&]
        {
            for (int pos = 0; pos < total; pos += block)
            {
                const double beat = pos * bpm / 60.0 / rate;
                engine.process ({ &out, 0, std::min (block, total - pos), beat, bpm, true, beat }, settings, lanes);
            }
        });
        benchmark::DoNotOptimize (out.getReadPointer (0));
    }

    benchrt::reportRealTime (state, audioSeconds);
}
} // namespace

BENCHMARK (typicalBuild)->Apply ([] (auto* b) { benchrt::realTime (b, 1); });
