// The effect edition's build windows: cut at their edges inside a block, the engine swap when
// one ends, the tail of the old engine with the new one fading in, and how a tail ends.
// Stand-in engine A renders 0.25 and B 0.5, so the buffer shows who sounds, and how loud.

#include "processor/callback/CallbackRig.h"

namespace
{
using namespace testaudio;
using Edition = QuillonAudioProcessor::Edition;
constexpr double bps = CallbackRig::beatsPerSample;
constexpr int beat = 24000; // samples

/** An effect rig with a two-bar build (8 beats), on grid. */
struct WindowRig : CallbackRig
{
    explicit WindowRig (float fxMode) : CallbackRig (Edition::effect, true)
    {
        set ("fxMode", fxMode);
        set ("length", 1.0f); // 2 bars
        set ("offset", 11.0f);
    }

    /** Plays blocks from song position `from` (in samples) up to `to`, continuing the transport. */
    void run (juce::int64 from, juce::int64 to)
    {
        for (auto s = from; s < to; s += block)
            playAt ((double) s * bps);
    }
};

TEST (BuildWindows, OnceFromStartBarCutsTheBlockAtTheWindowEndAndSwapsEngines)
{
    WindowRig rig (1.0f);
    rig.set ("startBar", 3.0f); // beats 8 to 16

    rig.playAt (16.0 - 612 * bps);
    EXPECT_EQ (rig.view().currentEngine, 0);
    // The other engine hears the track too while a window runs, silently.
    ASSERT_FALSE (rig.b.renders.empty());
    EXPECT_FALSE (rig.b.renders.back().intoBlock);
    EXPECT_FALSE (rig.b.renders.back().running);

    rig.a.clear();
    rig.b.clear();
    rig.playAt (16.0 - 100 * bps);

    const auto a = rig.a.renders, b = rig.b.renders;
    ASSERT_EQ (a.size(), 2u);
    EXPECT_TRUE (a[0].intoBlock);
    EXPECT_EQ (a[0].num, 100);
    EXPECT_NEAR (a[0].buildBeat, 8.0 - 100 * bps, 1.0e-9);
    EXPECT_FALSE (a[0].effectsOff);

    // A rings out as the tail, its position held at the window's end; B carries the track.
    EXPECT_FALSE (a[1].intoBlock);
    EXPECT_EQ (a[1].start, 100);
    EXPECT_NEAR (a[1].heldAt, 8.0 - 1.0e-6, 1.0e-9);
    ASSERT_EQ (b.size(), 2u);
    EXPECT_FALSE (b[0].intoBlock); // in step with the track up to the window's end
    EXPECT_EQ (b[0].num, 100);
    EXPECT_TRUE (b[1].intoBlock);
    EXPECT_EQ (b[1].start, 100);
    EXPECT_EQ (b[1].buildBeat, 0.0);
    EXPECT_TRUE (b[1].effectsOff);
    EXPECT_EQ (rig.view().currentEngine, 1);
    EXPECT_EQ (rig.view().otherEngine, 0);
    EXPECT_EQ (rig.view().tailState, 1);

    // The new engine is silent for its look-ahead, then fades in over 25 ms under the tail.
    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_FLOAT_EQ (rig.buffer.getSample (ch, 99), 0.25f);
        EXPECT_FLOAT_EQ (rig.buffer.getSample (ch, 100 + 72), 0.25f);
        EXPECT_NEAR (rig.buffer.getSample (ch, 100 + 72 + 240), 0.25f + 0.5f * 0.2f, 1.0e-6f);
    }
}

TEST (BuildWindows, TailEndsAfterHalfASecondOfQuietOrThirtySeconds)
{
    for (const bool quiet : { true, false })
    {
        WindowRig rig (1.0f);
        rig.set ("startBar", 1.0f); // beats 0 to 8
        const juce::int64 end = 8 * beat + 512;
        rig.run (0, end);
        ASSERT_EQ (rig.view().tailState, 1);
        if (quiet)
            rig.a.level = 0.0f;

        const auto second = (juce::int64) CallbackRig::rate;
        rig.run (end, end + (quiet ? second / 2 : 29 * second));
        EXPECT_EQ (rig.view().tailState, 1);
        rig.run (end + (quiet ? second / 2 : 29 * second), end + (quiet ? second : 31 * second));
        EXPECT_EQ (rig.view().tailState, 0) << quiet;
        EXPECT_EQ (rig.a.heldAt, -1.0);
    }
}

TEST (BuildWindows, TailFadesOutOverTenMillisecondsOnStopOrLoopMode)
{
    for (const bool stop : { true, false })
    {
        WindowRig rig (1.0f);
        rig.set ("startBar", 1.0f);
        rig.run (0, 8 * beat + 2 * (int) CallbackRig::rate); // the new engine has faded in

        if (stop)
            rig.playStopped();
        else
        {
            rig.set ("fxMode", 0.0f);
            rig.playAt ((8.0 * beat + 2.0 * CallbackRig::rate) * bps);
        }

        // B at full level (0.5), the tail (0.25) fading over 480 samples: cut, it would be gone.
        EXPECT_NEAR (rig.buffer.getSample (0, 240), 0.5f + 0.125f, 1.0e-6f) << stop;
        EXPECT_NEAR (rig.buffer.getSample (1, 479), 0.5f + 0.25f / 480.0f, 1.0e-6f);
        EXPECT_FLOAT_EQ (rig.buffer.getSample (0, 500), 0.5f);
        EXPECT_EQ (rig.view().tailState, 0);
    }
}

TEST (BuildWindows, BuildOnWindowStartsOnTheBeatRunsOnceAndFadesTheOldTail)
{
    WindowRig rig (2.0f);

    // Build On switched on at song beat 17.65 opens a window at 18, cut inside the block.
    rig.playAt (17.6);
    rig.set ("buildOn", 1.0f);
    rig.run (18 * beat - 100 - 16 * 512, 18 * beat - 100);
    rig.a.clear();
    rig.playAt (18.0 - 100 * bps);
    auto r = rig.a.blockRenders();
    ASSERT_EQ (r.size(), 2u);
    EXPECT_EQ (r[0].num, 100);
    EXPECT_TRUE (r[0].effectsOff);
    EXPECT_FALSE (r[1].effectsOff);
    EXPECT_NEAR (r[1].buildBeat, 0.0, 1.0e-9);

    // It runs for one build length, then the engines trade places, once.
    rig.run (18 * beat + 412, 26 * beat + 1000);
    EXPECT_FALSE (rig.view().buildOnWindow);
    EXPECT_EQ (rig.view().currentEngine, 1);
    EXPECT_EQ (rig.view().tailState, 1);

    // A note at 30 opens the next window there; in its last beat the old tail fades away.
    rig.run (26 * beat + 1000, 30 * beat);
    rig.playAt (30.0, events ({ { 0, noteOn (60) } }));
    EXPECT_DOUBLE_EQ (rig.view().buildOnStart, 30.0);
    rig.run (30 * beat + 512, 37 * beat - 1000);
    EXPECT_EQ (rig.view().tailState, 1);
    rig.run (37 * beat - 1000, 37 * beat + 1000);
    EXPECT_EQ (rig.view().tailState, 0);
    rig.run (37 * beat + 1000, 38 * beat + 1000);
    EXPECT_EQ (rig.view().currentEngine, 0);
    EXPECT_EQ (rig.view().tailState, 1);
}

TEST (BuildWindows, LoopModeNeverCutsOrSwaps)
{
    WindowRig rig (0.0f);
    rig.playAt (8.0 - 100 * bps); // across the build's loop point
    rig.playAt (8.0 + 412 * bps);
    EXPECT_EQ (rig.a.blockRenders().size(), 2u);
    EXPECT_TRUE (rig.b.renders.empty());
    EXPECT_EQ (rig.view().currentEngine, 0);
    EXPECT_FALSE (rig.a.blockRenders()[1].effectsOff);
}

TEST (BuildWindows, PrepareDropsTheTailAndRestoresTheRoles)
{
    WindowRig rig (1.0f);
    rig.set ("startBar", 1.0f);
    rig.run (0, 8 * beat + 1000);
    ASSERT_EQ (rig.view().currentEngine, 1);

    rig.processor->prepareToPlay (CallbackRig::rate, rig.block);
    EXPECT_EQ (rig.view().currentEngine, 0);
    EXPECT_EQ (rig.view().tailState, 0);
    EXPECT_EQ (rig.a.heldAt, -1.0);
}
} // namespace

namespace
{
TEST (BuildWindows, TailAndBusyInputStayWithinTheLimitersCeiling)
{
    WindowRig rig (1.0f);
    rig.set ("startBar", 1.0f);
    rig.a.level = rig.b.level = 0.8f; // each below the default ceiling of -1 dB, not together
    rig.run (0, 8 * beat + 4 * 512);
    const float ceiling = std::pow (10.0f, -1.0f / 20.0f);
    EXPECT_NEAR (rig.buffer.getMagnitude (0, rig.block), ceiling, 1.0e-6f);

    rig.input = [] (int, int) { return 1.5f; };
    const juce::SpinLock::ScopedLockType held (rig.processor->getModelLock());
    rig.run (8 * beat + 4 * 512, 8 * beat + 6 * 512);
    EXPECT_NEAR (rig.buffer.getMagnitude (0, rig.block), ceiling, 1.0e-6f);
}
} // namespace
