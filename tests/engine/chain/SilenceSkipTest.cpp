// The stages that take a chunk of silence at rest without running their filters and lines (the
// echo, the sweep filters) must put out exactly what running them would: sound, a long silence in
// which the lanes, the echo's character and the filter knobs keep moving, then sound again, rendered
// with the skips on and off, must agree bit for bit (the sign of every zero included), and the
// skips must really have been taken.

#include "ChainKit.h"
#include "support/EngineTestAccess.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
constexpr double rate = 48000.0;

/** A second of tone and noise, twelve of silence (the echo's repeats die away in them), a second of tone again. */
juce::AudioBuffer<float> soundSilenceSound()
{
    const int second = (int) rate, num = 14 * second;
    juce::AudioBuffer<float> b (2, num);
    b.clear();
    std::uint32_t state = 5u;
    for (int i = 0; i < num; ++i)
    {
        if (i >= second && i < 13 * second)
            continue;
        for (int ch = 0; ch < 2; ++ch)
        {
            state = state * 1664525u + 1013904223u;
            const float noise = (float) (state >> 8) / (float) (1u << 24) - 0.5f;
            const double t = i / rate;
            b.setSample (ch, i, 0.4f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * (150.0 + 70.0 * ch) * t)
                                    + 0.2f * noise);
        }
    }
    return b;
}

struct Run
{
    juce::AudioBuffer<float> out;
    std::int64_t echoSkips = 0, filterSkips = 0;
};

Run render (bool skips, int outputChannels, int block, int firstEchoType)
{
    chaintest::EffectEdition fx (rate);
    fx.s.delay = 0.6f;
    fx.s.echoTime = 0;
    fx.s.echoFb = 0.2f;
    fx.s.echoType = firstEchoType;
    fx.s.hp = 0.3f;
    fx.s.lp = 0.5f;
    // Lanes that move all through the silence: the sends and both filters ride lines over the build.
    for (const int id : { ql::laneDelay, ql::laneHp, ql::laneLp, ql::laneReverb })
    {
        fx.lanes->on[(size_t) id] = true;
        for (int i = 0; i < ql::laneResolution; ++i)
            fx.lanes->curves[(size_t) id][(size_t) i] = 0.5f + 0.5f * (float) std::sin (0.05 * i * (id + 1));
    }
    ql::EngineTestAccess::effects (fx.engine).echoReverbStage.skipSilence = skips;
    ql::EngineTestAccess::effects (fx.engine).sweep.skipSilence = skips;

    const auto in = soundSilenceSound();
    const int num = in.getNumSamples();
    Run r;
    r.out.setSize (outputChannels, num);
    r.out.clear();
    for (int pos = 0, k = 0; pos < num; pos += block, ++k)
    {
        // Knobs turned during the silence too: the echo's character (the Tape wow's phase runs on)
        // and the filter amounts, which move the cutoffs.
        if (pos > (int) (3 * rate) && k % 200 == 0)
        {
            fx.s.echoType = (fx.s.echoType + 1) % 5;
            fx.s.lp = fx.s.lp > 0.4f ? 0.1f : 0.7f;
            fx.s.hp = fx.s.hp > 0.2f ? 0.0f : 0.4f;
        }
        const int n = std::min (block, num - pos);
        const double beat = (double) pos / fx.sr * fx.bpm / 60.0;
        fx.engine.process ({ &r.out, pos, n, beat, fx.bpm, true, beat, &in }, fx.s, *fx.lanes);
    }
    r.echoSkips = ql::EngineTestAccess::effects (fx.engine).echoReverbStage.skippedParts;
    r.filterSkips = ql::EngineTestAccess::effects (fx.engine).sweep.skippedParts;
    return r;
}
} // namespace

TEST (SilenceSkip, SilenceAtRestComesOutBitForBitAsProcessed)
{
    struct Case
    {
        const char* name;
        int outputChannels, block, echoType;
    };
    // Blocks that cut the 32-sample chunks into parts, mono and stereo, from the plain and the Tape echo.
    const Case cases[] { { "stereo, 512", 2, 512, 0 }, { "mono, 100", 1, 100, 3 }, { "stereo, 37", 2, 37, 4 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto on = render (true, c.outputChannels, c.block, c.echoType);
        const auto off = render (false, c.outputChannels, c.block, c.echoType);

        EXPECT_GT (on.echoSkips, 1000);
        EXPECT_GT (on.filterSkips, 1000);
        EXPECT_EQ (off.echoSkips, 0);
        EXPECT_EQ (off.filterSkips, 0);

        // The second burst must sound (and differ from silence) for the comparison to mean anything.
        EXPECT_GT (chaintest::rms (on.out, 0, (int) (13.2 * rate), (int) (13.8 * rate)), 0.01);

        const int num = on.out.getNumSamples();
        for (int ch = 0; ch < c.outputChannels; ++ch)
        {
            int firstDifference = -1;
            for (int i = 0; i < num && firstDifference < 0; ++i)
                if (std::memcmp (on.out.getReadPointer (ch) + i, off.out.getReadPointer (ch) + i, sizeof (float)) != 0)
                    firstDifference = i;
            EXPECT_EQ (firstDifference, -1) << "channel " << ch;
        }
    }
}
