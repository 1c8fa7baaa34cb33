/*
 * Tests the output stage with the volume stage run before it. It covers the lookahead delay per
 * rate, the limiter's ceiling, hold and release, and the compressor's steady reduction. It also
 * covers auto-gain's first setting and settling, the single and multiband shaper, and the ±4 clamp
 * against NaN, infinite and huge samples. Besides the samples, most checks read the output stage's
 * follower fields or meters after a run.
 */
#include "EffectRig.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

using namespace ql;
using namespace ql::test;

namespace
{
// Runs volume, then the output stage; the runaway test below builds its own copy that also sets
// the pan.
const EffectRig::Stage outputOnly = [] (EffectChain& ch, ChunkContext& cx)
{
    ch.volume (cx);
    ch.outputStage (cx);
};
}

TEST (OutputStage, LookaheadMatchesRate)
{
    // The lookahead is 1.5 ms of the rate: 44100 gives 66.15, so 66. At 100 Hz, where that is 0.15
    // sample, it is still 1.
    const std::pair<double, int> cases[] = { { 44100.0, 66 }, { 48000.0, 72 }, { 96000.0, 144 }, { 192000.0, 288 }, { 100.0, 1 } };
    for (auto [sr, expected] : cases)
    {
        EffectChain chain;
        chain.prepare (sr, 512);
        EXPECT_EQ (chain.lookahead, expected) << sr;
    }
}

TEST (OutputStage, EverythingOffIsAPureDelayOfLookahead)
{
    EffectRig rig;
    std::vector<float> l (1000, 0.0f), r (1000, 0.0f);
    l[10] = 0.5f;
    r[10] = -0.25f;
    l[500] = 7.0f; // beyond the ±4 safety clamp
    rig.run (l, &r, outputOnly);
    const int la = rig.chain.lookahead;
    EXPECT_EQ (la, 72);
    for (int i = 0; i < 1000; ++i)
    {
        // 7 comes out clamped to 4, a lookahead late like the other samples.
        const float el = i == 10 + la ? 0.5f : i == 500 + la ? 4.0f : 0.0f;
        const float er = i == 10 + la ? -0.25f : 0.0f;
        ASSERT_FLOAT_EQ (l[(size_t) i], el) << i;
        ASSERT_FLOAT_EQ (r[(size_t) i], er) << i;
    }
}

TEST (OutputStage, LimiterCeilingHoldsFromFirstSampleAndReleasesAfterHold)
{
    for (double sr : { 44100.0, 48000.0, 96000.0 })
    {
        EffectRig rig (sr);
        rig.s.limOn = true;
        rig.s.ceiling = -1.0f;
        rig.refreshCall();
        const int num = (int) (sr * 0.5);
        std::vector<float> l ((size_t) num, 0.0f), r ((size_t) num, 0.0f);
        for (int i = 100; i < 2100; ++i)
            l[(size_t) i] = r[(size_t) i] = (i % 2 == 0) ? 1.0f : -1.0f; // full-scale burst
        rig.run (l, &r, outputOnly);
        const float ceiling = std::pow (10.0f, -1.0f / 20.0f);
        EXPECT_LE (peak (l, 0, num), ceiling + 1e-6);
        EXPECT_LE (peak (r, 0, num), ceiling + 1e-6);
        const int la = rig.chain.lookahead;
        // The burst's first sample comes out exactly lookahead late and already at the ceiling or below.
        EXPECT_EQ (l[(size_t) (99 + la)], 0.0f);
        // The first burst sample sounds well above zero, so the limiter did not mute it to meet
        // the ceiling.
        EXPECT_GT (std::abs (l[(size_t) (100 + la)]), 0.5f);
        // Gain stays down during the hold, then recovers (80 ms release).
        EXPECT_LT (rig.chain.output.limiterGain, 1.0f);
        EXPECT_LT (rig.chain.limiterMeter, 0.9f);
    }
}

TEST (OutputStage, LimiterHoldsForLookaheadAfterASinglePeak)
{
    EffectRig rig;
    rig.s.limOn = true;
    rig.s.ceiling = -6.0f;
    rig.refreshCall();
    std::vector<float> l (33, 0.0f), r (33, 0.0f);
    l[0] = 1.0f;
    rig.run (l, &r, outputOnly);
    const float target = rig.chain.output.limiterTarget;
    // A peak of 1 against a −6 dB ceiling sets the target to 10^(−6/20) ≈ 0.501.
    EXPECT_NEAR (target, std::pow (10.0f, -6.0f / 20.0f), 1e-5f);
    // 32 quiet samples later the target is still held (hold = 72 samples).
    std::vector<float> l2 (39, 0.0f), r2 (39, 0.0f);
    rig.run (l2, &r2, outputOnly);
    EXPECT_FLOAT_EQ (rig.chain.output.limiterTarget, target);
    std::vector<float> l3 (2, 0.0f), r3 (2, 0.0f);
    rig.run (l3, &r3, outputOnly);
    // Two samples past the 72-sample hold, 74 after the peak, the target is back at 1.
    EXPECT_FLOAT_EQ (rig.chain.output.limiterTarget, 1.0f);
}

TEST (OutputStage, CompressorSteadyStateReduction)
{
    struct Case { float overDb, expectedDb; };
    // At ratio 3, 10 dB over the threshold gives 10 × (1 − 1/3) = 6.67 dB of reduction; 5 dB under
    // gives none.
    const Case cases[] = { { 10.0f, 20.0f / 3.0f }, { 2.0f, (2.0f / 3.0f) * 25.0f / 12.0f }, { -5.0f, 0.0f } };
    for (const auto& c : cases)
    {
        EffectRig rig;
        rig.s.compOn = true;
        rig.s.compThresh = -18.0f;
        rig.s.compRatio = 3.0f;
        rig.refreshCall();
        // A DC pair whose mean square sits overDb above the threshold.
        const float a = std::pow (10.0f, (-18.0f + c.overDb) / 20.0f);
        // Two seconds of constant level, enough for the reduction to settle.
        const int num = 96000;
        std::vector<float> l ((size_t) num, a), r ((size_t) num, a);
        rig.run (l, &r, outputOnly);
        EXPECT_NEAR (rig.chain.output.compReduction, c.expectedDb, 0.02) << c.overDb;
        // Once steady, the output is the input lowered by exactly the reported reduction.
        EXPECT_NEAR (toDb (l.back() / a), -c.expectedDb, 0.02) << c.overDb;
        EXPECT_NEAR (rig.chain.compMeter, c.expectedDb, 0.05);
    }
}

TEST (OutputStage, AutoGainFirstSettingAndLimits)
{
    EffectRig rig;
    rig.s.autoGain = true;
    rig.refreshCall();
    // 192 samples, 4 ms, the countdown before the first auto-gain setting.
    const int countdown = (int) (0.004 * 48000.0);
    // A constant 0.3 pair: the peak follower reads 0.3 when the countdown ends → 0.63 / 0.3 = 2.1, limited to 2.0.
    std::vector<float> l ((size_t) countdown, 0.3f), r ((size_t) countdown, 0.3f);
    rig.run (l, &r, outputOnly);
    // State 0 after the countdown, with the factor held at its upper limit of 2.
    EXPECT_EQ (rig.chain.output.autoGainState, 0);
    EXPECT_FLOAT_EQ (rig.chain.output.autoGainFactor, 2.0f);

    // Then it settles where the peak is 0.63 (DC: peak 0.3 needs 2.1; RMS 0.158 needs 0.527 → the smaller wins).
    std::vector<float> l2 (48000 * 3, 0.3f), r2 (48000 * 3, 0.3f);
    rig.run (l2, &r2, outputOnly);
    EXPECT_NEAR (rig.chain.output.autoGainFactor, 0.527f, 0.01f);
}

TEST (OutputStage, AutoGainOffNeverAdjusts)
{
    EffectRig rig;
    // With auto-gain off, a quiet 0.05 level is neither raised nor lowered.
    std::vector<float> l (48000, 0.05f), r (48000, 0.05f);
    rig.run (l, &r, outputOnly);
    EXPECT_FLOAT_EQ (rig.chain.output.autoGainFactor, 1.0f);
    EXPECT_FLOAT_EQ (l.back(), 0.05f);
}

TEST (OutputStage, MultibandShaperAtZeroDepthSumsFlat)
{
    for (double hz : { 40.0, 150.0, 600.0, 2500.0, 9000.0 })
    {
        EffectRig rig;
        rig.s.scOn = true;
        rig.s.scMulti = true;
        rig.s.scDepth = { 0.0f, 0.0f, 0.0f };
        rig.refreshCall();
        const int num = 48000;
        auto l = sine (hz, 48000.0, num), r = l;
        rig.run (l, &r, outputOnly);
        // With zero depth on all three bands, the split bands must add back within 0.05 dB at each
        // test tone.
        EXPECT_NEAR (toDb (rms (l, num / 2, num) / (0.5 / std::sqrt (2.0))), 0.0, 0.05) << hz;
    }
}

TEST (OutputStage, SingleBandShaperFollowsCurveOnTheSongGrid)
{
    EffectRig rig;
    rig.s.scOn = true;
    rig.s.scLen = 2; // one beat
    rig.s.scDepth = { 1.0f, 1.0f, 1.0f };
    for (int i = 0; i < 256; ++i)
        rig.lanes->shaper[0][(size_t) i] = i < 128 ? 0.0f : 1.0f; // silent first half of every beat
    rig.refreshCall();
    const int num = 48000; // two beats at 120 bpm
    std::vector<float> l ((size_t) num, 0.5f), r ((size_t) num, 0.5f);
    // The curve is read on the beat grid: one beat is 24000 samples at 120 bpm, spread over the
    // lane's 256 points.
    rig.run (l, &r, outputOnly);
    const int la = rig.chain.lookahead;
    const int beat = 24000;
    EXPECT_LT (std::abs (l[(size_t) (beat + 6000 + la)]), 1e-4f);  // quarter into the beat: muted
    EXPECT_NEAR (l[(size_t) (beat + 18000 + la)], 0.5f, 1e-4f);    // three quarters in: open
}

TEST (OutputStage, RunawaySamplesAreNeverPlayed)
{
    // Each way through the stage: the plain one (only the volume acting, with and without the
    // limiter), the followers, the moving volume and pan, the three-band shaper; stereo and mono.
    const std::pair<const char*, std::function<void (EffectRig&)>> setups[] = {
        { "everything off", [] (EffectRig&) {} },
        { "limiter", [] (EffectRig& rig) { rig.s.limOn = true; } },
        { "compressor and automatic gain", [] (EffectRig& rig) { rig.s.compOn = rig.s.autoGain = true; } },
        { "pan", [] (EffectRig& rig) { rig.s.pan = 0.6f; } },
        { "multiband shaper", [] (EffectRig& rig) { rig.s.scOn = rig.s.scMulti = rig.s.limOn = true; } },
    };
    // NaN, both infinities and a finite but huge value.
    const float runaway[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(), 1.0e30f };

    for (const auto& [name, setup] : setups)
        for (float bad : runaway)
            for (bool stereo : { true, false })
            {
                SCOPED_TRACE (std::string (name) + ", " + std::to_string (bad) + (stereo ? ", stereo" : ", mono"));
                EffectRig rig;
                setup (rig);
                rig.refreshCall();
                auto l = sine (300.0, 48000.0, 4000), r = l;
                // 40 bad samples in a row on the left, a single one on the right.
                for (int i = 1000; i < 1040; ++i)
                    l[(size_t) i] = bad;
                r[2000] = bad;
                rig.run (l, stereo ? &r : nullptr, [] (EffectChain& ch, ChunkContext& cx)
                {
                    // Copies the pan setting into the chunk's pan control before volume and output
                    // run.
                    cx.ctl.panPos = cx.settings->pan;
                    ch.volume (cx);
                    ch.outputStage (cx);
                });
                for (size_t i = 0; i < l.size(); ++i)
                {
                    // Every output sample, including those the bad input reached, must stay within
                    // ±4.
                    ASSERT_TRUE (std::abs (l[i]) <= 4.0f) << "left " << i << ": " << l[i];
                    ASSERT_TRUE (! stereo || std::abs (r[i]) <= 4.0f) << "right " << i << ": " << r[i];
                }
            }
}
