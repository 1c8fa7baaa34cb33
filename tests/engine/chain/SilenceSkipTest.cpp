// The stages that take a chunk of silence at rest without running their filters and lines (the
// input path, the echo, the sweep filters, the width stage, the capture ring, the output stage's
// dynamics and look-ahead) must put out exactly what running them would: sound, a long silence in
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

/** A second of tone and noise, a silence (long enough for the echo's repeats to die away in it), a second of tone again. */
juce::AudioBuffer<float> soundSilenceSound (int silenceSeconds)
{
    const int second = (int) rate, num = (2 + silenceSeconds) * second;
    juce::AudioBuffer<float> b (2, num);
    b.clear();
    std::uint32_t state = 5u;
    for (int i = 0; i < num; ++i)
    {
        if (i >= second && i < (1 + silenceSeconds) * second)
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
    std::int64_t echoSkips = 0, filterSkips = 0, outputSkips = 0, widthSkips = 0, ringSkips = 0, inputSkips = 0;
};

/** What the output stage does besides passing the sound on. */
enum class Dynamics
{
    none,
    all,         // automatic gain, compressor, limiter and pan
    limiterOnly, // the limiter alone, still releasing when the silence reaches it
    autoGainOnly // the automatic gain alone, its factor still moving when the silence reaches it
};

Run render (bool skips, int outputChannels, int block, int firstEchoType, Dynamics dynamics, int silenceSeconds,
            bool endFill, bool inputShift)
{
    // With the end fill, the second build's last two beats (a 1/16 repeat over the silent ring)
    // start in the silence and run on into the returning sound.
    chaintest::EffectEdition fx (rate, endFill ? 145.45 : 120.0);
    if (endFill)
        fx.s.endFill = 4;
    // A capture ring of 2 s, as short settings make it: it holds only +0 two seconds into the silence.
    ql::LineSpans spans;
    spans.captureSeconds = 2.0;
    fx.engine.prepare (rate, 512, spans);
    fx.s.delay = 0.6f;
    fx.s.echoTime = 0;
    fx.s.echoFb = 0.2f;
    fx.s.echoType = firstEchoType;
    fx.s.hp = 0.3f;
    fx.s.lp = 0.5f;
    fx.s.width = 0.8f; // widening, through the width line in all but the first type
    fx.lane (ql::laneWidth, 1.0f);
    fx.s.widthType = (firstEchoType + 1) % 4;
    // Lanes that move all through the silence: the sends and both filters ride lines over the build.
    for (const int id : { ql::laneDelay, ql::laneHp, ql::laneLp, ql::laneReverb })
    {
        fx.lanes->on[(size_t) id] = true;
        for (int i = 0; i < ql::laneResolution; ++i)
            fx.lanes->curves[(size_t) id][(size_t) i] = 0.5f + 0.5f * (float) std::sin (0.05 * i * (id + 1));
    }
    if (dynamics != Dynamics::none)
    {
        // The dynamics at work on the sound and no echo or reverb tail: the silence reaches the
        // output stage at once, while its followers and the limiter's gain are still on their way
        // back, and the sound returns before the followers have decayed to nothing.
        fx.s.limOn = true;
        fx.s.ceiling = -12.0f;
        fx.s.delay = 0.0f;
        fx.s.reverb = 0.0f;
        fx.lanes->on[(size_t) ql::laneDelay] = fx.lanes->on[(size_t) ql::laneReverb] = false;
    }
    if (dynamics == Dynamics::autoGainOnly)
    {
        fx.s.limOn = false;
        fx.s.autoGain = true;
    }
    if (dynamics == Dynamics::all)
    {
        fx.s.autoGain = true;
        fx.s.compOn = true;
        fx.s.compThresh = -30.0f;
        fx.s.pan = -0.4f;
    }
    ql::EngineTestAccess::effects (fx.engine).echoReverbStage.skipSilence = skips;
    ql::EngineTestAccess::effects (fx.engine).sweep.skipSilence = skips;
    ql::EngineTestAccess::effects (fx.engine).output.skipSilence = skips;
    ql::EngineTestAccess::effects (fx.engine).bandWidth.skipSilence = skips;
    ql::EngineTestAccess::effects (fx.engine).captureRing.skipSilence = skips;
    ql::EngineTestAccess::effects (fx.engine).input.skipSilence = skips;
    // With the input shifted: unshifted through the first sound, up an octave from 50 ms into
    // the silence (the shifter then reads the sound and the silence its line took while the
    // path was skipped) for half a second, unshifted again (the glide dies away), and up again
    // just before the sound returns, the glide under way when it does.
    if (inputShift)
        fx.lane (ql::lanePitch, 0.75f);

    const auto in = soundSilenceSound (silenceSeconds);
    const int num = in.getNumSamples();
    Run r;
    r.out.setSize (outputChannels, num);
    r.out.clear();
    const int lateTurn = (int) ((1.0 + silenceSeconds - 0.05) * rate);
    for (int pos = 0, k = 0; pos < num; pos += block, ++k)
    {
        // Just before the sound returns, the Haas type at a width it has not had: its glide is
        // still moving when the sound arrives.
        if (inputShift)
            fx.s.pitch = (pos >= (int) (1.05 * rate) && pos < (int) (1.5 * rate)) || pos > lateTurn ? 12.0f : 0.0f;
        if (pos <= lateTurn && lateTurn < pos + block)
        {
            fx.s.widthType = 1;
            fx.s.width = 0.55f;
        }
        // Knobs turned during the silence too: the echo's character (the Tape wow's phase runs on),
        // the filter amounts, which move the cutoffs, and the output level, which ramps.
        if (pos > (int) (3 * rate) && k % 200 == 0)
        {
            fx.s.out = fx.s.out < -3.0f ? 0.0f : -6.0f;
            // The width's type and amount: the Haas glide and the width modulation move on.
            fx.s.widthType = (fx.s.widthType + 1) % 4;
            fx.s.width = fx.s.width > 0.5f ? 0.3f : 0.8f;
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
    r.outputSkips = ql::EngineTestAccess::effects (fx.engine).output.skippedParts;
    r.widthSkips = ql::EngineTestAccess::effects (fx.engine).bandWidth.skippedParts;
    r.ringSkips = ql::EngineTestAccess::effects (fx.engine).captureRing.skippedParts;
    r.inputSkips = ql::EngineTestAccess::effects (fx.engine).input.skippedParts;
    return r;
}
} // namespace

TEST (SilenceSkip, SilenceAtRestComesOutBitForBitAsProcessed)
{
    struct Case
    {
        const char* name;
        int outputChannels, block, echoType;
        Dynamics dynamics;
        int silenceSeconds;
        bool endFill = false, inputShift = false;
    };
    // Blocks that cut the 32-sample chunks into parts, mono and stereo, from the plain and the Tape
    // echo, with the output's dynamics off and on.
    const Case cases[] { { "stereo, 512", 2, 512, 0, Dynamics::none, 12 },
                         { "mono, 100", 1, 100, 3, Dynamics::none, 12 },
                         { "stereo, 37", 2, 37, 4, Dynamics::none, 12 },
                         { "stereo, 256, dynamics", 2, 256, 1, Dynamics::all, 5 },
                         { "mono, 45, dynamics", 1, 45, 2, Dynamics::all, 5 },
                         { "stereo, 64, limiter", 2, 64, 0, Dynamics::limiterOnly, 1 },
                         { "stereo, 128, automatic gain", 2, 128, 0, Dynamics::autoGainOnly, 4 },
                         { "stereo, 256, end fill", 2, 256, 0, Dynamics::none, 12, true },
                         { "stereo, 192, input shifted", 2, 192, 3, Dynamics::none, 12, false, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto on = render (true, c.outputChannels, c.block, c.echoType, c.dynamics, c.silenceSeconds, c.endFill,
                                c.inputShift);
        const auto off = render (false, c.outputChannels, c.block, c.echoType, c.dynamics, c.silenceSeconds, c.endFill,
                                 c.inputShift);

        if (c.dynamics == Dynamics::none && ! c.inputShift) // the shifted tape echo rings longer
        {
            EXPECT_GT (on.echoSkips, 1000);
            EXPECT_GT (on.filterSkips, 1000);
        }
        EXPECT_GT (on.outputSkips, 300);
        EXPECT_GT (on.widthSkips, 300);
        EXPECT_EQ (off.widthSkips, 0);
        if (c.silenceSeconds > 2)
            EXPECT_GT (on.ringSkips, 300);
        EXPECT_EQ (off.ringSkips, 0);
        EXPECT_GT (on.inputSkips, 300);
        EXPECT_EQ (off.inputSkips, 0);
        EXPECT_EQ (off.echoSkips, 0);
        EXPECT_EQ (off.filterSkips, 0);
        EXPECT_EQ (off.outputSkips, 0);

        // The second burst must sound (and differ from silence) for the comparison to mean anything.
        const double back = 1.0 + c.silenceSeconds;
        EXPECT_GT (chaintest::rms (on.out, 0, (int) ((back + 0.2) * rate), (int) ((back + 0.8) * rate)), 0.01);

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
