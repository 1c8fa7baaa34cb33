/*
 * Runs the chain's build-end effects through the test rig on known input: the tape stop up to the
 * drop gap, the end fills and the chop rows they depend on, the gap's volume fall and tail gate,
 * and chop pattern runs with a threshold. Each test sets rig.s, calls refreshCall so ctx.call
 * follows the settings, then runs one stage or a lambda of stages over a buffer. Constant or ramp
 * input makes every change visible.
 */
#include "EffectRig.h"

#include <gtest/gtest.h>

using namespace ql;
using namespace ql::test;

namespace
{
// A stage that runs only the chain's capture step; the tape stop and the fills tested with it act
// there, while the break fill and the tail gate need chopGate.
const EffectRig::Stage captureOnly = EffectRig::stage (&EffectChain::capture);

/** Sample index of a build position at the rig's tempo. */
int at (const EffectRig& rig, double beat) { return (int) std::llround (beat / rig.ctx.call.beatsPerSample); }

std::vector<float> constant (int num, float v = 0.5f) { return std::vector<float> ((size_t) num, v); }
} // namespace

TEST (TapeStop, RunsFromItsStartToTheGapThenSilence)
{
    // 16-beat build at 120 bpm, gap 0.5 beat, stop of 4 beats: 11.5 .. 15.5, silent from 15.5.
    EffectRig rig (48000.0, 4);
    rig.s.dropGap = 0.5;
    rig.s.tapeStop = 4.0;
    // Must follow the setting changes: ctx.call, which holds tapeStart and beatsPerSample, is
    // derived from them here.
    rig.refreshCall();
    EXPECT_DOUBLE_EQ (rig.ctx.call.tapeStart, 11.5);
    const int num = at (rig, 16.0);
    auto l = sine (200.0, 48000.0, num), r = l;
    const auto in = l;
    rig.run (l, &r, captureOnly);

    // At 24000 samples per beat (beatsPerSample is 1/24000 here), the stop starts at sample 276000
    // and the gap at 372000.
    const int start = at (rig, 11.5), gap = at (rig, 15.5);
    for (int i = 0; i < start; ++i)
        ASSERT_EQ (l[(size_t) i], in[(size_t) i]) << i;
    EXPECT_NE (l[(size_t) start + 2000], in[(size_t) start + 2000]); // slowed playback differs
    EXPECT_GT (rms (l, start, start + 4800), 0.2);
    // The last 15 % of the stop fades to nothing.
    EXPECT_LT (peak (l, gap - 200, gap), 0.01);
    EXPECT_EQ (peak (l, gap, num), 0.0);
    EXPECT_EQ (peak (r, gap, num), 0.0);
}

TEST (TapeStop, EndFillOneLastsAtLeastFourBeats)
{
    EffectRig rig (48000.0, 4);
    rig.s.dropGap = 0.0;
    rig.s.tapeStop = 1.0;
    rig.s.endFill = 1;
    rig.refreshCall();
    // With no gap, end fill 1 stretches the 1-beat stop to four beats, so it starts at 16 - 4 =
    // 12.
    EXPECT_DOUBLE_EQ (rig.ctx.call.tapeStart, 12.0);
    const int num = at (rig, 16.0);
    auto l = constant (num), r = l;
    rig.run (l, &r, captureOnly);
    EXPECT_FLOAT_EQ (l[(size_t) at (rig, 12.0) - 1], 0.5f);
    EXPECT_NEAR (l[(size_t) at (rig, 13.0)], 0.5f, 1e-6f); // constant input: the slowed ring is still 0.5
    EXPECT_LT (std::abs (l[(size_t) num - 10]), 0.01f);
}

TEST (TapeStop, SamplesPastTheLoopPointAreNotSilenced)
{
    EffectRig rig (48000.0, 1);
    rig.s.dropGap = 0.5;
    rig.s.tapeStop = 1.0;
    rig.refreshCall();
    // One chunk starting 10 samples before the end of the 4-beat build.
    const double bps = rig.ctx.call.beatsPerSample;
    auto l = constant (32), r = l;
    // The last argument places the chunk's first sample 10 samples before beat 4: samples 0 to 9
    // fall in the gap and are silenced, and from sample 10 on the next build passes unchanged.
    rig.run (l, &r, captureOnly, 4.0 - 10 * bps);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (l[(size_t) i], 0.0f) << i;
    for (int i = 10; i < 32; ++i)
        EXPECT_EQ (l[(size_t) i], 0.5f) << i;
}

TEST (EndFill, BreakMutesTheLastBeatWithFourMsFades)
{
    // The break fill acts only when chop row 3 is on; with it off the whole buffer passes at 0.5.
    for (bool rowOn : { true, false })
    {
        EffectRig rig (48000.0, 1);
        rig.s.dropGap = 0.0;
        rig.s.endFill = 6;
        rig.s.chopRow[3] = rowOn;
        rig.refreshCall();
        const int num = at (rig, 4.0);
        auto l = constant (num), r = l;
        rig.run (l, &r, EffectRig::stage (&EffectChain::chopGate));
        const int muteStart = at (rig, 3.0);
        const int fade = (int) (0.004 * 48000.0);
        EXPECT_FLOAT_EQ (l[(size_t) muteStart - 1], 0.5f);
        if (rowOn)
        {
            // The fade lasts 192 samples (4 ms); halfway, at sample 96, the gain is about half, so
            // 0.5 becomes 0.25.
            EXPECT_NEAR (l[(size_t) muteStart + fade / 2], 0.25f, 0.01f);
            EXPECT_EQ (peak (l, muteStart + fade, num - fade), 0.0);
        }
        else
        {
            EXPECT_EQ (peak (l, 0, num), 0.5);
            EXPECT_EQ (rms (l, muteStart, num), 0.5);
        }
    }
}

TEST (EndFill, StutterLoopsTheFirstSixteenthOfTheLastTwoBeats)
{
    EffectRig rig (48000.0, 1);
    rig.s.dropGap = 0.0;
    rig.s.endFill = 4;
    rig.refreshCall();
    const int num = at (rig, 4.0);
    std::vector<float> l ((size_t) num), r ((size_t) num);
    for (int i = 0; i < num; ++i)
        l[(size_t) i] = r[(size_t) i] = (float) i / (float) num; // a ramp shows where each sample came from
    const auto in = l;
    rig.run (l, &r, captureOnly);

    const int runStart = at (rig, 2.0);
    const int slice = (int) (0.25 / rig.ctx.call.beatsPerSample); // 6000 samples
    const int edge = (int) (0.003 * 48000.0);
    EXPECT_EQ (rig.chain.captureRing.ringLength, at (rig, 2.0)); // one run to the end of the build
    // Each probe k reads input from runStart + k % slice, e.g. k = 3 * 6000 + 2500 = 20500 repeats
    // the sample at runStart + 2500.
    for (int k : { 1000, slice + 1000, 3 * slice + 2500 })
    {
        const int i = runStart + k;
        if (k < edge)
            continue;
        EXPECT_FLOAT_EQ (l[(size_t) i], in[(size_t) (runStart + k % slice)]) << k;
    }
    EXPECT_FLOAT_EQ (l[(size_t) runStart - 1], in[(size_t) runStart - 1]);
}

TEST (EndFill, ReverseAndRollFillsCountBackFromTheGap)
{
    struct Case { int fill; int row; double fromBeat; };
    const Case cases[] = { { 5, 2, 6.5 }, { 3, 0, 3.5 } }; // gap at 7.5: the last beat, the last bar
    for (const auto& c : cases)
    {
        EffectRig rig (48000.0, 2);
        rig.s.dropGap = 0.5;
        rig.s.endFill = c.fill;
        rig.refreshCall();
        // The buffer ends at the gap, beat 7.5: fill 5 starts one beat earlier at 6.5, fill 3 one
        // bar of four beats earlier at 3.5.
        const int num = at (rig, 7.5);
        std::vector<float> l ((size_t) num), r ((size_t) num);
        for (int i = 0; i < num; ++i)
            l[(size_t) i] = r[(size_t) i] = (float) i / (float) num;
        const auto in = l;
        rig.run (l, &r, captureOnly);
        const int runStart = at (rig, c.fromBeat);
        EXPECT_FLOAT_EQ (l[(size_t) runStart - 1], in[(size_t) runStart - 1]) << c.fill;
        EXPECT_NE (l[(size_t) runStart + 4000], in[(size_t) runStart + 4000]) << c.fill;

        rig.s.chopRow[(size_t) c.row] = false; // a fill whose row is off does nothing
        // A fresh rig with the changed settings, so nothing captured in the first run carries into
        // the check that output equals input.
        EffectRig off (48000.0, 2);
        off.s = rig.s;
        off.refreshCall();
        auto l2 = in, r2 = in;
        off.run (l2, &r2, captureOnly);
        EXPECT_EQ (l2, in) << c.fill;
    }
}

TEST (DropGap, VolumeFallsToSilenceInFiveMsWithoutTails)
{
    EffectRig rig (48000.0, 1);
    rig.s.dropGap = 1.0;
    rig.refreshCall();
    const int num = at (rig, 4.0);
    auto l = constant (num), r = l;
    rig.run (l, &r, [] (EffectChain& ch, ChunkContext& cx) { ch.volume (cx); ch.outputStage (cx); });
    // The output stage delays by the lookahead, so the gap's fall appears la samples after the
    // gap's beat.
    const int la = rig.chain.lookahead;
    const int gap = at (rig, 3.0);
    const int ramp = (int) (0.005 * 48000.0);
    EXPECT_FLOAT_EQ (l[(size_t) gap + la - 1], 0.5f);
    EXPECT_GT (l[(size_t) gap + la + ramp / 2], 0.1f);
    EXPECT_EQ (peak (l, gap + la + ramp, num), 0.0);
}

TEST (DropGap, TailGateFadesTheDryButNotTheSends)
{
    EffectRig rig (48000.0, 1);
    rig.s.dropGap = 1.0;
    rig.s.gapTail = true;
    rig.refreshCall();
    const int num = at (rig, 4.0);
    auto l = constant (num), r = l;
    rig.run (l, &r, EffectRig::stage (&EffectChain::chopGate));
    const int gap = at (rig, 3.0);
    EXPECT_FLOAT_EQ (l[(size_t) gap - 1], 0.5f);
    // 4 ms one-pole: e^-1 after 192 samples, and inaudible a few time constants later.
    EXPECT_NEAR (l[(size_t) gap + 191], 0.5f * std::exp (-1.0f), 0.01f);
    // After 20 time constants (3840 samples), 0.5 * e^-20 is about 1e-9, under the 1e-7 limit.
    EXPECT_LT (peak (l, gap + 192 * 20, num), 1e-7);

    // The gate opens again from the loop point on (the next build starts outside the gap).
    auto l2 = constant (64), r2 = l2;
    // Same rig and chain, so the gate state from the gap run carries in; sample 63 above zero
    // shows the gate reopens within this chunk.
    rig.run (l2, &r2, EffectRig::stage (&EffectChain::chopGate));
    EXPECT_GT (l2[63], 0.0f);

    // Through gate, sends and reverb: the reverb tail rings on in the gap.
    EffectRig wet (48000.0, 1);
    wet.s = rig.s;
    wet.refreshCall();
    auto l3 = sine (300.0, 48000.0, num), r3 = l3;
    wet.run (l3, &r3, [] (EffectChain& ch, ChunkContext& cx)
    {
        ch.chopGate (cx);
        ch.bandWidthSends (cx);
        ch.echoReverb (cx);
    }, 0.0, [] (ChunkContext& cx) { cx.ctl.reverbAmount = 1.0f; });
    // From 0.1 to 0.2 s into the gap (samples 4800 to 9600) the reverb still sounds while the dry
    // path is gated.
    EXPECT_GT (rms (l3, gap + 4800, gap + 9600), 0.01);
}

TEST (ChopRows, ThresholdAndConsecutiveMutesFormOneRun)
{
    auto pattern = std::make_shared<ChopPattern>();
    pattern->bars = 1;
    pattern->steps.resize (16);
    pattern->steps[4].rows[3] = 9;
    pattern->steps[5].rows[3] = 9;
    pattern->steps[8].rows[3] = 9;
    // The threshold makes step 8 act only when the chop amount reaches 0.5; steps 4 and 5 have no
    // threshold set and mute at either amount.
    pattern->steps[8].threshold = 0.5f;

    for (float amount : { 0.4f, 0.5f })
    {
        EffectRig rig (48000.0, 1);
        rig.ctx.chopPattern = pattern.get();
        const int num = at (rig, 4.0);
        auto l = constant (num), r = l;
        rig.run (l, &r, EffectRig::stage (&EffectChain::chopGate), 0.0, [amount] (ChunkContext& cx) { cx.ctl.chopAmount = amount; });
        const int fade = (int) (0.004 * 48000.0);
        // Steps 4 and 5 (beats 1 .. 1.5) are one run: silent right across the step boundary.
        EXPECT_EQ (peak (l, at (rig, 1.0) + fade, at (rig, 1.5) - fade), 0.0);
        EXPECT_FLOAT_EQ (l[(size_t) at (rig, 1.0) - 1], 0.5f);
        // Step 8 spans beats 2 to 2.25, as each of the 16 steps in a bar is a quarter beat.
        const double thresholdStep = peak (l, at (rig, 2.0) + fade, at (rig, 2.25) - fade);
        EXPECT_EQ (thresholdStep, amount >= 0.5f ? 0.0 : 0.5) << amount;
    }
}
