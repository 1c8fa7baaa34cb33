// The global LFO's output for display: rate rounding, free and synced phase, lines read inside
// the build while the phase runs on, depth from the parameter and the LFO Depth lane, and the
// build amount feeding the rate.

#include "engine/LaneEval.h"
#include "engine/Lfo.h"
#include "ui/LfoAmount.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr float tolerance = 1.0e-4f;

/** A global LFO whose output is its phase (Saw Up at full depth) at one rate over the build;
    the LFO Depth lane is switched off, so it reads its off value 1. */
struct Rig
{
    ql::Settings s;
    ql::Lanes lanes;

    Rig (float rate, bool sync)
    {
        s.bars = 8;
        s.lfoShape = ql::lfoSawUp;
        s.lfoSync = sync;
        s.lfoDepth = 1.0f;
        s.lfoFrom = s.lfoTo = rate;
        s.macroMode = false;
        for (auto& v : lanes.curves[ql::laneBuild])
            v = 1.0f;
    }

    void drawRateLane (float from, float to)
    {
        lanes.drawn[ql::laneLfoRate] = true;
        auto& line = lanes.curves[ql::laneLfoRate];
        for (size_t i = 0; i < line.size(); ++i)
            line[i] = from + (to - from) * (float) i / (float) (line.size() - 1);
    }

    float at (double beat, double bpm = 120.0) const { return ui::lfoAmountAt (s, lanes, beat, bpm); }
};

TEST (LfoAmount, SyncedRateRoundsTheDivisionIndexHalfToEven)
{
    struct Case { float rate; double cyclesPerBeat; };
    // 9r: 4.5 -> 4, 4.95 -> 5, 5.4 -> 5, 5.58 -> 6 (3, 4, 4 and 6 cycles per beat).
    for (const auto c : { Case { 0.5f, 3.0 }, Case { 0.55f, 4.0 }, Case { 0.6f, 4.0 }, Case { 0.62f, 6.0 },
                          Case { 0.0f, 0.25 }, Case { 1.0f, 16.0 } })
    {
        SCOPED_TRACE (c.rate);
        const Rig rig (c.rate, true);
        const double beat = 0.1;
        const double phase = beat * c.cyclesPerBeat;
        EXPECT_NEAR (rig.at (beat), phase - std::floor (phase), tolerance);
    }
}

TEST (LfoAmount, FreeRateRunsInSecondsAtTheTempo)
{
    struct Case { float rate; double beat, bpm, phase; };
    for (const auto c : { Case { 0.0f, 2.0, 120.0, 0.02 },      // one second at 0.02 Hz
                          Case { 0.0f, 2.0, 0.0, 0.02 * 120.0 }, // 0 BPM counts as 1: two minutes
                          Case { 0.2f, 1.0, 60.0, 0.2 },          // 0.02 x 100000^0.2 = 0.2 Hz
                          Case { 0.6f, 0.5, 60.0, 10.0 } })       // 20 Hz for half a second
    {
        SCOPED_TRACE (testing::Message() << c.rate << " at " << c.bpm << " BPM");
        const Rig rig (c.rate, false);
        EXPECT_NEAR (rig.at (c.beat, c.bpm), c.phase - std::floor (c.phase), 1.0e-3);
    }
}

TEST (LfoAmount, LinesAreReadInsideTheBuildWhileThePhaseRunsOn)
{
    Rig rig (0.0f, true);
    rig.drawRateLane (0.0f, 1.0f); // "1 bar" at the start, "1/64" at the end
    const double total = 32.0;

    EXPECT_NEAR (rig.at (total + 0.1), std::fmod ((total + 0.1) * 16.0, 1.0), tolerance);
    EXPECT_NEAR (rig.at (-0.5), 0.875, tolerance); // phase -0.125 at a quarter cycle per beat
    EXPECT_NEAR (rig.at (1.0), 0.25, tolerance);

    // A lane LFO on the rate stops where the lines stop.
    rig.s.laneLfos[ql::laneLfoRate] = { true, false, ql::lfoSine, 0.5f, 0.8f };
    EXPECT_EQ (ui::lfoPointAt (rig.s, rig.lanes, total + 1.3, 120.0).rate, ui::lfoPointAt (rig.s, rig.lanes, total, 120.0).rate);
    EXPECT_EQ (ui::lfoPointAt (rig.s, rig.lanes, -7.0, 120.0).rate, ui::lfoPointAt (rig.s, rig.lanes, 0.0, 120.0).rate);
}

TEST (LfoAmount, NoDepthGivesSilenceAtEveryBeat)
{
    Rig noParameter (0.3f, false);
    noParameter.s.lfoDepth = 0.0f;

    Rig noLane (0.3f, false);
    noLane.lanes.on[ql::laneLfoDepth] = true; // its line is all zeros

    for (double beat = 0.0; beat < 32.0; beat += 0.37)
    {
        EXPECT_EQ (noParameter.at (beat), 0.0f);
        EXPECT_EQ (noLane.at (beat), 0.0f);
    }
}

TEST (LfoAmount, DepthIsTheParameterTimesTheDepthLane)
{
    Rig rig (0.0f, true);
    rig.s.lfoShape = ql::lfoSine; // 1 at phase 0
    rig.s.lfoDepth = 0.8f;
    rig.lanes.on[ql::laneLfoDepth] = true;
    for (auto& v : rig.lanes.curves[ql::laneLfoDepth])
        v = 0.5f;

    EXPECT_NEAR (rig.at (0.0), 0.4f, tolerance);
    EXPECT_NEAR (ui::lfoPointAt (rig.s, rig.lanes, 0.0, 120.0).depth, 0.4f, tolerance);
}

TEST (LfoAmount, LaneLfoDepthCountsOnlyAboveOneThousandth)
{
    Rig plain (0.5f, true);
    Rig tiny = plain;
    auto& rateLfo = tiny.s.laneLfos[ql::laneLfoRate];
    rateLfo.on = true;
    rateLfo.depth = 0.001f;
    auto& buildLfo = tiny.s.laneLfos[ql::laneBuild];
    buildLfo.on = true;
    buildLfo.depth = 0.001f;

    for (const double beat : { 0.1, 3.3, 17.9 })
        EXPECT_EQ (tiny.at (beat), plain.at (beat));
}

TEST (LfoAmount, RateLaneLfoAddsAroundTheRate)
{
    Rig rig (4.0f / 9.0f, true);
    auto& rateLfo = rig.s.laneLfos[ql::laneLfoRate];
    rateLfo.on = true;
    rateLfo.depth = 1.0f;
    rateLfo.shape = ql::lfoSawUp;
    rateLfo.rate = 0.0f; // one cycle a bar

    // A quarter through the LFO's bar its wave is 0.25: r = 4/9 + (0.5 - 1) / 2.
    EXPECT_NEAR (ui::lfoPointAt (rig.s, rig.lanes, 1.0, 120.0).rate, 4.0f / 9.0f - 0.25f, tolerance);
    rateLfo.shape = ql::lfoSawDown; // near the bar's end: 0.1 + (2 x 0.025 - 1) / 2 < 0, clamped
    rig.s.lfoFrom = rig.s.lfoTo = 0.1f;
    EXPECT_EQ (ui::lfoPointAt (rig.s, rig.lanes, 3.9, 120.0).rate, 0.0f);
    rateLfo.shape = ql::lfoSawUp;
    rig.s.lfoFrom = rig.s.lfoTo = 4.0f / 9.0f;
    // Three quarters through: r = 4/9 + 0.25 = 0.694, division 6 (6 cycles per beat).
    const float w = ql::laneLfoWave (rateLfo, 3.0, 120.0, 32.0);
    EXPECT_NEAR (ui::lfoPointAt (rig.s, rig.lanes, 3.0, 120.0).rate, 4.0f / 9.0f + (2.0f * w - 1.0f) / 2.0f, tolerance);
    EXPECT_NEAR (rig.at (3.0 + 1.0 / 24.0), 0.25, tolerance);
}

TEST (LfoAmount, HostBuildAmountDrivesTheRateAndTheDepthLane)
{
    Rig rig (0.0f, true);
    rig.s.lfoFrom = 0.0f;
    rig.s.lfoTo = 1.0f;
    rig.s.macroMode = true;
    rig.s.build = 0.0f;
    rig.lanes.masterOn = true; // the Depth lane is scaled toward its neutral value by the master
    rig.lanes.on[ql::laneLfoDepth] = true;
    for (auto& v : rig.lanes.curves[ql::laneLfoDepth])
        v = 1.0f;

    const auto p = ui::lfoPointAt (rig.s, rig.lanes, 5.0, 120.0);
    EXPECT_EQ (p.master, 0.0f);
    EXPECT_EQ (p.rate, 0.0f); // the start rate
    EXPECT_EQ (p.depth, ql::laneAt (rig.s, rig.lanes, ql::laneLfoDepth, 5.0 / 32.0, 0.0f, 120.0));

    rig.s.build = 1.0f;
    EXPECT_EQ (ui::lfoPointAt (rig.s, rig.lanes, 5.0, 120.0).rate, 1.0f); // the end rate

    // The Dry/Wet line's LFO scales the amount: a Saw Up at full depth a quarter into its bar.
    auto& buildLfo = rig.s.laneLfos[ql::laneBuild];
    buildLfo = { true, true, ql::lfoSawUp, 0.0f, 1.0f };
    EXPECT_NEAR (ui::lfoPointAt (rig.s, rig.lanes, 1.0, 120.0).master, ql::laneLfoWave (buildLfo, 1.0, 120.0, 32.0), tolerance);
    EXPECT_NEAR (ui::lfoPointAt (rig.s, rig.lanes, 1.0, 120.0).master,
                 ql::buildAmountAt (rig.s, rig.lanes, 1.0 / 32.0, 120.0), 0.0f);
}

TEST (LfoAmount, HostileNumbersGiveAFiniteAmountInRange)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();

    for (const bool sync : { true, false })
    {
        Rig rig (0.7f, sync);
        rig.s.lfoShape = ql::lfoRandom;
        for (const double beat : { nan, inf, -inf, 1.0e300, -1.0e300, 0.0 })
            for (const double bpm : { nan, inf, -inf, 0.0, -120.0, 1.0e300, 120.0 })
            {
                const float v = rig.at (beat, bpm);
                EXPECT_TRUE (std::isfinite (v) && v >= 0.0f && v <= 1.0f) << beat << " " << bpm << " gives " << v;
            }

        rig.s.lfoDepth = std::numeric_limits<float>::quiet_NaN();
        rig.s.lfoFrom = rig.s.lfoTo = std::numeric_limits<float>::infinity();
        EXPECT_EQ (rig.at (1.0), 0.0f);
    }
}
} // namespace
