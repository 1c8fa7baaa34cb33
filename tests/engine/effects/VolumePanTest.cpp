/*
 * Checks the volume and pan helpers and the chain's volume and output stages: lane and start level
 * to gain, target gain, the first-chunk snap and 5 ms ramp, the pan law for mid and side, the
 * centre dead zone, LFO pan positions and mono output.
 */
#include "EffectRig.h"

#include "engine/fx/VolumePan.h"

#include <gtest/gtest.h>

using namespace ql;
using namespace ql::test;

TEST (Volume, LaneMapsToDecibels)
{
    struct Case { float lane, volStart, gain; };
    // Each case is lane, start level in dB and gain: lane 1 gives unity, lane 0 silence, and lane
    // 0.52 at -9 dB gives -4.5 dB.
    const Case cases[] = {
        { 1.0f, -9.0f, 1.0f }, { 1.0f, -30.0f, 1.0f }, { 0.52f, -9.0f, 0.595662f }, { 0.04f, -9.0f, 0.354813f },
        { 0.02f, -9.0f, 0.177407f }, { 0.0f, -9.0f, 0.0f }, { 0.04f, 0.0f, 1.0f }, { 0.01f, 0.0f, 0.25f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (volLaneGain (c.lane, c.volStart), c.gain, 1e-5f) << c.lane << " " << c.volStart;

    // 1.995262 is +6 dB; with lane 1 the target is that gain times the fourth argument, 0.5.
    EXPECT_NEAR (volumeTargetGain (1.0f, -9.0f, 6.0f, 0.5f, false), 0.5f * 1.995262f, 1e-5f);
    EXPECT_EQ (volumeTargetGain (1.0f, -9.0f, 0.0f, 1.0f, true), 0.0f);
    EXPECT_EQ (dbToGain (-100.0f), 0.0f);
}

TEST (Volume, SnapsOnTheFirstChunkThenRampsOverFiveMs)
{
    EffectRig rig;
    rig.s.out = -6.0f;
    std::vector<float> l (32, 1.0f), r (32, 1.0f);
    rig.run (l, &r, [] (EffectChain& ch, ChunkContext& cx) { ch.volume (cx); ch.outputStage (cx); });
    EXPECT_FLOAT_EQ (rig.chain.output.volumeGain.getCurrent(), dbToGain (-6.0f));
    EXPECT_FALSE (rig.chain.smoothersSnap);

    rig.s.out = 0.0f;
    std::vector<float> l2 (32, 1.0f), r2 (32, 1.0f);
    rig.run (l2, &r2, [] (EffectChain& ch, ChunkContext& cx) { ch.volume (cx); });
    // The first chunk snapped; the new level now ramps over 240 steps, 5 ms at 48 kHz.
    EXPECT_EQ (rig.chain.output.volumeGain.getStepsLeft(), 240);
}

TEST (Pan, LawValues)
{
    struct Case { float p; float lm, ls, rm, rs; };
    // L = a·m + b·s, R = c·m − d·s
    const Case cases[] = {
        { 0.5f, 0.541196f, 0.5f, 1.306563f, 0.5f },
        { 1.0f, 0.0f, 0.0f, 1.414214f, 0.0f },
        { -1.0f, 1.414214f, 0.0f, 0.0f, 0.0f },
        { -0.5f, 1.306563f, 0.5f, 0.541196f, 0.5f },
    };
    for (const auto& c : cases)
    {
        // m only
        float l = 1.0f, r = 1.0f;
        applyPan (l, r, c.p);
        EXPECT_NEAR (l, c.lm, 1e-5f) << c.p;
        EXPECT_NEAR (r, c.rm, 1e-5f) << c.p;
        // s only
        l = 1.0f;
        r = -1.0f;
        applyPan (l, r, c.p);
        EXPECT_NEAR (l, c.ls, 1e-5f) << c.p;
        EXPECT_NEAR (r, -c.rs, 1e-5f) << c.p;
    }

    float l = 0.3f, r = -0.7f;
    // 0.0005 lies in the dead zone around centre, so both samples stay exactly as they were.
    applyPan (l, r, 0.0005f);
    EXPECT_EQ (l, 0.3f);
    EXPECT_EQ (r, -0.7f);

    EXPECT_FLOAT_EQ (lfoPanPosition (0.5f, 1.0f, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ (lfoPanPosition (0.0f, 0.25f, 0.5f), -0.25f);
}

TEST (Pan, OneChannelOutputIsNeverPanned)
{
    EffectRig rig;
    std::vector<float> l (200, 0.5f);
    rig.run (l, nullptr, [] (EffectChain& ch, ChunkContext& cx) { ch.volume (cx); ch.outputStage (cx); }, 0.0,
             [] (ChunkContext& cx) { cx.ctl.panPos = 1.0f; });
    // With no right channel the pan of 1 is ignored and the sample keeps 0.5.
    EXPECT_FLOAT_EQ (l[150], 0.5f);
}
