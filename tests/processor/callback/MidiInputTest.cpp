// MIDI into the audio callback: notes split the block at their sample, learned controllers,
// MIDI-only notes, clip capture and all-notes-off, with held notes always coming back to 0.

#include "processor/callback/CallbackRig.h"

namespace
{
using namespace testaudio;
using Edition = QuillonAudioProcessor::Edition;
constexpr double bps = CallbackRig::beatsPerSample;

TEST (MidiInput, NoteOnSplitsTheBlockAndRestartsTheTriggeredBuild)
{
    CallbackRig rig (Edition::instrument, true);
    rig.set ("trigMode", 1.0f); // MIDI Trigger
    rig.playAt (8.0);
    rig.a.clear();

    rig.playAt (8.0 + 512 * bps, events ({ { 100, noteOn (60) } }));

    const auto r = rig.a.blockRenders();
    ASSERT_EQ (r.size(), 2u);
    EXPECT_EQ (r[0].start, 0);
    EXPECT_EQ (r[0].num, 100);
    EXPECT_FALSE (r[0].running); // not triggered yet: the old state
    EXPECT_EQ (r[1].start, 100);
    EXPECT_EQ (r[1].num, 412);
    EXPECT_TRUE (r[1].running);
    EXPECT_DOUBLE_EQ (r[1].buildBeat, 0.0);
    EXPECT_TRUE (r[1].notesHeld);

    // The next block runs on from the note, and no resync is asked in this mode.
    rig.a.clear();
    rig.playAt (8.0 + 1024 * bps);
    ASSERT_EQ (rig.a.blockRenders().size(), 1u);
    EXPECT_NEAR (rig.a.blockRenders()[0].buildBeat, 412 * bps, 1.0e-12);
    EXPECT_TRUE (rig.a.calls.empty());

    // The song moves back before the trigger: the build stops.
    rig.a.clear();
    rig.playAt (2.0);
    EXPECT_FALSE (rig.a.blockRenders()[0].running);
    EXPECT_FALSE (rig.view().triggered);
}

TEST (MidiInput, NoteWhileStoppedPlaysTheBuildFromItsStartUntilTheLastNoteOff)
{
    CallbackRig rig (Edition::instrument, true);
    rig.playStopped();
    rig.playStopped();
    rig.a.clear();

    rig.playStopped (events ({ { 200, noteOn (60) }, { 300, noteOn (64) } }));
    auto r = rig.a.blockRenders();
    ASSERT_EQ (r.size(), 3u);
    EXPECT_FALSE (r[0].running);
    EXPECT_TRUE (r[1].running);
    EXPECT_DOUBLE_EQ (r[1].buildBeat, 0.0);
    EXPECT_DOUBLE_EQ (r[2].buildBeat, 0.0); // every note restarts it
    EXPECT_EQ (rig.view().heldNotes, 2);

    rig.a.clear();
    rig.playStopped (events ({ { 10, noteOff (60) }, { 50, noteOff (64) } }));
    r = rig.a.blockRenders();
    ASSERT_EQ (r.size(), 3u);
    EXPECT_TRUE (r[1].running);
    EXPECT_FALSE (r[2].running);
    EXPECT_EQ (rig.view().heldNotes, 0);
    EXPECT_EQ (rig.a.calls, (std::vector<std::string> { "release 60", "release 64" }));
}

TEST (MidiInput, NoteOffsBalanceTheirNoteOns)
{
    CallbackRig rig (Edition::instrument, true);

    struct Case
    {
        const char* what;
        std::vector<juce::MidiMessage> messages;
        int held;
    };
    const Case cases[] {
        { "repeated key", { noteOn (60), noteOn (60), noteOff (60), noteOff (60) }, 0 },
        { "velocity-0 note-on", { noteOn (61), juce::MidiMessage::noteOn (1, 61, (juce::uint8) 0) }, 0 },
        { "note-off of a note never on", { noteOn (62), noteOff (63) }, 1 },
        { "all notes off", { noteOn (1), noteOn (2), noteOn (3), controller (123, 0) }, 0 },
        { "all sound off", { noteOn (1), controller (120, 0) }, 0 },
    };

    for (const auto& c : cases)
    {
        rig.playStopped (events ({ { 0, controller (123, 0) } }));
        juce::MidiBuffer m;
        for (size_t i = 0; i < c.messages.size(); ++i)
            m.addEvent (c.messages[i], (int) i * 10);
        rig.playStopped (m);
        EXPECT_EQ (rig.view().heldNotes, c.held) << c.what;
    }
}

TEST (MidiInput, AllNotesOffReleasesOnlyNoteVoicesOfTheCurrentEngine)
{
    CallbackRig rig (Edition::instrument, true);
    rig.set ("midiOnly", 1.0f);
    rig.playAt (0.0, events ({ { 0, noteOn (60) }, { 5, noteOn (62) } }));
    EXPECT_EQ (rig.a.queuedNotes(), 2);
    rig.a.clear();

    rig.playAt (512 * bps, events ({ { 64, controller (123, 0) } }));
    EXPECT_EQ (rig.a.calls, (std::vector<std::string> { "release all" }));
    EXPECT_TRUE (rig.b.calls.empty());
    EXPECT_EQ (rig.a.blockRenders().size(), 2u); // rendered up to the controller first
    EXPECT_EQ (rig.view().heldNotes, 0);
}

TEST (MidiInput, MidiOnlyNotesEnterTheQueueWithTheirVelocity)
{
    CallbackRig rig (Edition::instrument, true);
    rig.set ("midiOnly", 1.0f);
    rig.playAt (0.0, events ({ { 0, noteOn (60, 1) }, { 1, noteOn (72, 127) }, { 2, noteOn (48, 64) } }));

    ASSERT_EQ (rig.a.queue.size(), 3u);
    EXPECT_EQ (rig.a.queue[0].note, 60);
    EXPECT_FLOAT_EQ (rig.a.queue[0].velocity, 0.05f);
    EXPECT_FLOAT_EQ (rig.a.queue[1].velocity, 1.0f);
    EXPECT_FLOAT_EQ (rig.a.queue[2].velocity, 64.0f / 127.0f);

    // Without MIDI-only, notes queue nothing; the effect edition never queues.
    CallbackRig plain (Edition::instrument, true);
    plain.playAt (0.0, events ({ { 0, noteOn (60) } }));
    EXPECT_TRUE (plain.a.queue.empty());
}

TEST (MidiInput, LearnBindsOneControllerAndSetsItsParameterAtOnce)
{
    CallbackRig rig (Edition::instrument, true);
    auto& p = *rig.processor;
    const auto& parameters = p.getParameters();
    const auto indexOf = [&] (const char* id) {
        for (int i = 0; i < parameters.size(); ++i)
            if (dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[i])->paramID == id)
                return i;
        return -1;
    };
    const int hp = indexOf ("hp"), lp = indexOf ("lp");

    p.learnMap[3] = hp; // an older binding of the same parameter
    p.pendingLearn = hp;
    rig.playAt (0.0, events ({ { 30, controller (7, 64) } }));

    EXPECT_EQ (p.learnMap[7].load(), hp);
    EXPECT_EQ (p.learnMap[3].load(), -1);
    EXPECT_EQ (p.pendingLearn.load(), -1);
    EXPECT_NEAR (parameters[hp]->getValue(), 64.0f / 127.0f, 1.0e-6f);
    EXPECT_EQ (rig.a.blockRenders().size(), 1u); // a controller splits nothing

    // A bound controller moves its parameter; 120 and 123 are never learned.
    p.pendingLearn = lp;
    rig.playAt (512 * bps, events ({ { 0, controller (123, 0) }, { 1, controller (7, 127) } }));
    EXPECT_EQ (p.learnMap[123].load(), -1);
    EXPECT_EQ (p.learnMap[7].load(), lp);
    EXPECT_FLOAT_EQ (parameters[lp]->getValue(), 1.0f);

    // Mappings past the parameter list are ignored.
    p.learnMap[9] = 100000;
    rig.playAt (1024 * bps, events ({ { 0, controller (9, 5) } }));

    // clearLearn removes every controller of a parameter, and nothing for an unknown ID.
    p.learnMap[11] = lp;
    p.clearLearn ("no such parameter");
    EXPECT_EQ (p.learnMap[11].load(), lp);
    p.clearLearn ("lp");
    EXPECT_EQ (p.learnMap[7].load(), -1);
    EXPECT_EQ (p.learnMap[11].load(), -1);
}

TEST (MidiInput, CaptureRecordsFromTheBarOfItsFirstNoteUntilItsBarsAreDone)
{
    CallbackRig rig (Edition::instrument, true);
    auto& p = *rig.processor;

    // A note held before the capture is armed.
    rig.playAt (8.0, events ({ { 0, noteOn (50) } }));
    EXPECT_EQ (rig.view().heldNotes, 1);

    p.captureBars = 2;
    p.captureState = 1;
    rig.a.clear();

    // First note-on at song beat 9.3: recording from beat 8.
    const double blockStart = 9.3 - 100 * bps;
    rig.playAt (blockStart, events ({ { 50, noteOff (61) }, { 100, noteOn (61) }, { 200, noteOff (61) }, { 300, noteOff (50) } }));

    EXPECT_EQ (p.captureState.load(), 2);
    EXPECT_DOUBLE_EQ (p.captureStart, 8.0);
    ASSERT_EQ (p.captureCount.load(), 3); // the note-off before the first note-on is dropped
    EXPECT_NEAR (p.captureEvents[0].beat, 1.3, 1.0e-9);
    EXPECT_EQ (p.captureEvents[0].note, 61);
    EXPECT_TRUE (p.captureEvents[0].on);
    EXPECT_FALSE (p.captureEvents[1].on);
    EXPECT_EQ (p.captureEvents[2].note, 50);

    // Captured notes neither play nor count; the note held before the capture is let go.
    EXPECT_EQ (rig.view().heldNotes, 0);
    EXPECT_EQ (rig.a.calls, (std::vector<std::string> { "resync", "release 50" }));

    // More than 1024 events: the rest are ignored.
    juce::MidiBuffer many;
    for (int i = 0; i < 1100; ++i)
        many.addEvent (i % 2 == 0 ? noteOn (40 + i % 20) : noteOff (40 + i % 20), i % 512);
    rig.playAt (12.0, many);
    EXPECT_EQ (p.captureCount.load(), 1024);
    EXPECT_EQ (p.captureState.load(), 2);

    // Done once the song reaches beat 16.
    rig.playAt (16.0 - 600 * bps);
    EXPECT_EQ (p.captureState.load(), 2);
    rig.playAt (16.0 - 88 * bps);
    EXPECT_EQ (p.captureState.load(), 3);
}

TEST (MidiInput, CaptureEndsWhenTheHostStopsAndTakesNothingWhileStopped)
{
    CallbackRig rig (Edition::instrument, true);
    auto& p = *rig.processor;
    p.captureState = 1;

    rig.playStopped (events ({ { 0, noteOn (60) } })); // stopped: an ordinary note
    EXPECT_EQ (p.captureState.load(), 1);
    EXPECT_EQ (rig.view().heldNotes, 1);

    rig.playAt (0.0, events ({ { 0, noteOn (61) } }));
    EXPECT_EQ (p.captureState.load(), 2);
    rig.playStopped();
    EXPECT_EQ (p.captureState.load(), 3);
}

TEST (MidiInput, EffectNotesOpenABuildOnWindowAtTheNote)
{
    CallbackRig rig (Edition::effect, true);
    rig.set ("fxMode", 2.0f);
    rig.playAt (41.0, events ({ { 6000, noteOn (60) } }), 8192);
    EXPECT_TRUE (rig.view().buildOnWindow);
    EXPECT_NEAR (rig.view().buildOnStart, 41.25, 1.0e-9);
}
} // namespace
