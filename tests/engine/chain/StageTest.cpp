// Every stage of the effect chain, heard through Engine::process: each test switches one stage on
// and checks what only that stage (and its key numbers) can do to the signal.

#include "ChainKit.h"

#include <gtest/gtest.h>

using namespace chaintest;

namespace
{
constexpr double rate = 48000.0;
constexpr int samplesPerBeat = 24000; // 120 bpm at 48 kHz

juce::AudioBuffer<float> impulseAt (int index, int numSamples)
{
    juce::AudioBuffer<float> b (2, numSamples);
    b.clear();
    b.setSample (0, index, 1.0f);
    return b;
}

/** A Hann-windowed tone burst of `cycles` cycles on the left side, starting at `at`. */
juce::AudioBuffer<float> burst (double hz, double cycles, int at, int numSamples)
{
    juce::AudioBuffer<float> b (2, numSamples);
    b.clear();
    const int length = (int) (cycles / hz * rate);
    for (int i = 0; i < length; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / length);
        b.setSample (0, at + i, (float) (0.5 * w * std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / rate)));
    }
    return b;
}

double energy (const juce::AudioBuffer<float>& b, int channel, int from, int to)
{
    double acc = 0.0;
    for (int i = from; i < to; ++i)
        acc += (double) b.getSample (channel, i) * b.getSample (channel, i);
    return acc;
}

/** The echo at full amount, Stereo character, a sixteenth long, with no filtering of the line. */
void plainEcho (EffectEdition& fx)
{
    fx.s.delay = 1.0f;
    fx.lane (ql::laneDelay, 1.0f);
    fx.s.echoType = 1;
    fx.s.echoTime = 0;
    fx.s.echoHp = 20.0f;
    fx.s.echoLp = 20000.0f;
    fx.s.echoTone = 1.0f;
    fx.s.echoFb = 0.15f;
}
} // namespace

TEST (EngineStages, AtRestTheInputPassesDelayedByTheLookahead)
{
    EffectEdition fx;
    const int num = 4096;
    const auto input = tone (440.0, rate, num);
    const auto out = fx.render (input);

    const int la = fx.engine.lookahead;
    ASSERT_EQ (la, 72);
    for (int i = 0; i + la < num; ++i)
    {
        ASSERT_FLOAT_EQ (out.getSample (0, i + la), input.getSample (0, i)) << i;
        ASSERT_FLOAT_EQ (out.getSample (1, i + la), input.getSample (1, i)) << i;
    }
}

TEST (EngineStages, LimiterHoldsTheCeiling)
{
    EffectEdition fx (44100.0);
    fx.s.limOn = true;
    fx.s.ceiling = -3.0f;
    fx.s.input = 2.0f;

    const int num = 44100;
    juce::AudioBuffer<float> input (2, num);
    for (int i = 0; i < num; ++i)
        for (int ch = 0; ch < 2; ++ch)
            input.setSample (ch, i, (i / 50) % 2 == 0 ? 1.0f : -1.0f);
    const auto out = fx.render (input, 441);

    const float ceiling = std::pow (10.0f, -3.0f / 20.0f);
    EXPECT_LE (out.getMagnitude (0, 0, num), ceiling + 1e-6f);
    EXPECT_GT (out.getMagnitude (0, num / 2, num / 2), 0.5f * ceiling);
}

TEST (EngineStages, SweepFiltersCutAtTheirMappedFrequencies)
{
    // Low-pass amount 0.85 is 400 Hz, high-pass amount 0.85 is 8 kHz: -3 dB there, far down an
    // octave and more beyond.
    struct Case
    {
        bool lowPass;
        double hz;
        double expectedDb, toleranceDb;
    };

    const Case cases[] = { { true, 400.0, -3.01, 0.1 }, { true, 4000.0, -40.0, 3.0 },
                           { false, 8000.0, -3.01, 0.1 }, { false, 800.0, -40.0, 3.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.hz);
        EffectEdition fx;
        if (c.lowPass)
        {
            fx.s.lp = 0.85f;
            fx.lane (ql::laneLp, 0.0f);
        }
        else
        {
            fx.s.hp = 0.85f;
            fx.lane (ql::laneHp, 1.0f);
        }
        const int num = 24000;
        const auto input = tone (c.hz, rate, num);
        const auto out = fx.render (input);
        const double db = 20.0 * std::log10 (rms (out, 0, num / 2, num) / rms (input, 0, num / 2, num));
        EXPECT_NEAR (db, c.expectedDb, c.toleranceDb);
    }
}

TEST (EngineStages, ChopRowMutesTheLastBeatAndTheGapGateLetsOnlyTheTailsRing)
{
    // Break fill: the last beat of a one-bar build is muted, with 4 ms fades.
    {
        EffectEdition fx;
        fx.s.bars = 1;
        fx.s.endFill = 6;
        const auto out = fx.render (constant (4 * samplesPerBeat - 100, 0.25f));
        const int la = fx.engine.lookahead;
        EXPECT_FLOAT_EQ (out.getSample (0, 2 * samplesPerBeat + la), 0.25f);
        EXPECT_EQ (out.getSample (0, 3 * samplesPerBeat + 1000 + la), 0.0f);
        EXPECT_EQ (out.getSample (1, 3 * samplesPerBeat + 20000 + la), 0.0f);
    }

    // Gap-tail gate: in the gap the dry mix is gone; the reverb fed before the gap rings on.
    for (bool reverbOn : { false, true })
    {
        EffectEdition fx;
        fx.s.bars = 1;
        fx.s.dropGap = 1.0;
        fx.s.gapTail = true;
        if (reverbOn)
        {
            fx.s.reverb = 0.5f;
            fx.lane (ql::laneReverb, 1.0f);
        }
        const int num = 4 * samplesPerBeat - 100;
        const auto out = fx.render (tone (300.0, rate, num));
        const int gap = 3 * samplesPerBeat + fx.engine.lookahead;
        EXPECT_GT (rms (out, 0, gap - 4800, gap), 0.1);
        if (reverbOn)
            EXPECT_GT (rms (out, 0, gap + 2400, num), 0.01);
        else
            EXPECT_LT (rms (out, 0, gap + 2400, num), 1.0e-4);
    }
}

TEST (EngineStages, WidthAndBandSplitShapeTheDryAndTheSends)
{
    // Stereo (M/S) widening at full width: side times 2.5.
    {
        EffectEdition fx;
        fx.s.width = 1.0f;
        fx.s.widthType = 0;
        fx.lane (ql::laneWidth, 1.0f);
        const int num = 4800;
        auto input = tone (300.0, rate, num);
        input.clear (1, 0, num);
        const auto out = fx.render (input);
        const int la = fx.engine.lookahead;
        for (int i = 64; i + la < num; ++i)
        {
            ASSERT_NEAR (out.getSample (0, i + la), 1.75f * input.getSample (0, i), 1e-5f) << i;
            ASSERT_NEAR (out.getSample (1, i + la), -0.75f * input.getSample (0, i), 1e-5f) << i;
        }
    }

    // Echo on the mid band only: a 40 Hz burst is not repeated, an 800 Hz burst is, at 0.8.
    struct Case
    {
        double hz;
        double minDb, maxDb;
    };

    for (const auto& c : { Case { 800.0, -1.0, 1.0 }, Case { 40.0, -200.0, -30.0 } })
    {
        SCOPED_TRACE (c.hz);
        EffectEdition fx;
        plainEcho (fx);
        fx.s.echoBand = { false, true, false };
        const int num = 24000, at = 1000;
        const auto input = burst (c.hz, 4.0, at, num);
        const auto out = fx.render (input);
        const int la = fx.engine.lookahead;
        const int repeat = at + 6000 + la;
        const double ratio = energy (out, 0, repeat, repeat + 6000) / (0.64 * energy (input, 0, at, at + 6000));
        const double db = 10.0 * std::log10 (std::max (ratio, 1e-20));
        EXPECT_GE (db, c.minDb);
        EXPECT_LE (db, c.maxDb);
    }
}

TEST (EngineStages, EchoRepeatsOnTheTempoGridWithItsFeedback)
{
    EffectEdition fx;
    plainEcho (fx);
    // The first sound since the start opens the send over its control chunk: the impulse
    // lies on the chunk's last sample, where the send is fully open.
    const int num = 16000, at = 32 * ql::controlChunkSize - 1;
    const auto out = fx.render (impulseAt (at, num));
    const int la = fx.engine.lookahead;

    // The dry is ducked to 0.45; the send gain is 0.8; the feedback min(0.6 + 0.15, 0.9) = 0.75.
    EXPECT_NEAR (out.getSample (0, at + la), 0.45f, 1e-6f);
    EXPECT_NEAR (out.getSample (0, at + 6000 + la), 0.8f, 1e-5f);
    EXPECT_NEAR (out.getSample (0, at + 12000 + la), 0.6f, 1e-5f);
    EXPECT_NEAR (out.getMagnitude (0, at + la + 1, 6000 - 2), 0.0f, 1e-5f);
    EXPECT_NEAR (out.getMagnitude (1, 0, num), 0.0f, 1e-6f); // Stereo: the left repeats stay left
}

TEST (EngineStages, ReverbTypeSetsTheTail)
{
    // Tail energy between 0.5 s and 1 s after an impulse, for Room, Huge Space, Slap Room and an
    // out-of-range type (which is Slap Room).
    const auto tail = [] (int revType)
    {
        EffectEdition fx;
        fx.s.reverb = 1.0f;
        fx.s.revType = revType;
        fx.lane (ql::laneReverb, 1.0f);
        const int num = 60000, at = 1000;
        const auto out = fx.render (impulseAt (at, num));
        return std::make_pair (energy (out, 0, at + 24000, at + 48000) + energy (out, 1, at + 24000, at + 48000), out);
    };

    const auto room = tail (0), huge = tail (5), slap = tail (6), beyond = tail (99);
    EXPECT_GT (huge.first, 10.0 * room.first);
    EXPECT_GT (room.first, 3.0 * slap.first);
    EXPECT_EQ (largestDifference (beyond.second, slap.second, 0, 60000), 0.0);
}

TEST (EngineStages, TapeStopSlowsTheLastBeatsBeforeTheGapAndEndFillOneMakesItABar)
{
    struct Case
    {
        double tapeStop;
        int endFill;
        double stopBeat;  // where the stop begins (gap at 15 in a 4-bar build)
    };

    for (const auto& c : { Case { 2.0, 0, 13.0 }, Case { 1.0, 1, 11.0 } })
    {
        SCOPED_TRACE (c.stopBeat);
        EffectEdition fx;
        fx.s.dropGap = 1.0;
        fx.s.tapeStop = c.tapeStop;
        fx.s.endFill = c.endFill;
        const double from = 10.0;
        const int num = (int) ((16.0 - from) * samplesPerBeat) - 100;
        const auto input = tone (300.0, rate, num);
        const auto out = fx.render (input, 512, from);
        const int la = fx.engine.lookahead;
        const auto at = [&] (double beat) { return (int) ((beat - from) * samplesPerBeat); };

        // Untouched up to the stop, slowed down during it, silent in the gap.
        for (int i = 0; i < at (c.stopBeat) - la; ++i)
            ASSERT_EQ (out.getSample (0, i + la), input.getSample (0, i)) << i;
        double moved = 0.0;
        for (int i = at (c.stopBeat + 0.5); i < at (c.stopBeat + 1.0); ++i)
            moved = std::max (moved, (double) std::abs (out.getSample (0, i + la) - input.getSample (0, i)));
        EXPECT_GT (moved, 0.1);
        EXPECT_EQ (out.getMagnitude (0, at (15.0) + la, num - at (15.0) - la), 0.0f);
    }
}

TEST (EngineStages, VolumeTrimsTheOutput)
{
    EffectEdition fx;
    fx.s.out = -6.0f;
    const int num = 4800;
    const auto input = constant (num, 0.25f);
    const auto out = fx.render (input);
    EXPECT_NEAR (out.getSample (0, num - 1), 0.25f * std::pow (10.0f, -6.0f / 20.0f), 1e-6f);
}
