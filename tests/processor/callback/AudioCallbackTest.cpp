// The audio callback around the render step: resync and stop, a busy model lock, the
// sidechain trigger, preview and Build On restarts, pre-roll and the meters.

#include "support/ProcessorTestAccess.h"
#include "processor/callback/CallbackRig.h"

namespace
{
using namespace testaudio;
using Edition = QuillonAudioProcessor::Edition;
// Song beats per sample in the rig, so 512 * bps is one 512-sample block and 1024 * bps two.
constexpr double bps = CallbackRig::beatsPerSample;

// Counts exact matches of one call name in an engine's call log.
int count (const std::vector<std::string>& calls, const std::string& what)
{
    return (int) std::count (calls.begin(), calls.end(), what);
}

TEST (AudioCallback, ResyncOnPlayStartAndJumpsWhereTheBuildFollowsTheSong)
{
    // Each case plays a stopped block, then two blocks in step from beat 4, then a third moved by
    // jump; in trigMode 0 a move of 0.02 beat is tolerated and 0.021 or -4 causes a second resync,
    // while instrument trigModes 1 and 2 never resync, not even on starting; the effect edition
    // resyncs in trigMode 1 as well.
    struct Case
    {
        Edition edition;
        float trigMode;
        double jump;     // song position move after the second block
        int resyncs;     // start + jump
    };
    const Case cases[] {
        { Edition::instrument, 0.0f, 0.0, 1 },   { Edition::instrument, 0.0f, 0.02, 1 },
        { Edition::instrument, 0.0f, 0.021, 2 }, { Edition::instrument, 0.0f, -4.0, 2 },
        { Edition::instrument, 1.0f, 4.0, 0 },   { Edition::instrument, 2.0f, 4.0, 0 },
        { Edition::effect, 1.0f, 0.021, 2 },     { Edition::effect, 0.0f, 0.02, 1 },
    };

    for (const auto& c : cases)
    {
        CallbackRig rig (c.edition, true);
        rig.set ("trigMode", c.trigMode);
        rig.playStopped();
        rig.playAt (4.0);
        rig.playAt (4.0 + 512 * bps);
        rig.playAt (4.0 + 1024 * bps + c.jump);
        EXPECT_EQ (count (rig.a.calls, "resync"), c.resyncs) << c.trigMode << " " << c.jump;
        // Engine b is never resynced, whatever the case.
        EXPECT_EQ (count (rig.b.calls, "resync"), 0);
    }
}

TEST (AudioCallback, StopReachesBothEnginesEvenAfterABusyBlock)
{
    CallbackRig rig (Edition::instrument, true);
    rig.playAt (0.0);
    rig.playAt (512 * bps);
    // No stop while the transport keeps running.
    EXPECT_EQ (count (rig.a.calls, "stop"), 0);

    rig.playStopped();
    EXPECT_EQ (count (rig.a.calls, "stop"), 1);
    EXPECT_EQ (count (rig.b.calls, "stop"), 1);

    // Stopped while a setter holds the lock: done in the next block that takes it, first.
    rig.playAt (0.0);
    rig.a.clear();
    rig.b.clear();
    {
        const juce::SpinLock::ScopedLockType held (rig.processor->getModelLock());
        rig.playStopped();
    }
    EXPECT_TRUE (rig.a.calls.empty());
    // The stop was not delivered while the lock was held, only marked pending.
    EXPECT_TRUE (rig.view().stopPending);

    rig.playAt (0.0); // and the transport already runs again
    // The pending stop is delivered before the resync of the transport that is running again, and
    // b gets the stop as well.
    EXPECT_EQ (rig.a.calls, (std::vector<std::string> { "stop", "resync" }));
    EXPECT_EQ (rig.b.calls, (std::vector<std::string> { "stop" }));
    EXPECT_FALSE (rig.view().stopPending);
}

TEST (AudioCallback, BusyInstrumentBlockIsSilentAndItsMidiComesNext)
{
    CallbackRig rig (Edition::instrument, true);
    rig.set ("trigMode", 1.0f);
    rig.playAt (0.0);
    rig.a.clear();

    {
        const juce::SpinLock::ScopedLockType held (rig.processor->getModelLock());
        // Events at offsets 300 and 400 arrive while the lock is held: nothing renders, the output
        // stays silent, and both events are queued (pendingMidi 2) without being applied
        // (heldNotes 0).
        rig.playAt (512 * bps, events ({ { 300, noteOn (60) }, { 400, controller (1, 5) } }));
    }
    EXPECT_TRUE (rig.a.renders.empty());
    EXPECT_EQ (rig.buffer.getMagnitude (0, rig.block), 0.0f);
    EXPECT_EQ (rig.view().heldNotes, 0);
    EXPECT_EQ (rig.view().pendingMidi, 2);

    // Handled at the start of the next block that takes the lock.
    rig.playAt (1024 * bps);
    EXPECT_EQ (rig.view().heldNotes, 1);
    EXPECT_EQ (rig.view().pendingMidi, 0);
    EXPECT_TRUE (rig.view().triggered);
    // The trigger lands at the start of the next block, 1024 * bps, not at the note's old offset,
    // because the queued events are applied at that block's start.
    EXPECT_DOUBLE_EQ (rig.view().triggerPpq, 1024 * bps);
    ASSERT_EQ (rig.a.blockRenders().size(), 1u);
    EXPECT_TRUE (rig.a.blockRenders()[0].running);
}

TEST (AudioCallback, BusyEffectBlockPassesItsInputDelayedByTheLatency)
{
    CallbackRig rig (Edition::effect, true);
    ASSERT_EQ (rig.processor->getLatencySamples(), 72);

    // The last argument is a constant input level: the busy block that follows gives out 72
    // samples of this block's 0.1, then its own 0.2.
    rig.play (ScriptedPlayHead::at (0.0, CallbackRig::bpm), {}, -1, 0.1f);
    {
        const juce::SpinLock::ScopedLockType held (rig.processor->getModelLock());
        rig.play (ScriptedPlayHead::at (512 * bps, CallbackRig::bpm), {}, -1, 0.2f);
    }

    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_FLOAT_EQ (rig.buffer.getSample (ch, 0), 0.1f);
        EXPECT_FLOAT_EQ (rig.buffer.getSample (ch, 71), 0.1f);
        EXPECT_FLOAT_EQ (rig.buffer.getSample (ch, 72), 0.2f);
        EXPECT_FLOAT_EQ (rig.buffer.getSample (ch, 511), 0.2f);
    }

    // Left and right stay apart.
    rig.input = [] (int ch, int) { return ch == 0 ? 0.3f : -0.3f; };
    {
        const juce::SpinLock::ScopedLockType held (rig.processor->getModelLock());
        rig.play (ScriptedPlayHead::at (1024 * bps, CallbackRig::bpm));
    }
    EXPECT_FLOAT_EQ (rig.buffer.getSample (0, 100), 0.3f);
    EXPECT_FLOAT_EQ (rig.buffer.getSample (1, 100), -0.3f);

    // A track that differs from sample to sample comes out of busy blocks as itself, 72 samples
    // late, across the ring's ends (a block runs round it several times) and from block to block.
    int played = 0;
    // Every sample in the stream has its own value: input sample n, counted across blocks through
    // played, is ±(n + 1) * 1e-4.
    rig.input = [&played] (int ch, int i) { return (ch == 0 ? 1.0f : -1.0f) * (float) (played + i + 1) * 1.0e-4f; };
    std::vector<float> left, right;
    for (int k = 0; k < 3; ++k, played += 512)
    {
        const juce::SpinLock::ScopedLockType held (rig.processor->getModelLock());
        rig.play (ScriptedPlayHead::at ((1536 + played) * bps, CallbackRig::bpm));
        for (int i = 0; i < 512; ++i)
        {
            left.push_back (rig.buffer.getSample (0, i));
            right.push_back (rig.buffer.getSample (1, i));
        }
    }
    int wrong = 0;
    // With a 72-sample delay, output sample i holds input sample i - 72, so its value is (i - 71)
    // * 1e-4; the first 72 samples still hold the earlier constant input and are skipped.
    for (int i = 72; i < (int) left.size(); ++i)
        wrong += left[(size_t) i] == (float) (i - 71) * 1.0e-4f && right[(size_t) i] == -(float) (i - 71) * 1.0e-4f ? 0 : 1;
    EXPECT_EQ (wrong, 0);
}

TEST (AudioCallback, SidechainTriggerFiresThenHoldsUntilReArmed)
{
    // 100 ms blocks; threshold -20 dB (0.1). A level of 0.12 for 10 ms, nothing for 30 ms, then
    // 0.12 again: the follower falls below half the threshold after about 26 ms, but the second
    // rise must wait for the 60 ms hold.
    CallbackRig rig (Edition::instrument, true, 4800, true);
    rig.set ("trigMode", 2.0f);
    rig.set ("trigThresh", -20.0f);

    // Build restarts are the running renders that begin at build beat 0; their start offsets are
    // gathered in the block.
    const auto triggerStarts = [&rig] {
        std::vector<int> starts;
        for (const auto& r : rig.a.blockRenders())
            if (r.running && r.buildBeat == 0.0)
                starts.push_back (r.start);
        return starts;
    };

    // 480 samples are 10 ms, so 48 samples make a millisecond: the level returns at 1920 (40 ms),
    // but the second trigger comes only at 2880, 60 ms after the first.
    rig.input = [] (int, int i) { return i < 480 || i >= 1920 ? 0.12f : 0.0f; };
    rig.playAt (0.0);
    EXPECT_EQ (triggerStarts(), (std::vector<int> { 0, 2880 }));

    // A steady level fires no more.
    rig.a.clear();
    rig.input = [] (int, int) { return 0.12f; };
    rig.playAt (4800 * bps);
    EXPECT_TRUE (triggerStarts().empty());

    // A broken sample does not hold the follower up: silence re-arms it, the next rise fires.
    rig.input = [] (int, int i) { return i == 0 ? std::numeric_limits<float>::infinity() : 0.0f; };
    rig.playAt (9600 * bps);
    rig.a.clear();
    rig.input = [] (int, int i) { return i >= 100 ? 0.5f : 0.0f; };
    rig.playAt (14400 * bps);
    EXPECT_EQ (triggerStarts(), (std::vector<int> { 100 }));
}

TEST (AudioCallback, SidechainTriggerNeedsItsModeAnInputAndAPlayingHost)
{
    struct Case
    {
        const char* what;
        float trigMode;
        bool sidechain;
        bool playing;
    };
    // Each case takes away one of the three conditions, and with a level of 0.9 on the input
    // nothing may trigger.
    const Case cases[] {
        { "synced mode", 0.0f, true, true },
        { "no sidechain", 2.0f, false, true },
        { "host stopped", 2.0f, true, false },
    };

    for (const auto& c : cases)
    {
        CallbackRig rig (Edition::instrument, true, 512, c.sidechain);
        rig.set ("trigMode", c.trigMode);
        rig.input = [] (int, int) { return 0.9f; };
        c.playing ? rig.playAt (0.0) : rig.playStopped();
        EXPECT_FALSE (rig.view().triggered) << c.what;
    }
}

TEST (AudioCallback, PreviewRestartsWhenSwitchedOnOrThePatternChangesWhileStopped)
{
    CallbackRig rig (Edition::instrument, true);
    rig.set ("preview", 1.0f);
    rig.playStopped();
    rig.playStopped();
    // The preview starts from 0 in the first stopped block and advances a block per block, so two
    // blocks put it at 1024 * bps.
    EXPECT_NEAR (rig.view().previewBeat, 1024 * bps, 1.0e-12);

    rig.set ("pattern", 3.0f);
    rig.playStopped();
    EXPECT_NEAR (rig.view().previewBeat, 512 * bps, 1.0e-12); // restarted, then played one block

    // While the host plays, a pattern change leaves the preview position alone.
    rig.playAt (0.0);
    rig.set ("pattern", 4.0f);
    rig.playAt (512 * bps);
    EXPECT_NEAR (rig.view().previewBeat, 512 * bps, 1.0e-12);

    // Switched off and on again: from the start.
    rig.set ("preview", 0.0f);
    rig.playStopped();
    rig.set ("preview", 1.0f);
    rig.playStopped();
    EXPECT_NEAR (rig.view().previewBeat, 512 * bps, 1.0e-12);
}

TEST (AudioCallback, BuildOnOpensAWindowFromTheNearestBeat)
{
    // Song position and the expected window start, the nearest whole beat: 17.5 goes to 18, 17.4
    // to 17, and -2.5 to -3, away from zero.
    const std::pair<double, double> cases[] { { 17.5, 18.0 }, { 17.4, 17.0 }, { -2.5, -3.0 } };

    for (const auto& [song, start] : cases)
    {
        CallbackRig rig (Edition::effect, true);
        rig.set ("fxMode", 2.0f);
        rig.playAt (song - 512 * bps);
        rig.set ("buildOn", 1.0f);
        rig.playAt (song);
        EXPECT_TRUE (rig.view().buildOnWindow);
        EXPECT_DOUBLE_EQ (rig.view().buildOnStart, start);
    }

    // While stopped it restarts the preview position instead.
    CallbackRig rig (Edition::instrument, true);
    rig.set ("preview", 1.0f);
    rig.playStopped();
    rig.playStopped();
    rig.set ("buildOn", 1.0f);
    rig.playStopped();
    EXPECT_NEAR (rig.view().previewBeat, 512 * bps, 1.0e-12);
}

TEST (AudioCallback, PreRollWaitsAtTheBuildStartUntilSongPositionZero)
{
    for (const auto edition : { Edition::instrument, Edition::effect })
    {
        CallbackRig rig (edition, true);
        // The block before reaches song position -100 * bps; the next block starts there, 100
        // samples before zero.
        rig.playAt (-100 * bps - 512 * bps);
        rig.a.clear();
        rig.playAt (-100 * bps);

        const auto r = rig.a.blockRenders();
        ASSERT_EQ (r.size(), 2u);
        EXPECT_EQ (r[0].num, 100);
        EXPECT_FALSE (r[0].running);
        // The first 100 samples render with the build not running and held at its start; the rest
        // run from build beat 0.
        EXPECT_EQ (r[0].buildBeat, 0.0);
        EXPECT_EQ (r[1].start, 100);
        EXPECT_TRUE (r[1].running);
        EXPECT_NEAR (r[1].buildBeat, 0.0, 1.0e-12);
        EXPECT_GE (r[1].songBeat, 0.0);
    }
}

TEST (AudioCallback, MetersKeepTheLargestReductionUntilTaken)
{
    CallbackRig rig (Edition::instrument, true);
    auto& p = *rig.processor;

    // Meter pair: a compressor reduction in dB and a limiter gain; a gain of 0.5 reads as 20 *
    // log10 (2) = 6.0206 dB.
    rig.a.meters = { 6.0f, 0.5f };
    rig.playAt (0.0);
    EXPECT_FLOAT_EQ (p.compReduction.load(), 6.0f);
    EXPECT_NEAR (p.limiterReduction.load(), 6.0206f, 1.0e-3f);
    EXPECT_FLOAT_EQ (p.liveBuild.load(), 0.5f);

    rig.a.meters = { 2.0f, 0.9f };
    rig.playAt (512 * bps);
    // The smaller reduction of 2 dB does not replace the 6 dB held until exchange takes it and
    // leaves 0.
    EXPECT_FLOAT_EQ (p.compReduction.exchange (0.0f), 6.0f);

    rig.a.meters = { 1.0f, 0.0f }; // a limiter gain of 0 reads as 60 dB
    rig.playAt (1024 * bps);
    EXPECT_FLOAT_EQ (p.compReduction.load(), 1.0f);
    // After the take, the next block stores its own 1 dB.
    EXPECT_FLOAT_EQ (p.limiterReduction.load(), 60.0f);
}

TEST (AudioCallback, LaneEditsReachTheEngineInTheNextBlock)
{
    CallbackRig rig (Edition::instrument, true);
    auto& p = *rig.processor;
    rig.playAt (0.0);
    // The engine's render record carries point 500 of the build lane as the processor holds it.
    EXPECT_EQ (rig.a.renders.back().dryWetPoint, p.laneCurve[ql::laneBuild][500].load());

    ProcessorTestAccess::model (p).laneCurve[ql::laneBuild][500] = 0.123f;
    // Flips the pitch lane on or off, whichever it is not, so the next render must see the new
    // state.
    ProcessorTestAccess::model (p).laneOnRef[ql::lanePitch].set (p.laneOnRef[ql::lanePitch].isOn() ? 0.0f : 1.0f);
    rig.playAt (512 * bps);
    EXPECT_EQ (rig.a.renders.back().dryWetPoint, 0.123f);
    EXPECT_EQ (rig.a.renders.back().pitchLaneOn, p.laneOnRef[ql::lanePitch].isOn());

    // Values another processor stores are no reason to miss this one's.
    QuillonAudioProcessor other (Edition::effect);
    ProcessorTestAccess::model (other).laneCurve[3][3] = 0.5f;
    ProcessorTestAccess::model (p).laneCurve[ql::laneBuild][500].store (0.75f, std::memory_order_relaxed);
    rig.playAt (1024 * bps);
    EXPECT_EQ (rig.a.renders.back().dryWetPoint, 0.75f);
}

TEST (AudioCallback, EmptyAndUnpreparedBlocksRenderNothing)
{
    CallbackRig rig (Edition::effect, true);
    // A block of zero samples: its note is still applied, but nothing is rendered.
    rig.playAt (0.0, events ({ { 0, noteOn (60) } }), 0);
    EXPECT_TRUE (rig.a.blockRenders().empty());
    EXPECT_EQ (rig.view().heldNotes, 1);

    QuillonAudioProcessor fresh (Edition::instrument);
    juce::AudioBuffer<float> buffer (2, 64);
    // Zeroes the new buffer, so the single 1.0 at sample 3 is the only thing that could leak
    // through.
    buffer.applyGain (0.0f);
    buffer.setSample (0, 3, 1.0f);
    juce::MidiBuffer midi;
    fresh.processBlock (buffer, midi);
    // A processor never prepared gives out silence: the input sample is gone.
    EXPECT_EQ (buffer.getMagnitude (0, 64), 0.0f);
}
} // namespace
