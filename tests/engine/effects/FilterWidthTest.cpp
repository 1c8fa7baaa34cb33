/*
 * Tests the sweep filters, the band split and the width stage of EffectChain. Some tests run a
 * single stage through EffectRig, some call SweepFilters' static mappings, and some drive a
 * BandWidth of their own. Tone levels are read as RMS over the settled second half of a run and
 * turned into dB against a sine of peak 0.5. Filter attenuation is compared with the Butterworth
 * magnitude formula at the mapped cutoffs.
 */
#include "EffectRig.h"

#include "engine/fx/SweepFilters.h"

#include <gtest/gtest.h>

using namespace ql;
using namespace ql::test;

namespace
{
/** Level change in dB of a tone through the sweep filters at the given amounts, measured after settling. */
double sweepGainDb (double hz, float hpAmount, float lpAmount, double sr = 48000.0)
{
    EffectRig rig (sr);
    const int num = (int) sr;
    // One second of tone goes on both channels; reading only the second half leaves the filters'
    // settling out of the measurement.
    auto l = sine (hz, sr, num), r = l;
    rig.run (l, &r, EffectRig::stage (&EffectChain::filters), 0.0, [&] (ChunkContext& cx)
    {
        cx.ctl.hpAmount = hpAmount;
        cx.ctl.lpAmount = lpAmount;
    });
    // 0.5 / √2 is the RMS of a sine of peak 0.5, so 0 dB means the tone passed at the level it
    // entered.
    return toDb (rms (l, num / 2, num) / (0.5 / std::sqrt (2.0)));
}
} // namespace

TEST (SweepFilters, CutoffMapping)
{
    struct Case { float amount; double sr; float lp, hp; };
    // Midpoints are geometric means of their neighbours, with 0.85 as the knee between the two
    // sweeps. At 0.425 the low-pass is √(20000 × 400) = 2828.43 Hz and the high-pass √(20 × 8000)
    // = 400 Hz. At 0.925 they are √(400 × 20) = 89.44 and √(8000 × 20000) = 12649.1. At 44.1 kHz
    // the top end is 19845 Hz, 0.45 × the rate, instead of 20000.
    const Case cases[] = {
        { 0.0f, 48000.0, 20000.0f, 20.0f },
        { 0.425f, 48000.0, 2828.43f, 400.0f },
        { 0.85f, 48000.0, 400.0f, 8000.0f },
        { 0.925f, 48000.0, 89.4427f, 12649.1f },
        { 1.0f, 48000.0, 20.0f, 20000.0f },
        { 1.0f, 44100.0, 20.0f, 19845.0f },
        { 0.0f, 44100.0, 19845.0f, 20.0f },
    };
    for (const auto& c : cases)
    {
        // The tolerance is relative: 1e-4 of the expected cutoff.
        EXPECT_NEAR (SweepFilters::lowPassCutoff (c.amount, c.sr), c.lp, c.lp * 1e-4f) << c.amount;
        EXPECT_NEAR (SweepFilters::highPassCutoff (c.amount, c.sr), c.hp, c.hp * 1e-4f) << c.amount;
    }
}

TEST (SweepFilters, TonesAreAttenuatedAtTheMappedCutoffs)
{
    // Second-order Butterworth through the bilinear transform: |H|² = 1 / (1 + w⁴) with
    // w = tan(π f / sr) / tan(π fc / sr) for the low-pass (its inverse for the high-pass).
    struct Case { double hz; float hp, lp; };
    const Case cases[] = {
        { 400.0, 0.0f, 0.85f }, { 100.0, 0.0f, 0.85f }, { 3200.0, 0.0f, 0.85f }, { 2000.0, 0.0f, 0.5f },
        { 8000.0, 0.85f, 0.0f }, { 1000.0, 0.85f, 0.0f }, { 400.0, 0.5f, 0.0f }, { 50.0, 0.2f, 0.0f },
        { 1000.0, 0.6f, 0.6f },
    };
    const double sr = 48000.0, pi = 3.14159265358979;
    for (const auto& c : cases)
    {
        const double t = std::tan (pi * c.hz / sr);
        const double wl = t / std::tan (pi * SweepFilters::lowPassCutoff (c.lp, sr) / sr);
        const double wh = std::tan (pi * SweepFilters::highPassCutoff (c.hp, sr) / sr) / t;
        // Both filters' losses add in dB. Worked: 400 Hz with the low-pass at 0.85 (cutoff 400 Hz)
        // gives w = 1 and −10 log10 2 = −3.01 dB, while the high-pass at 0 (20 Hz) costs almost
        // nothing.
        const double expected = -10.0 * std::log10 (1.0 + std::pow (wl, 4.0)) - 10.0 * std::log10 (1.0 + std::pow (wh, 4.0));
        EXPECT_NEAR (sweepGainDb (c.hz, c.hp, c.lp), expected, 0.1) << c.hz << " hp " << c.hp << " lp " << c.lp;
    }
    // The two −3 dB points are also checked against the literal value, with a tighter tolerance.
    EXPECT_NEAR (sweepGainDb (400.0, 0.0f, 0.85f), -3.01, 0.05);
    EXPECT_NEAR (sweepGainDb (8000.0, 0.85f, 0.0f), -3.01, 0.05);
}

TEST (SweepFilters, AtRestTheOutputEqualsTheInputAfterTheCrossFade)
{
    EffectRig rig;
    const int num = 4800;
    auto l = sine (1000.0, 48000.0, num), r = sine (3000.0, 48000.0, num);
    const auto inL = l, inR = r;
    // 1440 samples, the 30 ms the mix needs to reach 0.
    const int ramp = (int) (0.03 * 48000.0);
    // First engage the filters, then release them: the mix ramps to 0 within 30 ms.
    std::vector<float> warm (4800, 0.1f), warmR (4800, 0.1f);
    rig.run (warm, &warmR, EffectRig::stage (&EffectChain::filters), 0.0, [] (ChunkContext& cx) { cx.ctl.lpAmount = 0.5f; });
    rig.chain.smoothersSnap = false; // as the volume stage of the first chunk does
    rig.run (l, &r, EffectRig::stage (&EffectChain::filters), 0.0, [] (ChunkContext& cx) { cx.ctl.lpAmount = 0.0f; });
    // Halfway through the ramp the filtered sound is still mixed in, so the release was a fade
    // rather than a cut.
    EXPECT_NE (l[ramp / 2], inL[ramp / 2]);
    for (int i = ramp; i < num; ++i)
    {
        // After the ramp the equality must be exact: at rest the filters must leave the samples
        // bit for bit, not merely flat.
        ASSERT_EQ (l[(size_t) i], inL[(size_t) i]) << i;
        ASSERT_EQ (r[(size_t) i], inR[(size_t) i]) << i;
    }
}

TEST (SweepFilters, ClosedFilterMutes)
{
    // The closing target depends on both amounts. A fully set first amount gives 0, 0.975 on the
    // second gives half level, and 0.95 with 0.9 still keeps full level.
    EXPECT_NEAR (SweepFilters::closedGainTarget (0.0f, 0.975f), 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ (SweepFilters::closedGainTarget (1.0f, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ (SweepFilters::closedGainTarget (0.95f, 0.9f), 1.0f);

    EffectRig rig;
    std::vector<float> l (4800, 0.5f), r (4800, 0.5f);
    rig.run (l, &r, EffectRig::stage (&EffectChain::filters)); // snap at rest
    rig.chain.smoothersSnap = false;
    std::vector<float> l2 (2400, 0.5f), r2 (2400, 0.5f);
    rig.run (l2, &r2, EffectRig::stage (&EffectChain::filters), 0.0, [] (ChunkContext& cx) { cx.ctl.lpAmount = 1.0f; });
    // 960 samples, 20 ms. Sample 10 still sounds, so the mute ramps in, and from 20 ms on the
    // output is exactly 0.
    const int ramp = (int) (0.02 * 48000.0);
    EXPECT_GT (std::abs (l2[10]), 0.0f);
    EXPECT_EQ (peak (l2, ramp, 2400), 0.0);
}

TEST (BandSplit, CrossoversClampAndIgnoreTinyChanges)
{
    EffectChain chain;
    chain.prepare (48000.0, 512);
    struct Step
    {
        float low, high, expectedLow, expectedHigh;
    };

    // Worked: a low edge of 10 is raised to 30 Hz, and with 5000 and 30000 the edges are held at
    // 2000 and 16000 Hz.
    const Step steps[] = {
        { 10.0f, 100.0f, 30.0f, 100.0f },
        { 1000.0f, 1200.0f, 1000.0f, 1500.0f },   // the high edge stays 1.5 x above the low one
        { 1000.3f, 1500.4f, 1000.0f, 1500.0f },   // changes under 0.5 Hz are ignored
        { 5000.0f, 30000.0f, 2000.0f, 16000.0f },
    };
    for (const auto& step : steps)
    {
        chain.setBands (step.low, step.high);
        EXPECT_EQ (chain.lastBandLow, step.expectedLow);
        EXPECT_EQ (chain.lastBandHigh, step.expectedHigh);
    }

    // At a low rate the Nyquist limit falls below 1.5 x the low edge: the lower bound wins.
    chain.prepare (4000.0, 64);
    chain.setBands (2000.0f, 5000.0f);
    EXPECT_EQ (chain.lastBandLow, 2000.0f);
    EXPECT_EQ (chain.lastBandHigh, 3000.0f);
}

TEST (BandSplit, SendsCarryOnlyTheChosenBandsAndTheDryStaysWhole)
{
    struct Case { double hz; bool inEcho; };
    const Case cases[] = { { 40.0, false }, { 800.0, true }, { 12000.0, false } };
    for (const auto& c : cases)
    {
        EffectRig rig;
        rig.s.echoBand = { false, true, false };
        rig.refreshCall();
        // Echo is on the mid band only, so refreshCall must mark the chunk as needing the split.
        ASSERT_TRUE (rig.ctx.call.bandSplitNeeded);
        const int num = 24000;
        auto l = sine (c.hz, 48000.0, num), r = l;
        rig.run (l, &r, EffectRig::stage (&EffectChain::bandWidthSends));
        // Dry output untouched by the split.
        const auto ref = sine (c.hz, 48000.0, num);
        // The output must be bit-exact to a fresh sine of the same tone: sending bands off must
        // not filter the dry path.
        for (int i = 0; i < num; ++i)
            ASSERT_FLOAT_EQ (l[(size_t) i], ref[(size_t) i]);

        // The sends, from the band stage on its own.
        BandWidth bw;
        bw.prepare (48000.0, 512);
        bw.setLowCrossover (150.0f);
        bw.setHighCrossover (2500.0f);
        auto x = sine (c.hz, 48000.0, num), y = x;
        std::vector<float> eL ((size_t) num), eR ((size_t) num), rL ((size_t) num), rR ((size_t) num);
        for (int i = 0; i < num; i += 32)
        {
            const BandWidth::Sends sends { eL.data() + i, eR.data() + i, rL.data() + i, rR.data() + i };
            bw.process (x.data() + i, y.data() + i, 32, rig.s, true, 0.0f, 0.0f, sends);
        }
        const double echoDb = toDb (rms (eL, num / 2, num) / (0.5 / std::sqrt (2.0)));
        const double revDb = toDb (rms (rL, num / 2, num) / (0.5 / std::sqrt (2.0)));
        // With rig.s's reverb bands, the reverb send carries every test tone at full level. The
        // echo send passes only the mid-band tone, within 0.5 dB, and holds the others more than
        // 30 dB down.
        EXPECT_NEAR (revDb, 0.0, 0.01) << c.hz;
        if (c.inEcho)
            EXPECT_NEAR (echoDb, 0.0, 0.5) << c.hz;
        else
            EXPECT_LT (echoDb, -30.0) << c.hz;
    }
}

TEST (BandSplit, ThreeBandsSumFlat)
{
    // Reverb send = low + mid, echo send = high: together they must give back the input's level.
    for (double hz : { 30.0, 150.0, 700.0, 2500.0, 15000.0 })
    {
        Settings s;
        s.revBand = { true, true, false };
        BandWidth bw;
        bw.prepare (48000.0, 512);
        bw.setLowCrossover (150.0f);
        bw.setHighCrossover (2500.0f);
        const int num = 48000;
        auto x = sine (hz, 48000.0, num), y = x;
        std::vector<float> eL ((size_t) num), eR ((size_t) num), rL ((size_t) num), rR ((size_t) num);
        s.echoBand = { false, false, true };
        for (int i = 0; i < num; i += 32)
        {
            const BandWidth::Sends sends { eL.data() + i, eR.data() + i, rL.data() + i, rR.data() + i };
            bw.process (x.data() + i, y.data() + i, 32, s, true, 0.0f, 0.0f, sends);
        }
        std::vector<float> sum ((size_t) num);
        for (int i = 0; i < num; ++i)
            sum[(size_t) i] = rL[(size_t) i] + eL[(size_t) i];
        // The crossovers themselves are among the tones. Staying within 0.05 dB there means the
        // low, mid and high parts add back to the input level where they overlap.
        EXPECT_NEAR (toDb (rms (sum, num / 2, num) / (0.5 / std::sqrt (2.0))), 0.0, 0.05) << hz;
    }
}

namespace
{
/** Runs only the band/width stage with a stereo pair and width controls. */
void runWidth (EffectRig& rig, std::vector<float>& l, std::vector<float>& r, float up, float down)
{
    rig.run (l, &r, EffectRig::stage (&EffectChain::bandWidthSends), 0.0, [&] (ChunkContext& cx)
    {
        cx.ctl.widthUp = up;
        cx.ctl.widthDown = down;
    });
}
} // namespace

TEST (Width, CentreLeavesChorusAndDimensionUntouchedAndHaasDelaysRight)
{
    for (int type : { 0, 2, 3 })
    {
        EffectRig rig;
        rig.s.widthType = type;
        auto l = sine (300.0, 48000.0, 4800), r = sine (500.0, 48000.0, 4800);
        const auto l0 = l, r0 = r;
        runWidth (rig, l, r, 0.0f, 0.0f);
        // The output must be bit-identical: at zero width, types 0, 2 and 3 do nothing at all.
        EXPECT_EQ (l, l0) << type;
        EXPECT_EQ (r, r0) << type;
    }

    EffectRig rig;
    rig.s.widthType = 1;
    std::vector<float> l (4800, 0.0f), r (4800, 0.0f);
    r[100] = 1.0f;
    runWidth (rig, l, r, 0.0f, 0.0f);
    const int delay = 24; // 0.5 ms at 48 kHz
    // Type 1 delays the right channel even at zero width: the impulse at 100 arrives whole 24
    // samples later.
    EXPECT_FLOAT_EQ (r[100 + delay], 1.0f);
    EXPECT_FLOAT_EQ (r[100], 0.0f);
}

TEST (Width, StereoWideningAndFullNarrowing)
{
    EffectRig rig;
    std::vector<float> l { 1.0f, 0.2f }, r { 0.0f, 0.6f };
    runWidth (rig, l, r, 1.0f, 0.0f);
    // k = 2.5: m = 0.5, sd = 0.5 × 2.5 = 1.25.
    EXPECT_FLOAT_EQ (l[0], 1.75f);
    EXPECT_FLOAT_EQ (r[0], -0.75f);

    EffectRig rig2;
    std::vector<float> l2 { 1.0f, 0.2f }, r2 { 0.0f, 0.6f };
    runWidth (rig2, l2, r2, 0.0f, 1.0f);
    // Full narrowing turns each pair into its mean: (1 + 0) / 2 = 0.5 and (0.2 + 0.6) / 2 = 0.4 on
    // both sides.
    EXPECT_FLOAT_EQ (l2[0], 0.5f);
    EXPECT_FLOAT_EQ (r2[0], 0.5f);
    EXPECT_FLOAT_EQ (l2[1], 0.4f);
    EXPECT_FLOAT_EQ (r2[1], 0.4f);
}

TEST (Width, OneChannelOutputIsNeverWidened)
{
    EffectRig rig;
    rig.s.widthType = 3;
    auto l = sine (300.0, 48000.0, 4800);
    const auto l0 = l;
    rig.run (l, nullptr, EffectRig::stage (&EffectChain::bandWidthSends), 0.0, [] (ChunkContext& cx) { cx.ctl.widthUp = 1.0f; });
    // With no right channel, widening at full amount leaves the single channel unchanged.
    EXPECT_EQ (l, l0);
}
