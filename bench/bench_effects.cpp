// Cost of the effect chain. Each benchmark reports its real-time factor (audio time / render time)
// as a median over repetitions with its spread, and its slowest 512-sample block as a share of
// that block's real-time budget at 48 kHz.
//   chainAllEffects      the effect chain alone, every stage busy (multiband shaper, band split,
//                        Dimension width, Tape echo, reverb, chop rows, tape stop, dynamics)
//   chainTypical         the effect chain alone with default settings and moving sends
//   engineFullBuild      the whole engine: 96 voices plus the same effects
//   effectEdition        the effect edition: no voices, a stereo input gated by the rate pattern,
//                        pitch-shifted by the pitch ride, through the same effects
//   shifterWorstCase     the input shifter alone at the highest reachable pitch ratio (×256),
//                        with and without the cap on lag searches

#include "engine/ChopPatterns.h"
#include "engine/Engine.h"
#include "engine/effects/EffectRig.h"

#include "bench/RealTime.h"
#include "bench/Tones.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;
constexpr double blockBudgetMs = 1000.0 * block / rate;

/** Times the blocks of one iteration one by one: their sum is the iteration's time, the slowest
    is reported against its real-time budget. */
struct Timing
{
    double iterationSeconds = 0.0, audioSeconds = 0.0, worstMs = 0.0;

    template <typename Fn>
    void time (int n, Fn&& fn)
    {
        const auto t0 = benchrt::Clock::now();
        fn();
        const double s = std::chrono::duration<double> (benchrt::Clock::now() - t0).count();
        iterationSeconds += s;
        worstMs = std::max (worstMs, 1000.0 * s);
        audioSeconds += n / rate;
    }

    void endIteration (benchmark::State& state)
    {
        state.SetIterationTime (iterationSeconds);
        iterationSeconds = 0.0;
    }

    void report (benchmark::State& state) const
    {
        benchrt::reportRealTime (state, audioSeconds);
        state.counters["worst_block_pct_of_budget"] = 100.0 * worstMs / blockBudgetMs;
    }
};

/** Every effect of the chain switched on. */
void allEffects (ql::Settings& s)
{
    s.bars = 8;
    s.dropGap = 0.5;
    s.tapeStop = 2.0;
    s.gapTail = true;
    s.endFill = 3;
    s.widthType = 3;
    s.echoType = 3;
    s.echoTime = 2;
    s.echoTone = 0.6f;
    s.echoHp = 300.0f;
    s.echoLp = 6000.0f;
    s.revType = 5;
    s.revPre = 40.0f;
    s.echoBand = { false, true, true };
    s.revBand = { true, true, false };
    s.widthBand = { false, true, true };
    s.scOn = true;
    s.scMulti = true;
    s.scFollow = true;
    s.compOn = true;
    s.limOn = true;
    s.ceiling = -1.0f;
    s.lfoTarget = 2;
    s.lfoDepth = 0.5f;
}

void busyControls (ql::ChunkContext& cx, int chunk)
{
    auto& c = cx.ctl;
    c.hpAmount = 0.3f + 0.2f * (float) ((chunk % 100) * 0.01);
    c.lpAmount = 0.4f;
    c.reverbAmount = 0.7f;
    c.echoAmount = 0.6f;
    c.echoFeedback = 0.5f;
    c.widthUp = 0.8f;
    c.chopAmount = 0.9f;
    c.panPos = 0.3f;
    c.volLane = 0.8f;
    c.lfoDepthAmount = 0.5f;
    c.buildAmount = 0.7f;
    for (int i = 0; i < 32; ++i)
        c.lfoValues[(size_t) i] = (float) ((chunk * 32 + i) % 4800) / 4800.0f;
}

void runChainBench (benchmark::State& state, bool everything)
{
    ql::test::EffectRig rig (rate, 8);
    if (everything)
        allEffects (rig.s);
    else
        rig.s = ql::Settings(); // the instrument edition's defaults: no split, single-band shaper off
    rig.refreshCall();
    auto chops = std::make_shared<ql::ChopPattern>();
    ql::generateChops (5, 4, 99u, *chops);
    rig.ctx.chopPattern = chops.get();

    const int total = (int) (8 * 4 * 60.0 / rig.bpm * rate);
    std::vector<float> l ((size_t) block), r ((size_t) block);
    Timing timing;
    int chunk = 0;

    for (auto _ : state)
    {
        for (int pos = 0; pos < total; pos += block)
        {
            for (int i = 0; i < block; ++i)
                l[(size_t) i] = r[(size_t) i] = 0.3f * (float) std::sin ((pos + i) * 0.05);
            timing.time (block, [&]
            {
                rig.runChain (l, &r, pos * rig.ctx.call.beatsPerSample, [&] (ql::ChunkContext& cx) { busyControls (cx, chunk++); });
            });
            benchmark::DoNotOptimize (l.data());
        }
        timing.endIteration (state);
    }
    timing.report (state);
}

void chainAllEffects (benchmark::State& state) { runChainBench (state, true); }
void chainTypical (benchmark::State& state) { runChainBench (state, false); }

/** Lanes that keep every effect moving: all lanes on and drawn around their middle. */
void busyLanes (ql::Lanes& lanes)
{
    for (int lane = 0; lane < ql::numLanes; ++lane)
    {
        lanes.on[(size_t) lane] = true;
        lanes.drawn[(size_t) lane] = lane != ql::laneHitRate;
        for (int i = 0; i < ql::laneResolution; ++i)
            lanes.curves[(size_t) lane][(size_t) i] = 0.5f + 0.4f * (float) std::sin (i * 0.01 * (lane + 1));
    }
    for (auto& band : lanes.shaper)
        for (int i = 0; i < ql::shaperResolution; ++i)
            band[(size_t) i] = 0.2f + 0.8f * (float) i / (float) ql::shaperResolution;
}

void renderEngine (benchmark::State& state, ql::Engine& engine, const ql::Settings& s, const ql::Lanes& lanes,
                   const juce::AudioBuffer<float>* input, const char* name)
{
    constexpr double bpm = 120.0;
    const int total = (int) (s.bars * 4 * 60.0 / bpm * rate);
    juce::AudioBuffer<float> out (2, block);
    Timing timing;
    int fullBlocks = 0, blocks = 0;

    for (auto _ : state)
    {
        for (int pos = 0; pos < total; pos += block)
        {
            const double beat = pos * bpm / 60.0 / rate;
            timing.time (block, [&] { engine.process ({ &out, 0, block, beat, bpm, true, beat, input }, s, lanes); });
            fullBlocks += engine.activeVoiceCount() == ql::Engine::numVoices ? 1 : 0;
            ++blocks;
            benchmark::DoNotOptimize (out.getReadPointer (0));
        }
        timing.endIteration (state);
    }
    timing.report (state);
    if (! s.noVoices)
        state.counters["blocks_with_96_voices_pct"] = 100.0 * fullBlocks / std::max (blocks, 1);
}

void engineFullBuild (benchmark::State& state)
{
    ql::Engine engine;
    engine.prepare (rate, block);
    ql::Settings s;
    allEffects (s);
    s.pattern = 1; // sixteenths keep the voices busy
    s.gate = 0.0f;
    s.glitch = 0.8f;
    for (int slot = 0; slot < ql::numSlots; ++slot)
    {
        s.slots[(size_t) slot].level = 0.5f;
        s.slots[(size_t) slot].mode = slot % 3;
        engine.setSample (slot, benchtone::makeTone (4.0, rate, 2, 110.0 * (slot + 1)));
    }
    auto chops = std::make_shared<ql::ChopPattern>();
    ql::generateChops (5, 4, 99u, *chops);
    engine.setChopPattern (chops);
    auto lanes = std::make_unique<ql::Lanes>();
    busyLanes (*lanes);
    renderEngine (state, engine, s, *lanes, nullptr, "full build, 96 voices + all effects");
}

void effectEdition (benchmark::State& state)
{
    ql::Engine engine;
    engine.prepare (rate, block);
    ql::Settings s;
    allEffects (s);
    s.pattern = 24;
    s.noVoices = true;
    s.rateGate = true;
    s.autoGain = false;
    s.midiOnly = false;
    s.input = 1.0f;
    s.inputGateMix = 1.0f;
    s.voiceGateMix = 0.0f;
    s.pitch = 24.0f;
    auto lanes = std::make_unique<ql::Lanes>();
    busyLanes (*lanes);

    const int total = (int) (s.bars * 4 * 60.0 / 120.0 * rate);
    juce::AudioBuffer<float> input (2, total);
    for (int i = 0; i < total; ++i)
    {
        input.setSample (0, i, 0.4f * (float) std::sin (i * 0.031));
        input.setSample (1, i, 0.4f * (float) std::sin (i * 0.047));
    }

    // The engine reads the input from the block's start offset, so feed it block by block.
    juce::AudioBuffer<float> blockInput (2, block);
    juce::AudioBuffer<float> out (2, block);
    Timing timing;
    for (auto _ : state)
    {
        for (int pos = 0; pos + block <= total; pos += block)
        {
            for (int ch = 0; ch < 2; ++ch)
                blockInput.copyFrom (ch, 0, input, ch, pos, block);
            const double beat = pos * 120.0 / 60.0 / rate;
            timing.time (block, [&] { engine.process ({ &out, 0, block, beat, 120.0, true, beat, &blockInput }, s, *lanes); });
            benchmark::DoNotOptimize (out.getReadPointer (0));
        }
        timing.endIteration (state);
    }
    timing.report (state);
}

void shifterWorstCase (benchmark::State& state)
{
    const bool capped = state.range (0) != 0;
    ql::test::EffectRig rig (rate, 8);
    rig.s.seqOn = true;
    rig.s.seqMode = 0;
    rig.s.seq.fill (36);
    rig.hits.push_back ({ 0.0, 32.0, 1.0f, 0.0, 0.0f, false });
    rig.refreshCall();
    if (! capped)
        rig.chain.input.setMinSearchSpacing (0);

    const int total = (int) (4 * rate);
    std::vector<float> in ((size_t) total);
    for (int i = 0; i < total; ++i)
        in[(size_t) i] = 0.4f * (float) std::sin (i * 0.031);
    std::vector<float> l ((size_t) block), r ((size_t) block), slice ((size_t) block);
    Timing timing;
    for (auto _ : state)
    {
        for (int pos = 0; pos + block <= total; pos += block)
        {
            std::copy (in.begin() + pos, in.begin() + pos + block, slice.begin());
            rig.setInput (slice, slice);
            std::fill (l.begin(), l.end(), 0.0f);
            std::fill (r.begin(), r.end(), 0.0f);
            timing.time (block, [&]
            {
                rig.run (l, &r, ql::test::EffectRig::stage (&ql::EffectChain::inputPath), pos * rig.ctx.call.beatsPerSample,
                         [] (ql::ChunkContext& cx)
                         {
                             cx.ctl.pitchSemis = 48.0f; // ×16, times the chop pitch ×2 and the sequencer's +36 (×8)
                             cx.ctl.chopRate = 2.0f;
                         });
            });
            benchmark::DoNotOptimize (l.data());
        }
        timing.endIteration (state);
    }
    timing.report (state);
    state.counters["lag_searches"] = rig.chain.input.searchesDone;
    state.SetLabel (capped ? "searches capped" : "uncapped");
}
} // namespace

BENCHMARK (chainAllEffects)->Apply ([] (auto* b) { benchrt::realTime (b, 1); });
BENCHMARK (chainTypical)->Apply ([] (auto* b) { benchrt::realTime (b, 1); });
BENCHMARK (engineFullBuild)->Apply ([] (auto* b) { benchrt::realTime (b, 1, 7); });
BENCHMARK (effectEdition)->Apply ([] (auto* b) { benchrt::realTime (b, 1); });
BENCHMARK (shifterWorstCase)->Arg (0)->Arg (1)->Apply ([] (auto* b) { benchrt::realTime (b, 1, 7); });
