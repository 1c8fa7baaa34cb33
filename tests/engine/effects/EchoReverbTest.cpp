#include "EffectRig.h"

#include "engine/Engine.h"
#include "engine/dsp/DelayLine.h"
#include "support/TestAudio.h"

#include <gtest/gtest.h>

using namespace ql;
using namespace ql::test;

namespace
{
const EffectRig::Stage bandAndEcho = [] (EffectChain& ch, ChunkContext& cx)
{
    ch.bandWidthSends (cx);
    ch.echoReverb (cx);
};

/** Index of the largest |sample| in [from, to). */
int argPeak (const std::vector<float>& v, int from, int to)
{
    int best = from;
    for (int i = from; i < to; ++i)
        if (std::abs (v[(size_t) i]) > std::abs (v[(size_t) best]))
            best = i;
    return best;
}
} // namespace

TEST (Echo, DelayInSamplesFollowsTempoAndDivision)
{
    struct Case { double bpm; int echoTime; double sr; double samples; };
    const Case cases[] = {
        { 126.0, 2, 48000.0, 17142.857 },   // dotted eighth
        { 60.0, 0, 44100.0, 11025.0 },      // sixteenth at 60 bpm = 0.25 s
        { 120.0, 6, 48000.0, 8000.0 },      // eighth triplet
        { 1.0, 5, 48000.0, 4.0 * 48000.0 - 3.0 }, // 120 s, limited to the 4 s line minus 4 (line = 4 sr + 1)
    };
    for (const auto& c : cases)
    {
        EffectRig rig (c.sr);
        rig.bpm = c.bpm;
        rig.s.echoTime = c.echoTime;
        rig.s.echoType = 1; // Stereo
        rig.refreshCall();
        EXPECT_NEAR (rig.ctx.call.echoDelaySamples, c.samples, 1e-3);

        const int num = (int) c.samples + 2000;
        std::vector<float> l ((size_t) num, 0.0f), r ((size_t) num, 0.0f);
        l[64] = r[64] = 1.0f;
        rig.run (l, &r, bandAndEcho, 0.0, [] (ChunkContext& cx)
        {
            cx.ctl.echoAmount = cx.offset == 64 ? 1.0f : 0.0f;
            cx.ctl.echoFeedback = 0.0f;
        });
        const int p = argPeak (l, 200, num);
        EXPECT_GE (p, 64 + (int) std::floor (c.samples)) << c.bpm;
        EXPECT_LE (p, 64 + (int) std::ceil (c.samples)) << c.bpm;
    }
}

TEST (Echo, ReadsStayInsideTheLineAtEveryTempoAndTime)
{
    // A delay a hair above a whole number of samples puts the wrapped read position a hair
    // below the line's length, where it must still read inside the line. The line here is a
    // constant with a loud guard value just past its end, so any read outside shows.
    for (double sr : { 44100.0, 48000.0 })
    {
        const int length = EchoReverb::echoLineLengthFor (sr);
        std::vector<float> line ((size_t) length + 1, 0.25f);
        line[(size_t) length] = 1.0e30f;

        int outside = 0;
        for (int bpm = 20; bpm <= 999; ++bpm)
        {
            for (int time = 0; time < (int) echoTimeBeats.size(); ++time)
            {
                Settings s;
                s.echoTime = time;
                CallRequest r;
                r.sampleRate = sr;
                r.bpm = bpm;
                const double d = computeCallValues (r, s).echoDelaySamples;
                const int whole = (int) d;
                for (int w : { 0, whole - 1, whole, whole + 1, length - 1 })
                    if (w >= 0 && w < length && readDelayed (line.data(), length, w, d) != 0.25f)
                        if (++outside <= 5)
                            ADD_FAILURE() << sr << " Hz, " << bpm << " bpm, time " << time << ", write index " << w;
            }
        }
        EXPECT_EQ (outside, 0) << sr;
    }

    // The same case through the engine (an address sanitizer build sees any stray read): 144 bpm
    // at 48 kHz with the default echo time, echo fully up with feedback.
    Engine e;
    e.prepare (48000.0, 512);
    Settings s;
    s.noVoices = true;
    s.input = 1.0f;
    s.delay = 1.0f;
    s.echoFb = 0.8f;
    Lanes lanes;
    lanes.curves[laneBuild].fill (1.0f);
    lanes.on[laneDelay] = true;
    lanes.curves[laneDelay].fill (1.0f);
    const int num = 48000;
    juce::AudioBuffer<float> input (2, num), out (2, num);
    input.clear();
    for (int i = 0; i < 2000; ++i)
        input.setSample (0, i, 0.5f * (float) std::sin (i * 0.07));
    for (int pos = 0; pos < num; pos += 512)
    {
        const int n = std::min (512, num - pos);
        e.process ({ &out, pos, n, pos * 144.0 / 60.0 / 48000.0, 144.0, true, ql::noSongPosition, &input }, s, lanes);
    }
    EXPECT_TRUE (testaudio::allFinite (out));
    EXPECT_LT (testaudio::peak (out), 4.0f);
}

TEST (Echo, PingPongAlternatesSides)
{
    EffectRig rig;
    rig.s.echoType = 0;
    rig.s.echoTime = 0; // 6000 samples at 120 bpm
    rig.refreshCall();
    const int num = 20000;
    std::vector<float> l ((size_t) num, 0.0f), r ((size_t) num, 0.0f);
    l[64] = 1.0f; // left-only send, after the send gain has ramped up to 0.8
    rig.run (l, &r, bandAndEcho, 0.0, [] (ChunkContext& cx)
    {
        cx.ctl.echoAmount = 1.0f;
        cx.ctl.echoFeedback = 0.0f;
    });
    EXPECT_NEAR (peak (l, 6054, 6074), 0.8, 1e-6);
    EXPECT_LT (peak (r, 6054, 6074), 1e-6);
    EXPECT_LT (peak (l, 12054, 12074), 1e-6);
    EXPECT_NEAR (peak (r, 12054, 12074), 0.8 * 0.6, 1e-6); // feedback min(0.6 × 1 + 0, 0.9)
}

TEST (Echo, MonoCarriesTheLeftLineOnBothSides)
{
    EffectRig rig;
    rig.s.echoType = 2;
    rig.s.echoTime = 0;
    rig.refreshCall();
    const int num = 8000;
    std::vector<float> l ((size_t) num, 0.0f), r ((size_t) num, 0.0f);
    r[64] = 1.0f; // right-only send: the mono line input is the average
    rig.run (l, &r, bandAndEcho, 0.0, [] (ChunkContext& cx)
    {
        cx.ctl.echoAmount = 1.0f;
        cx.ctl.echoFeedback = 0.0f;
    });
    EXPECT_NEAR (l[6064], 0.4f, 1e-6f);
    EXPECT_NEAR (r[6064], 0.4f, 1e-6f);
}

TEST (Echo, FullAmountDucksTheDryToFortyFivePercent)
{
    EffectRig rig;
    std::vector<float> l (64, 0.5f), r (64, 0.5f);
    rig.run (l, &r, bandAndEcho, 0.0, [] (ChunkContext& cx) { cx.ctl.echoAmount = 1.0f; });
    EXPECT_FLOAT_EQ (l[40], 0.5f * 0.45f);
    EXPECT_FLOAT_EQ (rig.chain.echoReverbStage.echoWetLast, 0.8f);
}

TEST (Reverb, ParametersPerTypeSizeAndTone)
{
    auto p = EchoReverb::reverbParameters (1, -3.0f, 0.5f);
    EXPECT_FLOAT_EQ (p.roomSize, 0.48f);
    p = EchoReverb::reverbParameters (1, 3.0f, 0.5f);
    EXPECT_FLOAT_EQ (p.roomSize, 0.995f);
    p = EchoReverb::reverbParameters (3, 0.5f, 0.0f);
    EXPECT_FLOAT_EQ (p.damping, 1.0f);
    EXPECT_FLOAT_EQ (p.wetLevel, 1.15f * 0.3f);
    p = EchoReverb::reverbParameters (99, 0.5f, 0.5f); // clamps to Slap Room
    EXPECT_FLOAT_EQ (p.width, 0.7f);
    EXPECT_FLOAT_EQ (p.dryLevel, 0.0f);
}

TEST (Reverb, PreDelayShiftsTheTailByExactlyItsLength)
{
    auto firstOutput = [] (float preMs, double sr)
    {
        EffectRig rig (sr);
        rig.s.revPre = preMs;
        rig.refreshCall();
        const int num = (int) (sr * 0.5);
        std::vector<float> l ((size_t) num, 0.0f), r ((size_t) num, 0.0f);
        l[0] = r[0] = 1.0f;
        rig.run (l, &r, bandAndEcho, 0.0, [] (ChunkContext& cx) { cx.ctl.reverbAmount = 1.0f; });
        for (int i = 1; i < num; ++i)
            if (std::abs (l[(size_t) i]) > 1e-7f)
                return i;
        return -1;
    };
    const int base = firstOutput (0.0f, 48000.0);
    ASSERT_GT (base, 0);
    EXPECT_EQ (firstOutput (50.0f, 48000.0), base + 2400);
    const int base44 = firstOutput (0.0f, 44100.0);
    EXPECT_EQ (firstOutput (150.0f, 44100.0), base44 + 6615);
    EXPECT_EQ (firstOutput (1000.0f, 44100.0), base44 + 8819); // limited to the line minus 2
}

TEST (Reverb, FullAmountDucksTheDryToAQuarter)
{
    EffectRig rig;
    std::vector<float> l (32, 0.5f), r (32, 0.5f);
    // Reverb sees a silent send on this first chunk's early samples only through its own latency.
    rig.run (l, &r, [] (EffectChain& ch, ChunkContext& cx) { ch.echoReverb (cx); }, 0.0,
             [] (ChunkContext& cx) { cx.ctl.reverbAmount = 1.0f; });
    EXPECT_FLOAT_EQ (l[0], 0.125f);
}
