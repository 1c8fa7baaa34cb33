#include "engine/LaneEval.h"
#include "engine/Lfo.h"

#include <gtest/gtest.h>

namespace
{

TEST (ReadLane, InterpolatesBetweenPoints)
{
    ql::LaneLine line {};
    for (int i = 0; i < ql::laneResolution; ++i)
        line[(size_t) i] = (float) (i % 2); // 0, 1, 0, 1, ...
    line[1023] = 0.25f;

    EXPECT_EQ (ql::readLane (line, 0.0), 0.0f);
    EXPECT_NEAR (ql::readLane (line, 0.5 / 1023.0), 0.5f, 1e-6f);
    EXPECT_NEAR (ql::readLane (line, 1.25 / 1023.0), 0.75f, 1e-6f);
    EXPECT_EQ (ql::readLane (line, 1.0), 0.25f);
    EXPECT_EQ (ql::readLane (line, 7.0), 0.25f); // beyond the end: the last point
    EXPECT_EQ (ql::readLane (line, -1.0), 0.0f);
}

struct LaneAt : ::testing::Test
{
    ql::Settings settings;
    ql::Lanes lanes;

    LaneAt()
    {
        settings.bars = 1;
        for (int lane = 0; lane < ql::numLanes; ++lane)
        {
            lanes.curves[(size_t) lane].fill (0.8f);
            lanes.on[(size_t) lane] = true;
        }
    }

    float at (int lane, double pos = 0.3, float master = 1.0f) const
    {
        return ql::laneAt (settings, lanes, lane, pos, master, 120.0);
    }

    /** A synced one-cycle-a-beat lane LFO: 1 on every beat, 0 half way between. */
    void beatLfo (int lane, int shape, float depth)
    {
        auto& l = settings.laneLfos[(size_t) lane];
        l.on = true;
        l.sync = true;
        l.rate = 2.0f / 9.0f;
        l.shape = shape;
        l.depth = depth;
    }
};

constexpr double onBeat = 0.25;    // beat 1 of a one-bar build
constexpr double offBeat = 0.375;  // half a beat later

TEST_F (LaneAt, BuildAmount)
{
    lanes.on[ql::laneBuild] = false; // the Dry/Wet line has no switch of its own
    EXPECT_NEAR (ql::buildAmountAt (settings, lanes, 0.3, 120.0), 0.8f, 1e-6f);

    settings.macroMode = true;
    settings.build = 1.4f;
    EXPECT_EQ (ql::buildAmountAt (settings, lanes, 0.3, 120.0), 1.0f);
    settings.build = 0.6f;
    beatLfo (ql::laneBuild, ql::lfoSine, 0.5f);
    EXPECT_NEAR (ql::buildAmountAt (settings, lanes, onBeat, 120.0), 0.6f, 1e-6f);
    EXPECT_NEAR (ql::buildAmountAt (settings, lanes, offBeat, 120.0), 0.3f, 1e-6f);
}

TEST_F (LaneAt, DryWetLaneReturnsMaster)
{
    EXPECT_EQ (at (ql::laneBuild, 0.3, 0.37f), 0.37f);
    EXPECT_EQ (at (ql::laneBuild, 0.3, 1.7f), 1.7f);
    EXPECT_EQ (at (-1), 0.0f);
    EXPECT_EQ (at (15), 0.0f);
}

TEST_F (LaneAt, SwitchedOffLanesGiveTheirOffValue)
{
    settings.dryWet = 0.0f;
    lanes.masterOn = true;
    const float off[] = { 0.5f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.5f, 0.5f, 1.0f };

    for (int lane : { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 14 })
    {
        lanes.on[(size_t) lane] = false;
        beatLfo (lane, ql::lfoSawUp, 1.0f);
        EXPECT_EQ (at (lane, offBeat, 0.2f), lane == 14 ? 1.0f : off[lane - 1]) << lane;
    }
}

TEST_F (LaneAt, DryWetKnobAndMasterLinePullTowardNeutral)
{
    struct Case { float dryWet; bool masterOn; float master; float expected; };
    // Reverb lane (neutral 0) drawn at 0.8 and Pitch lane (neutral 0.5) drawn at 0.8.
    const Case cases[] = {
        { 1.0f, false, 0.1f, 0.8f },   { 0.9995f, false, 0.1f, 0.8f }, { 0.5f, false, 1.0f, 0.4f },
        { 0.0f, false, 1.0f, 0.0f },   { 1.0f, true, 0.25f, 0.2f },    { 0.5f, true, 0.5f, 0.2f },
        { -3.0f, false, 1.0f, 0.0f },  { 1.0f, true, 2.0f, 1.6f },     // master is not clamped
    };
    for (const auto& c : cases)
    {
        settings.dryWet = c.dryWet;
        lanes.masterOn = c.masterOn;
        EXPECT_NEAR (at (ql::laneReverb, 0.3, c.master), c.expected, 1e-6f);
        EXPECT_NEAR (at (ql::lanePitch, 0.3, c.master), 0.5f + (c.expected / 0.8f) * 0.3f, 1e-6f);
    }
}

TEST_F (LaneAt, BomberLaneIgnoresDryWetAndMaster)
{
    settings.dryWet = 0.0f;
    lanes.masterOn = true;
    EXPECT_EQ (at (ql::laneBomber, 0.3, 0.0f), 0.8f);
}

TEST_F (LaneAt, UndrawnRateAndChopLanesFollowKnobsAndMaster)
{
    settings.lfoFrom = 0.2f;
    settings.lfoTo = 0.6f;
    settings.hitFrom = 0.1f;
    settings.hitTo = 0.9f;
    settings.dryWet = 0.0f; // never applies to these lanes
    for (int lane : { 11, 12, 13 })
        lanes.drawn[(size_t) lane] = false;

    EXPECT_NEAR (at (ql::laneGlitch, 0.9, 0.35f), 0.35f, 1e-6f);
    EXPECT_EQ (at (ql::laneGlitch, 0.9, 1.5f), 1.0f);
    EXPECT_NEAR (at (ql::laneLfoRate, 0.9, 0.5f), 0.4f, 1e-6f);
    EXPECT_NEAR (at (ql::laneHitRate, 0.25, 0.5f), 0.3f, 1e-6f); // master line off: position
    lanes.masterOn = true;
    EXPECT_NEAR (at (ql::laneHitRate, 0.25, 0.5f), 0.5f, 1e-6f); // master line on: master
    EXPECT_NEAR (at (ql::laneGlitch, 0.9, 0.35f), 0.35f, 1e-6f);

    lanes.drawn[ql::laneHitRate] = true;
    lanes.on[ql::laneHitRate] = false; // the switch is not what counts here
    EXPECT_NEAR (at (ql::laneHitRate, 0.25, 0.1f), 0.8f, 1e-6f);
}

TEST_F (LaneAt, LaneLfos)
{
    // Multiplicative at depth 1: swings between the line and 0.
    beatLfo (ql::laneReverb, ql::lfoSine, 1.0f);
    EXPECT_NEAR (at (ql::laneReverb, onBeat), 0.8f, 1e-6f);
    EXPECT_NEAR (at (ql::laneReverb, offBeat), 0.0f, 1e-6f);

    // Depth exactly 0.001 does nothing.
    settings.laneLfos[ql::laneReverb].depth = 0.001f;
    EXPECT_EQ (at (ql::laneReverb, offBeat), 0.8f);

    // Additive on Pitch: 0.8 + (2w - 1) x depth / 2, clamped.
    beatLfo (ql::lanePitch, ql::lfoSine, 1.0f);
    EXPECT_NEAR (at (ql::lanePitch, onBeat), 1.0f, 1e-6f);
    EXPECT_NEAR (at (ql::lanePitch, offBeat), 0.3f, 1e-6f);

    // Width: the distance from the middle is scaled.
    beatLfo (ql::laneWidth, ql::lfoSine, 0.5f);
    EXPECT_NEAR (at (ql::laneWidth, offBeat), 0.65f, 1e-6f);

    // Undrawn lanes 11 and 13 are additive, 12 multiplicative.
    lanes.drawn[ql::laneLfoRate] = lanes.drawn[ql::laneGlitch] = lanes.drawn[ql::laneHitRate] = true;
    for (int lane : { 11, 12, 13 })
        beatLfo (lane, ql::lfoSine, 1.0f);
    EXPECT_NEAR (at (ql::laneLfoRate, offBeat), 0.3f, 1e-6f);
    EXPECT_NEAR (at (ql::laneHitRate, offBeat), 0.3f, 1e-6f);
    EXPECT_NEAR (at (ql::laneGlitch, offBeat), 0.0f, 1e-6f);
}

TEST_F (LaneAt, PositionBeyondTheEndStillAdvancesTheLfo)
{
    lanes.curves[ql::laneGate].fill (0.0f);
    lanes.curves[ql::laneGate][1023] = 1.0f;
    beatLfo (ql::laneGate, ql::lfoSawUp, 1.0f);
    // 1.0625 of a one-bar build is beat 4.25: the last point times a saw at 0.25.
    EXPECT_NEAR (at (ql::laneGate, 1.0625), 0.25f, 1e-6f);
    EXPECT_NEAR (at (ql::laneGate, 1.0), 0.0f, 1e-6f);
}

TEST_F (LaneAt, FreeLfoUsesTheTempo)
{
    auto& l = settings.laneLfos[ql::laneHp];
    l.on = true;
    l.sync = false;
    l.rate = 0.0f; // 0.05 Hz: at 120 bpm a quarter cycle takes 10 beats
    l.shape = ql::lfoSawUp;
    l.depth = 1.0f;
    settings.bars = 4;
    EXPECT_NEAR (ql::laneAt (settings, lanes, ql::laneHp, 10.0 / 16.0, 1.0f, 120.0), 0.8f * 0.25f, 1e-5f);
    EXPECT_NEAR (ql::laneAt (settings, lanes, ql::laneHp, 10.0 / 16.0, 1.0f, 60.0), 0.8f * 0.5f, 1e-5f);
}

} // namespace
