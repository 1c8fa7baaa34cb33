// Cost of single stages of the engine at 48 kHz, one second of stereo audio in 32-sample control
// chunks per iteration, each reported as its real-time factor and its CPU time per sample:
//   reverb/0        pre-delay and reverb with a busy send and a moving size (the reverb as it runs
//                   under a build)
//   reverb/1        the same reverb with a silent send after its tail has died away
//   reverbCore/0    the reverb itself (CombReverb) on a busy stereo input, parameters moving
//   reverbCore/1    the library's reverb (juce::Reverb) on the same input: the peer figure
//   outputLimiter   the output stage with only the look-ahead limiter on, driven into limiting
//   peerLimiter     a textbook look-ahead peak limiter (bench/PeerLimiter.h) at the same look-ahead
//                   and ceiling on the same input: the peer figure
//   outputComp      the output stage with only the compressor on, above its threshold
//   bandSplit       the three-band split with one reverb band off, no widening
//   sweepFilters    the low-pass and high-pass sweeps, engaged
//   globalLfo/0     the global LFO's per-chunk work at depth 0 (free running, Volume target)
//   globalLfo/1     the same at depth 0.5

#include "engine/Engine.h"
#if __has_include("engine/dsp/CombReverb.h") // absent from the engine before the speed work, timed there too
 #include "engine/dsp/CombReverb.h"
 #define VELLICOR_HAS_COMB_REVERB 1
#endif
#include "engine/effects/EffectRig.h"
#include "support/EngineTestAccess.h"

#include "bench/PeerLimiter.h"
#include "bench/RealTime.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr double rate = 48000.0;
constexpr int chunk = ql::controlChunkSize;
constexpr int chunksPerSecond = (int) (rate / chunk);

/** Runs `stage (chunkIndex, left, right)` over one second of chunks per iteration, timing the whole
    second at once (the chunks' input, made by `fill`, is copied in from a second made beforehand). */
template <typename Fill, typename Stage>
void runStage (benchmark::State& state, Fill&& fill, Stage&& stage)
{
    std::vector<float> inL ((size_t) (chunksPerSecond * chunk)), inR (inL.size());
    for (int c = 0; c < chunksPerSecond; ++c)
        fill (c, inL.data() + c * chunk, inR.data() + c * chunk);

    std::array<float, chunk> l {}, r {};
    double audioSeconds = 0.0, seconds = 0.0;
    long chunkIndex = 0;
    for (auto _ : state)
    {
        const auto t0 = benchrt::Clock::now();
        for (int c = 0; c < chunksPerSecond; ++c, ++chunkIndex)
        {
            std::copy_n (inL.data() + c * chunk, chunk, l.data());
            std::copy_n (inR.data() + c * chunk, chunk, r.data());
            stage (chunkIndex, l.data(), r.data());
            benchmark::DoNotOptimize (l.data());
        }
        const double iteration = std::chrono::duration<double> (benchrt::Clock::now() - t0).count();
        state.SetIterationTime (iteration);
        seconds += iteration;
        audioSeconds += 1.0;
    }
    benchrt::reportRealTime (state, audioSeconds);
    state.counters["ns_per_sample"] = 1.0e9 * seconds / (audioSeconds * rate);
}

void fillSine (long chunkIndex, float* l, float* r)
{
    for (int i = 0; i < chunk; ++i)
    {
        const double t = (double) (chunkIndex * chunk + i);
        l[i] = 0.4f * (float) std::sin (t * 0.031);
        r[i] = 0.4f * (float) std::sin (t * 0.047);
    }
}

void reverb (benchmark::State& state)
{
    const bool silent = state.range (0) != 0;
    ql::test::EffectRig rig (rate, 8);
    rig.s.revType = 1;
    rig.s.revPre = 20.0f;
    rig.refreshCall();
    juce::AudioBuffer<float> out (2, chunk);
    rig.ctx.out = &out;
    rig.ctx.numOutChannels = 2;

    const auto run = [&] (long c, float* l, float* r)
    {
        rig.ctx.beginChunk (0, chunk);
        rig.ctx.ctl.reverbAmount = silent ? 0.0f : 0.7f;
        rig.ctx.ctl.reverbSize = 0.5f + 0.3f * (float) std::sin ((double) c * 0.002);
        rig.chain.echoReverbStage.processReverb (rig.ctx, l, r);
    };
    if (silent)
    {
        // A burst, then long enough for the tail of the largest room to die away.
        std::array<float, chunk> l {}, r {};
        for (long c = 0; c < 60 * chunksPerSecond; ++c)
        {
            if (c < chunksPerSecond)
                fillSine (c, l.data(), r.data());
            else
                l.fill (0.0f), r.fill (0.0f);
            rig.ctx.ctl.reverbAmount = 0.7f;
            run (c, l.data(), r.data());
        }
    }
    runStage (state, silent ? [] (long, float* l, float* r) { std::fill (l, l + chunk, 0.0f); std::fill (r, r + chunk, 0.0f); }
                            : fillSine,
              run);
    state.SetLabel (silent ? "silent send, tail died away" : "busy send");
}

void outputStage (benchmark::State& state, bool limiter)
{
    ql::OutputStage stage;
    stage.prepare (rate, 512);
    ql::OutputStage::ChunkParams p;
    p.limOn = limiter;
    p.ceilingGain = std::pow (10.0f, -1.0f / 20.0f);
    p.compOn = ! limiter;
    p.compThresh = -24.0f;
    p.compSlope = 1.0f - 1.0f / 4.0f;
    float compMeter = 0.0f, limiterMeter = 1.0f;
    runStage (state,
              [] (long c, float* l, float* r)
              {
                  fillSine (c, l, r);
                  for (int i = 0; i < chunk; ++i)
                      l[i] *= 2.5f, r[i] *= 2.5f; // peaks at 1.0, above the -1 dB ceiling
              },
              [&] (long, float* l, float* r)
              {
                  p.chunkStart = 0;
                  stage.process (l, r, chunk, p, compMeter, limiterMeter);
              });
}

void outputLimiter (benchmark::State& state) { outputStage (state, true); }

void peerLimiter (benchmark::State& state)
{
    benchpeer::LookaheadLimiter limiter;
    limiter.prepare (rate, ql::lookaheadSamples (rate), std::pow (10.0f, -1.0f / 20.0f));
    runStage (state,
              [] (long c, float* l, float* r)
              {
                  fillSine (c, l, r);
                  for (int i = 0; i < chunk; ++i)
                      l[i] *= 2.5f, r[i] *= 2.5f;
              },
              [&] (long, float* l, float* r) { limiter.process (l, r, chunk); });
}

/** The reverb alone, ours or the library's, with the room size moving every chunk. */
template <typename Reverb>
void reverbAlone (benchmark::State& state, Reverb& reverb)
{
    juce::Reverb::Parameters p;
    p.wetLevel = 0.3f;
    p.dryLevel = 0.0f;
    runStage (state, fillSine,
              [&] (long c, float* l, float* r)
              {
                  p.roomSize = 0.5f + 0.3f * (float) std::sin ((double) c * 0.002);
                  reverb.setParameters (p);
                  reverb.processStereo (l, r, chunk);
              });
}

void reverbCore (benchmark::State& state)
{
#if VELLICOR_HAS_COMB_REVERB
    if (state.range (0) == 0)
    {
        ql::CombReverb reverb;
        reverb.prepare (rate);
        reverbAlone (state, reverb);
        state.SetLabel ("CombReverb");
        return;
    }
#endif
    {
        juce::Reverb reverb;
        reverb.setSampleRate (rate);
        reverbAlone (state, reverb);
        state.SetLabel ("juce::Reverb");
    }
}
void outputComp (benchmark::State& state) { outputStage (state, false); }

void bandSplit (benchmark::State& state)
{
    ql::BandWidth bands;
    bands.prepare (rate, 512);
    bands.setLowCrossover (150.0f);
    bands.setHighCrossover (2500.0f);
    ql::Settings s;
    s.widthType = 0;
    s.revBand = { true, true, false };
    std::array<float, chunk> eL {}, eR {}, rL {}, rR {};
    const ql::BandWidth::Sends sends { eL.data(), eR.data(), rL.data(), rR.data() };
    runStage (state, fillSine, [&] (long, float* l, float* r) { bands.process (l, r, chunk, s, true, 0.0f, 0.0f, sends); });
}

void sweepFilters (benchmark::State& state)
{
    ql::SweepFilters filters;
    filters.prepare (rate, 512);
    runStage (state, fillSine,
              [&] (long c, float* l, float* r)
              {
                  const float hp = 0.3f + 0.1f * (float) std::sin ((double) c * 0.01);
                  filters.process (l, r, chunk, hp, 0.4f, false);
              });
}

void globalLfo (benchmark::State& state)
{
    ql::Engine engine;
    engine.prepare (rate, 512);
    ql::Settings s;
    s.lfoDepth = state.range (0) != 0 ? 0.5f : 0.0f;
    s.lfoTarget = 0;
    s.lfoSync = false;
    s.lfoShape = 0;
    auto lanes = std::make_unique<ql::Lanes>();
    juce::AudioBuffer<float> out (2, chunk);
    ql::ChunkContext ctx;
    ctx.settings = &s;
    ctx.lanes = lanes.get();
    ctx.out = &out;
    ctx.numOutChannels = 2;
    ql::CallRequest request;
    request.sampleRate = rate;
    request.running = true;
    ctx.call = ql::computeCallValues (request, s);
    runStage (state, [] (long, float*, float*) {},
              [&] (long c, float*, float*)
              {
                  ctx.beginChunk (0, chunk);
                  ctx.ctl.buildFrac = (double) (c % 10000) / 10000.0;
                  ctx.ctl.buildAmount = 0.5f;
                  ql::EngineTestAccess::computeGlobalLfo (engine, ctx);
                  benchmark::DoNotOptimize (ctx.ctl.lfoValues.data());
              });
    state.SetLabel (state.range (0) != 0 ? "depth 0.5" : "depth 0");
}
} // namespace

BENCHMARK (reverb)->Arg (0)->Arg (1)->Apply ([] (auto* b) { benchrt::realTime (b, 20); });
BENCHMARK (reverbCore)->Arg (0)->Arg (1)->Apply ([] (auto* b) { benchrt::realTime (b, 20); });
BENCHMARK (outputLimiter)->Apply ([] (auto* b) { benchrt::realTime (b, 20); });
BENCHMARK (peerLimiter)->Apply ([] (auto* b) { benchrt::realTime (b, 20); });
BENCHMARK (outputComp)->Apply ([] (auto* b) { benchrt::realTime (b, 20); });
BENCHMARK (bandSplit)->Apply ([] (auto* b) { benchrt::realTime (b, 20); });
BENCHMARK (sweepFilters)->Apply ([] (auto* b) { benchrt::realTime (b, 20); });
BENCHMARK (globalLfo)->Arg (0)->Arg (1)->Apply ([] (auto* b) { benchrt::realTime (b, 20); });
