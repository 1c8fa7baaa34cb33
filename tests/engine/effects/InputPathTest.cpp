/*
 * Tests the input path stage of EffectChain on its own. It covers pitch shifting of the input, the
 * rate gate that follows hits, the tail fade, the voice level ramp and mono folding. It also
 * covers the ratio chunkRatio works out from pitch, chop rate and sequencer steps. Most tests feed
 * a known input through setInput and compare the stage's output with it, or with a frequency
 * estimate.
 */
#include "EffectRig.h"

#include <gtest/gtest.h>

using namespace ql;
using namespace ql::test;

namespace
{
const EffectRig::Stage inputOnly = EffectRig::stage (&EffectChain::inputPath);

/** Frequency estimate from the positive-going zero crossings in [from, to). */
double zeroCrossingHz (const std::vector<float>& v, int from, int to, double sr)
{
    // The first and last upward crossings are count − 1 periods apart, so the frequency is (count
    // − 1) × sr / (last − first); fewer than two crossings return 0.
    int first = -1, last = -1, count = 0;
    for (int i = from + 1; i < to; ++i)
        if (v[(size_t) i - 1] <= 0.0f && v[(size_t) i] > 0.0f)
        {
            if (first < 0)
                first = i;
            last = i;
            ++count;
        }
    return count > 1 ? (count - 1) * sr / (last - first) : 0.0;
}
} // namespace

TEST (InputPath, OctaveUpShiftsTheToneByAnOctave)
{
    EffectRig rig;
    const int num = 48000;
    const auto in = sine (220.0, 48000.0, num);
    rig.setInput (in, in);
    std::vector<float> l ((size_t) num, 0.0f), r ((size_t) num, 0.0f);
    rig.run (l, &r, inputOnly, 0.0, [] (ChunkContext& cx) { cx.ctl.pitchSemis = 12.0f; });
    // Measured over the second half-second, after the grains settle; more than 10 lag searches
    // show the search actually ran.
    EXPECT_NEAR (zeroCrossingHz (l, 24000, num, 48000.0), 440.0, 4.0);
    EXPECT_GT (rms (l, 24000, num), 0.25);
    EXPECT_GT (rig.chain.input.searchesDone, 10);
}

TEST (InputPath, UnityRatioPassesTheInputUntouchedAndFreezesTheGrains)
{
    EffectRig rig;
    const int num = 4800;
    const auto in = sine (220.0, 48000.0, num);
    rig.setInput (in, in);
    rig.s.inputGateMix = 1.0f;
    std::vector<float> l ((size_t) num, 0.0f), r ((size_t) num, 0.0f);
    rig.run (l, &r, inputOnly);
    for (int i = 0; i < num; ++i)
        ASSERT_FLOAT_EQ (l[(size_t) i], in[(size_t) i]) << i;
    // With no transposition, the second grain's phase stays at 0.5 and the wet mix at 0.
    EXPECT_EQ (rig.chain.input.grainPhase[1], 0.5);
    EXPECT_EQ (rig.chain.input.shifterWet, 0.0f);
}

TEST (InputPath, GateMixZeroPassesTheUntouchedInput)
{
    EffectRig rig;
    const int num = 4800;
    const auto in = sine (220.0, 48000.0, num);
    rig.setInput (in, in);
    rig.s.inputGateMix = 0.0f;
    std::vector<float> l ((size_t) num, 0.0f), r ((size_t) num, 0.0f);
    rig.run (l, &r, inputOnly, 0.0, [] (ChunkContext& cx) { cx.ctl.pitchSemis = 7.0f; });
    // Even with +7 semitones asked for, gate mix 0 leaves the samples exactly as they came in.
    for (int i = 0; i < num; ++i)
        ASSERT_FLOAT_EQ (l[(size_t) i], in[(size_t) i]) << i;
}

TEST (InputPath, RateGateFollowsTheHitWithSustainAndCloses)
{
    EffectRig rig (48000.0, 1);
    rig.s.rateGate = true;
    rig.s.gateA = 0.001f;
    rig.s.gateD = 0.01f;
    rig.s.gateS = 0.5f;
    rig.s.gateR = 0.005f;
    rig.hits.push_back ({ 0.0, 1.0, 1.0f, 0.0, 0.0f, false });
    rig.hits.push_back ({ 1.0, 3.0, 1.0f, 0.0, 0.0f, false });
    rig.refreshCall();
    const int num = 48000; // 2 beats at 120 bpm
    std::vector<float> in ((size_t) num, 1.0f);
    rig.setInput (in, in);
    std::vector<float> l ((size_t) num, 0.0f), r ((size_t) num, 0.0f);
    rig.run (l, &r, inputOnly);
    // Hit 0: held 0.55 beat = 13200 samples; sustain 0.5 after the decay, then closed.
    EXPECT_NEAR (l[12000], 0.5f, 0.01f);
    EXPECT_LT (l[20000], 0.001f);
    // Hit 1 at 24000: attack back up to 1 within a few ms.
    EXPECT_GT (l[24000 + 48], 0.9f);
}

TEST (InputPath, TailFadeReachesSilenceAfter150Ms)
{
    EffectRig rig;
    rig.holdPos = 3.0;
    rig.refreshCall();
    const int num = 9600;
    std::vector<float> in ((size_t) num, 1.0f);
    rig.setInput (in, in);
    // Setting the count to 0 puts the run at the very start of the fade.
    rig.chain.inputFadeCount = 0;
    std::vector<float> l ((size_t) num, 0.0f), r ((size_t) num, 0.0f);
    rig.run (l, &r, inputOnly);
    const int fade = (int) (0.15 * 48000.0);
    EXPECT_FLOAT_EQ (l[0], 1.0f);
    // Half level at 3600 of 7200 samples shows the fade is linear. The count keeps running past
    // its end, up to the 9600 samples processed.
    EXPECT_NEAR (l[(size_t) fade / 2], 0.5f, 1e-4f);
    EXPECT_GT (l[(size_t) fade - 1], 0.0f);
    EXPECT_EQ (peak (l, fade, num), 0.0);
    EXPECT_EQ (rig.chain.inputFadeCount, num);
}

TEST (InputPath, VoiceLevelScalesTheVoiceSumAndRamps)
{
    EffectRig rig;
    std::vector<float> l (32, 0.5f), r (32, 0.5f);
    rig.run (l, &r, inputOnly, 0.0, [] (ChunkContext& cx) { cx.ctl.voiceLevelTarget = 2.0f; });
    EXPECT_FLOAT_EQ (l[0], 1.0f); // first chunk after prepare jumps
    rig.chain.smoothersSnap = false;
    std::vector<float> l2 ((size_t) 3840, 0.5f), r2 ((size_t) 3840, 0.5f);
    rig.run (l2, &r2, inputOnly, 0.0, [] (ChunkContext& cx) { cx.ctl.voiceLevelTarget = 0.7f; });
    // 3840 samples is 80 ms. At sample 1919 the gain is 2 − 1.3 × 0.5 = 1.35, giving 0.675; at the
    // end it is 0.7 × 0.5 = 0.35.
    EXPECT_NEAR (l2[1919], 0.5f * (2.0f - 1.3f * 0.5f), 1e-4f); // halfway through the 80 ms ramp
    EXPECT_FLOAT_EQ (l2[3839], 0.35f);
}

TEST (InputPath, MonoOutputTakesTheAverageOfBothInputSides)
{
    EffectRig rig;
    std::vector<float> inL (64, 0.4f), inR (64, 0.2f);
    rig.setInput (inL, inR);
    rig.s.input = 0.5f;
    std::vector<float> l (64, 0.0f);
    rig.run (l, nullptr, inputOnly);
    // (0.4 + 0.2) / 2 × 0.5 input gain = 0.15.
    EXPECT_NEAR (l[40], 0.15f, 1e-6f);
}

TEST (InputPath, LagSearchesAreCappedAtTheHighestRatio)
{
    // ×16 transposition, ×2 chop pitch and a +36 sequencer step: ratio 256, a grain restart every few samples.
    EffectRig rig;
    rig.s.seqOn = true;
    rig.s.seq.fill (36);
    rig.hits.push_back ({ 0.0, 16.0, 1.0f, 0.0, 0.0f, false });
    rig.refreshCall();
    const int num = 48000;
    const auto in = sine (220.0, 48000.0, num);
    rig.setInput (in, in);
    std::vector<float> l ((size_t) num, 0.0f), r ((size_t) num, 0.0f);
    rig.run (l, &r, inputOnly, 0.0, [] (ChunkContext& cx)
    {
        cx.ctl.pitchSemis = 48.0f;
        cx.ctl.chopRate = 2.0f;
    });
    EXPECT_DOUBLE_EQ (InputPath::chunkRatio (rig.ctx), 256.0);
    EXPECT_GT (rig.chain.input.searchesDone, 400);
    // At most one search runs per 2 ms, which is 96 samples, so the second allows at most 48000 /
    // 96 + 1 = 501 searches.
    EXPECT_LE (rig.chain.input.searchesDone, num / (int) (0.002 * 48000.0) + 1);
    for (float x : l)
        ASSERT_TRUE (std::isfinite (x));
}

TEST (InputPath, SequencerStepTransposesTheInput)
{
    EffectRig rig;
    rig.s.seqOn = true;
    rig.s.seqLen = 2;
    rig.s.seq[0] = 12;
    rig.s.seq[1] = -12;
    rig.hits.push_back ({ 0.0, 0.25, 1.0f, 0.0, 0.0f, false });
    rig.hits.push_back ({ 0.25, 0.25, 1.0f, 0.0, 0.0f, false });
    rig.hits.push_back ({ 0.5, 0.25, 1.0f, 0.0, 7.0f, true }); // a note's own pitch wins over the steps
    rig.refreshCall();
    // Step 12 gives a ratio of 2 and step −12 a ratio of 0.5; the third hit's own pitch of 7 gives
    // 2^(7/12).
    const struct { double beat; double ratio; } cases[] = { { 0.1, 2.0 }, { 0.3, 0.5 }, { 0.6, std::pow (2.0, 7.0 / 12.0) } };
    for (const auto& c : cases)
    {
        rig.ctx.ctl.buildPos = c.beat;
        EXPECT_NEAR (InputPath::chunkRatio (rig.ctx), c.ratio, 1e-9) << c.beat;
    }
    rig.running = false;
    rig.refreshCall();
    // With running off, the steps are ignored and the ratio falls back to 1.
    EXPECT_DOUBLE_EQ (InputPath::chunkRatio (rig.ctx), 1.0);
}
