/*
 * Times the lane and hit-generation routines on their own: every lane read through laneAt across
 * one second of control chunks, a ramp lane LFO at free and synced rate, the triplet-roll pattern,
 * and rate hits over a 32-bar build with the Hit Rate lane's LFO on. Settings are built once
 * outside the timed loop, and each hit vector reserves 8192 hits up front.
 */
#include "engine/HitPatterns.h"
#include "engine/LaneEval.h"
#include "engine/Lfo.h"

#include <benchmark/benchmark.h>

namespace
{

/** All fifteen lanes read once per 32-sample control chunk of one second at 48 kHz, lane LFOs on. */
void laneAtAllLanes (benchmark::State& state)
{
    ql::Settings settings;
    ql::Lanes lanes;
    for (int lane = 0; lane < ql::numLanes; ++lane)
    {
        lanes.on[(size_t) lane] = lanes.drawn[(size_t) lane] = true;
        for (int i = 0; i < ql::laneResolution; ++i)
            lanes.curves[(size_t) lane][(size_t) i] = (float) i / 1023.0f;
        auto& lfo = settings.laneLfos[(size_t) lane];
        lfo.on = true;
        lfo.ramp = (lane % 2) == 0;
        lfo.sync = (lane % 3) != 0;
        lfo.shape = lane % ql::numLfoShapes;
    }
    lanes.masterOn = true;
    settings.dryWet = 0.7f;

    // 48000 / 32 = 1500 chunks, one second at 48 kHz.
    constexpr int chunks = 48000 / 32;
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int c = 0; c < chunks; ++c)
        {
            // Runs from 0 up to 1499 / 1500, never reaching 1.
            const double pos = (double) c / chunks;
            for (int lane = 0; lane < ql::numLanes; ++lane)
                sum += ql::laneAt (settings, lanes, lane, pos, 0.5f, 128.0);
        }
        benchmark::DoNotOptimize (sum);
    }
    // Counts one item per lane read, 1500 × numLanes per iteration.
    state.SetItemsProcessed (state.iterations() * chunks * ql::numLanes);
}
BENCHMARK (laneAtAllLanes);

void laneLfoWaveRamp (benchmark::State& state)
{
    ql::LaneLfo lfo;
    lfo.on = true;
    lfo.ramp = true;
    lfo.curve = 0.4f;
    lfo.sync = state.range (0) != 0;
    double beats = 0.0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (ql::laneLfoWave (lfo, beats, 128.0, 32.0));
        // Steps 0.01 beat and wraps to 0 once past 32, so about 3200 calls sweep each cycle.
        beats = beats < 32.0 ? beats + 0.01 : 0.0;
    }
}
BENCHMARK (laneLfoWaveRamp)->Arg (0)->Arg (1);

void generateDensestPattern (benchmark::State& state)
{
    std::vector<ql::Hit> hits;
    hits.reserve (8192);
    for (auto _ : state)
    {
        ql::generatePattern (ql::Pattern::tripletRoll, 128.0, hits);
        benchmark::DoNotOptimize (hits.data());
    }
}
BENCHMARK (generateDensestPattern);

void generateRateHitsFull (benchmark::State& state)
{
    ql::Settings settings;
    ql::Lanes lanes;
    settings.bars = 32;
    settings.hitSync = false;
    settings.hitFrom = settings.hitTo = 1.0f;
    settings.laneLfos[ql::laneHitRate].on = true;
    std::vector<ql::Hit> hits;
    hits.reserve (8192);
    for (auto _ : state)
    {
        ql::generateRateHits (settings, lanes, 120.0, hits);
        benchmark::DoNotOptimize (hits.data());
    }
}
BENCHMARK (generateRateHitsFull);

} // namespace
