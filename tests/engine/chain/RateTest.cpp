// The same build at 44.1, 48, 96 and 192 kHz: every time in samples and every filter frequency
// follows the sample rate.

#include "ChainKit.h"
#include "engine/voices/EngineTestKit.h"

#include <gtest/gtest.h>

using namespace chaintest;

namespace
{
struct Rate
{
    double sampleRate;
    double bpm;            // a tempo at which a sixteenth is a whole number of samples
    int lookahead;         // 1.5 ms
    int sixteenth;         // samples
};

const Rate rates[] = {
    { 44100.0, 147.0, 66, 4500 },
    { 48000.0, 120.0, 72, 6000 },
    { 96000.0, 120.0, 144, 12000 },
    { 192000.0, 120.0, 288, 24000 },
};

std::string nameOf (const Rate& r) { return std::to_string ((int) r.sampleRate) + " Hz"; }
} // namespace

TEST (EngineRates, LookaheadAndEchoTimeInSamples)
{
    for (const auto& r : rates)
    {
        SCOPED_TRACE (nameOf (r));
        EffectEdition fx (r.sampleRate, r.bpm);
        fx.s.delay = 1.0f;
        fx.lane (ql::laneDelay, 1.0f);
        fx.s.echoType = 1;
        fx.s.echoTime = 0;        // a sixteenth
        fx.s.echoHp = 20.0f;
        fx.s.echoTone = 1.0f;
        fx.s.echoLp = 1000.0f;    // a one-pole on the line input: its first step is 1 - e^(-2 pi 1000 / sr)
        // The impulse is the first sound since the start, whose control chunk opens the echo
        // send from 0: on the chunk's last sample the send is fully open.
        const int at = 32 * ql::controlChunkSize - 1, num = at + r.sixteenth + 4000;
        juce::AudioBuffer<float> input (2, num);
        input.clear();
        input.setSample (0, at, 1.0f);
        const auto out = fx.render (input);

        EXPECT_EQ (fx.engine.lookahead, r.lookahead);
        EXPECT_NEAR (out.getSample (0, at + r.lookahead), 0.45f, 1e-6f);
        EXPECT_EQ (out.getSample (0, at + r.lookahead - 1), 0.0f);

        const int repeat = at + r.sixteenth + r.lookahead;
        const double step = 0.8 * (1.0 - std::exp (-2.0 * juce::MathConstants<double>::pi * 1000.0 / r.sampleRate));
        EXPECT_NEAR (out.getSample (0, repeat - 1), 0.0f, 1e-6f);
        EXPECT_NEAR (out.getSample (0, repeat), step, 1e-4);
    }
}

TEST (EngineRates, SweepFilterCutoffsStayInHertz)
{
    for (const auto& r : rates)
    {
        for (const bool lowPass : { true, false })
        {
            SCOPED_TRACE (nameOf (r) + (lowPass ? " low-pass" : " high-pass"));
            EffectEdition fx (r.sampleRate, r.bpm);
            if (lowPass)
            {
                fx.s.lp = 0.85f;           // 400 Hz
                fx.lane (ql::laneLp, 0.0f);
            }
            else
            {
                fx.s.hp = 0.85f;           // 8 kHz
                fx.lane (ql::laneHp, 1.0f);
            }
            const int num = (int) (0.5 * r.sampleRate);
            const auto input = tone (lowPass ? 400.0 : 8000.0, r.sampleRate, num);
            const auto out = fx.render (input);
            const double db = 20.0 * std::log10 (rms (out, 0, num / 2, num) / rms (input, 0, num / 2, num));
            EXPECT_NEAR (db, -3.01, 0.1);
        }
    }
}

TEST (EngineRates, DropGapAndShaperTimesFollowTheRate)
{
    for (const auto& r : rates)
    {
        SCOPED_TRACE (nameOf (r));
        const int beat = 4 * r.sixteenth;

        // The drop gap of a one-bar build starts on its exact sample; the output then falls
        // over 5 ms.
        {
            EffectEdition fx (r.sampleRate, r.bpm);
            fx.s.bars = 1;
            fx.s.dropGap = 1.0;
            const int num = 4 * beat - 64;
            const auto out = fx.render (constant (num, 0.25f));
            const int gap = 3 * beat + r.lookahead;
            EXPECT_EQ (out.getSample (0, gap - 1), 0.25f);
            EXPECT_LT (out.getSample (0, gap), 0.25f);
            const int ramp = (int) (0.005 * r.sampleRate);
            EXPECT_GT (out.getSample (0, gap + ramp - 2), 0.0f);
            EXPECT_EQ (out.getSample (0, gap + ramp), 0.0f);
        }

        // The sidechain shaper: silent for the first half of every beat, open for the second
        // (the curve rises over its last 1/256 beat before that); the gain follows it with a
        // 0.8 ms time constant, 99 % within 4 ms.
        {
            EffectEdition fx (r.sampleRate, r.bpm);
            fx.s.scOn = true;
            fx.s.scLen = 2; // one beat
            for (int i = 0; i < ql::shaperResolution; ++i)
                fx.lanes->shaper[0][(size_t) i] = i < ql::shaperResolution / 2 ? 0.0f : 1.0f;
            const int num = 2 * beat;
            const auto out = fx.render (constant (num, 0.25f));
            const int open = beat + beat / 2 + r.lookahead;
            EXPECT_LT (out.getSample (0, open - beat / 256 - 1), 0.25f * 0.01f);
            EXPECT_GT (out.getSample (0, open + (int) (0.004 * r.sampleRate)), 0.25f * 0.99f);
        }
    }
}

TEST (EngineRates, HitsLandOnTheirSamples)
{
    for (const auto& r : rates)
    {
        SCOPED_TRACE (nameOf (r));
        ql::Engine e;
        e.prepare (r.sampleRate, 512);
        auto s = enginetest::neutralSettings();
        s.pattern = (int) ql::Pattern::straight16;
        e.setSample (0, enginetest::makeBurst (100, r.sampleRate));
        const auto out = enginetest::render (e, s, enginetest::neutralLanes(), 16 * r.sixteenth, 512, r.bpm);
        const auto o = enginetest::onsets (out);
        ASSERT_EQ (o.size(), 16u);
        for (size_t i = 0; i < o.size(); ++i)
            EXPECT_EQ (o[i], (int) i * r.sixteenth + r.lookahead) << i;
    }
}

TEST (EngineRates, BandSplitStaysStableAtVeryLowRates)
{
    // At 4 kHz the crossover rule asks for 2 and 3 kHz, at and above Nyquist.
    ql::Engine e;
    e.prepare (4000.0, 64);
    e.setSample (0, enginetest::makeBurst (4000, 4000.0));
    auto s = enginetest::neutralSettings();
    s.bandLow = 2000.0f;
    s.bandHigh = 5000.0f;
    s.revBand[0] = false;  // forces the band split
    s.scOn = s.scMulti = true;
    const auto out = enginetest::render (e, s, enginetest::neutralLanes(), 4000, 64);

    EXPECT_TRUE (testaudio::allFinite (out));
    EXPECT_GT (testaudio::peak (out), 0.01f);
}
