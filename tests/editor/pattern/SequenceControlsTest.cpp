// The sequencer's controls on the PATTERN page: the mode buttons, presets and melodies, shift,
// loop bars, IMPORT and the conversions between the hits and the MIDI notes, and how
// refreshSeqControls mirrors the processor.

#include "PageRig.h"

#include "editor/SequenceEdits.h"
#include "engine/Melodies.h"

#include <gtest/gtest.h>

namespace
{
using namespace patternrig;
// Item indices of the "length" parameter: the hit tests below show item 0 builds one bar (hits up
// to beat 4) and item 2 four bars (hits up to beat 16).
constexpr int lengthOf1Bar = 0, lengthOf4Bars = 2;

// A hit with only its time set; every other field keeps its default, so the conversions see
// nothing but positions.
ql::Hit hitAt (double t)
{
    ql::Hit h;
    h.time = t;
    return h;
}

// Start beats of a pattern's notes in stored order, so tests can compare positions while ignoring
// lengths and pitches.
std::vector<double> startsOf (const ql::NotePattern& p)
{
    std::vector<double> out;
    for (const auto& n : p.notes)
        out.push_back (n.start);
    return out;
}

// Copies the shared pointer under the processor's state lock. Tests compare the returned pointers
// to tell whether a new pattern was published.
std::shared_ptr<const ql::NotePattern> notesOf (QuillonAudioProcessor& p)
{
    const auto lock = p.lockState();
    return p.notePattern;
}

// One track at 480 ticks per quarter note: note 48 for one beat from beat 0, then note 55 for one
// beat from beat 2. The import test expects the second note to be stored as 7, seven semitones
// above the first.
juce::File writeMidiFile (const juce::File& folder)
{
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 100), 0.0);
    track.addEvent (juce::MidiMessage::noteOff (1, 48), 480.0);
    track.addEvent (juce::MidiMessage::noteOn (1, 55, (juce::uint8) 100), 960.0);
    track.addEvent (juce::MidiMessage::noteOff (1, 55), 1440.0);
    // Links each note-on to its note-off in the sequence before the file is written.
    track.updateMatchedPairs();
    juce::MidiFile file;
    file.setTicksPerQuarterNote (480);
    file.addTrack (track);
    const auto out = folder.getChildFile ("clip.mid");
    juce::FileOutputStream stream (out);
    file.writeTo (stream);
    return out;
}

// The cases run in order on one rig, so state carries over. By "back to steps", the step written
// in "edited steps" is still there, so nothing is selected (-1) and the box shows its empty text.
TEST (SeqControlsRefresh, MirrorsModeIndexAndBars)
{
    PageRig rig;
    auto& p = rig.processor;
    auto& page = rig.page;
    auto& box = page.sequenceCombo.box;

    // mode is the seqMode value (0 STEPS, 1 MIDI); items is the expected entry count; selected is
    // the expected index, or -1 once the contents were edited by hand.
    struct Case
    {
        const char* what;
        int mode;
        std::function<void()> setUp;
        int items, selected;
        const char* caption;
    };
    const Case cases[] {
        { "preset 5", 0, [&] { p.applySeqPattern (5); }, ql::numSeqPatterns, 5, "Sequence" },
        { "edited steps", 0, [&] { p.setSeqStep (3, 7); }, ql::numSeqPatterns, -1, "Sequence" },
        { "melody 9", 1, [&] { p.applyMelody (9); }, ql::numMelodies, 9, "Melody" },
        { "edited notes", 1, [&] { p.setNotes ({ 1, { { 0.0, 1.0, 0 } } }); }, ql::numMelodies, -1, "Melody" },
        { "back to steps", 0, [] {}, ql::numSeqPatterns, -1, "Sequence" },
    };
    for (const auto& c : cases)
    {
        rig.set ("seqMode", (float) c.mode);
        c.setUp();
        page.refreshSeqControls();
        const bool midi = c.mode == 1;
        EXPECT_EQ (box.getNumItems(), c.items) << c.what;
        EXPECT_EQ (box.getSelectedItemIndex(), c.selected) << c.what;
        EXPECT_EQ (page.sequenceCombo.caption.getText(), c.caption) << c.what;
        EXPECT_EQ (page.stepsButton.getToggleState(), ! midi) << c.what;
        EXPECT_EQ (page.midiButton.getToggleState(), midi) << c.what;
        // The bars box, capture and both conversion buttons must show only in MIDI mode, and the
        // steps knob only in STEPS mode.
        for (auto* shownInMidi : std::initializer_list<juce::Component*> { &page.barsCombo.box, &page.barsCombo.caption, &page.captureButton,
                                                                          &page.patternFromMidiButton, &page.midiFromPatternButton })
            EXPECT_EQ (shownInMidi->isVisible(), midi) << c.what;
        EXPECT_EQ (page.stepsKnob.slider.isVisible(), ! midi) << c.what;
        for (auto* always : std::initializer_list<juce::Component*> { &page.seqOnToggle, &page.earlierButton, &page.laterButton,
                                                                     &page.importButton, &page.bigButton, &page.getDragMidi() })
            EXPECT_TRUE (always->isVisible()) << c.what;
    }
    EXPECT_EQ (box.getTextWhenNothingSelected(), "edited");

    // The Bars box shows the power of two at or below the loop; nothing changes its own handler.
    rig.set ("seqMode", 1.0f);
    for (const auto& [bars, item] : { std::pair { 1, 0 }, std::pair { 2, 1 }, std::pair { 3, 1 }, std::pair { 5, 2 },
                                      std::pair { 7, 2 }, std::pair { 8, 3 } })
    {
        p.setNotes ({ bars, { { 0.0, 1.0, 0 } } });
        page.refreshSeqControls();
        EXPECT_EQ (page.barsCombo.box.getSelectedItemIndex(), item) << bars;
        EXPECT_EQ (notesOf (p)->bars, bars) << "mirroring wrote the loop";
    }
}

// The sequencer is switched off before each press. Even pressing the button that is already lit
// must switch it on, and the two buttons must never show the same state.
TEST (SeqControls, ModeButtonsAlwaysSwitchTheSequencerOn)
{
    PageRig rig;
    for (const auto& [from, button, to] : { std::tuple { 0, &rig.page.stepsButton, 0 }, std::tuple { 0, &rig.page.midiButton, 1 },
                                            std::tuple { 1, &rig.page.midiButton, 1 }, std::tuple { 1, &rig.page.stepsButton, 0 } })
    {
        rig.set ("seqMode", (float) from);
        rig.set ("seqOn", 0.0f);
        rig.page.refreshSeqControls();
        press (*button);
        EXPECT_EQ ((int) rig.get ("seqMode"), to);
        EXPECT_GT (rig.get ("seqOn"), 0.5f);
        EXPECT_NE (rig.page.stepsButton.getToggleState(), rig.page.midiButton.getToggleState());
    }
}

TEST (SeqControls, ShiftRotatesTheStepsInUseOrWrapsTheNotes)
{
    PageRig rig;
    auto& p = rig.processor;

    // STEPS, 8 steps in use: step 8's value goes to step 1; steps 9 to 16 stay.
    rig.set ("seqMode", 0.0f);
    rig.set ("seqLen", 8.0f);
    // Each step is set to its own index, so after a shift the value in a slot names the step it
    // came from.
    for (int i = 0; i < 16; ++i)
        p.setSeqStep (i, i);
    p.applySeqPattern (3);
    for (int i = 0; i < 16; ++i)
        p.setSeqStep (i, i);
    press (rig.page.laterButton);
    // With seqLen 8, LATER moves each of steps 1 to 8 one place on and wraps step 8 to step 1.
    // Steps 9 to 16 are not in use and keep their values.
    const int later[16] { 7, 0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15 };
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (p.seqSteps[(size_t) i].load(), later[i]) << i;
    EXPECT_EQ (p.seqPatternIndex, -1);
    press (rig.page.earlierButton);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (p.seqSteps[(size_t) i].load(), i) << i;

    // One step: nothing moves, but the steps count as edited.
    EXPECT_EQ (SequenceEdits::rotateSteps ({ 4, 5, 6 }, 1, 1), (std::vector<int> { 4, 5, 6 }));
    EXPECT_EQ (SequenceEdits::rotateSteps ({ 4, 5, 6 }, 3, -4), (std::vector<int> { 5, 6, 4 }));

    // MIDI: 3.75 wraps to 0; a note from 3.0 lasting a beat ends at the loop: 3.25 for 0.75.
    rig.set ("seqMode", 1.0f);
    // A one-bar loop is 4 beats and a press moves notes a quarter beat. 3.75 + 0.25 = 4.0 wraps to
    // 0 and sorts first. The note from 3.0 moves to 3.25, and its one-beat length is cut to 0.75
    // so it ends at 4.0.
    p.setNotes ({ 1, { { 3.0, 1.0, 2 }, { 3.75, 0.25, 5 } } });
    press (rig.page.laterButton);
    auto notes = notesOf (p);
    ASSERT_EQ (notes->notes.size(), 2u);
    EXPECT_DOUBLE_EQ (notes->notes[0].start, 0.0);
    EXPECT_EQ (notes->notes[0].note, 5);
    EXPECT_DOUBLE_EQ (notes->notes[1].start, 3.25);
    EXPECT_DOUBLE_EQ (notes->notes[1].length, 0.75);
    // EARLIER does not restore the length cut by LATER: the note returns to 3.0 still 0.75 long,
    // and the wrapped note goes back to 3.75.
    press (rig.page.earlierButton);
    notes = notesOf (p);
    EXPECT_DOUBLE_EQ (notes->notes[0].start, 3.0);
    EXPECT_DOUBLE_EQ (notes->notes[0].length, 0.75);
    EXPECT_DOUBLE_EQ (notes->notes[1].start, 3.75);
}

TEST (SeqControls, PresetsAndMelodiesFromTheBox)
{
    PageRig rig;
    auto& p = rig.processor;
    auto& box = rig.page.sequenceCombo.box;

    // MIDI: melody 9 is published as written, with its index, and switches the sequencer on.
    rig.set ("seqMode", 1.0f);
    rig.set ("seqOn", 0.0f);
    rig.page.refreshSeqControls();
    // sendNotificationSync runs the box's change handler before this call returns, so the checks
    // below see its effect at once.
    box.setSelectedItemIndex (9, juce::sendNotificationSync);
    EXPECT_EQ (p.melodyIndex, 9);
    EXPECT_GT (rig.get ("seqOn"), 0.5f);
    const auto melody = ql::midiMelody (9);
    EXPECT_EQ (startsOf (*notesOf (p)), startsOf (melody));

    // Choosing the current entry does nothing: the switch stays where the user put it.
    rig.set ("seqOn", 0.0f);
    // The box still shows melody 9, so this re-chooses the current entry.
    rig.page.sequenceChosen();
    EXPECT_LT (rig.get ("seqOn"), 0.5f);

    // STEPS: "Off" writes its steps and switches the sequencer off.
    rig.set ("seqMode", 0.0f);
    p.applySeqPattern (4);
    rig.page.refreshSeqControls();
    // Item 0 is the "Off" preset; each step must then equal preset 0's table entry.
    box.setSelectedItemIndex (0, juce::sendNotificationSync);
    EXPECT_EQ (p.seqPatternIndex, 0);
    EXPECT_LT (rig.get ("seqOn"), 0.5f);
    for (size_t i = 0; i < p.seqSteps.size(); ++i)
        EXPECT_EQ (p.seqSteps[i].load(), ql::seqPattern (0)[i]) << i;
}

TEST (SeqControls, EveryBuiltInMelodyIsAValidPattern)
{
    // Runs from -1 to numMelodies, one past each end, so indices out of range must also return a
    // playable melody.
    for (int k = -1; k <= ql::numMelodies; ++k)
    {
        const auto m = ql::midiMelody (k);
        EXPECT_GE (m.bars, 1) << k;
        EXPECT_LE (m.bars, 2) << k;
        EXPECT_FALSE (m.notes.empty()) << k;
        for (const auto& n : m.notes)
        {
            EXPECT_GE (n.start, 0.0) << k;
            // Starts must lie inside the loop, lengths must be at least 1/32 beat and end by the
            // loop's end, and pitches must stay within two octaves either way.
            EXPECT_LT (n.start, m.loopBeats() - 0.000001) << k;
            EXPECT_GE (n.length, 1.0 / 32.0) << k;
            EXPECT_LE (n.start + n.length, m.loopBeats() + 1.0e-9) << k;
            EXPECT_GE (n.note, -24) << k;
            EXPECT_LE (n.note, 24) << k;
        }
    }
}

TEST (SeqControls, LoopBarsRepeatOrCutTheMelody)
{
    PageRig rig;
    auto& p = rig.processor;
    rig.set ("seqMode", 1.0f);
    auto& bars = rig.page.barsCombo.box;

    // from is the starting bar count, toItem the Bars item chosen, bars the expected loop, and
    // starts the expected note starts.
    struct Case
    {
        int from, toItem, bars;
        std::vector<double> starts;
    };
    // Lengthening repeats only whole copies of the loop. 1 to 4 bars copies bar one at +4, +8 and
    // +12 beats. 3 to 8 bars copies at 0 and +12 only; a copy at +24 would run past beat 32.
    // Shortening 4 to 1 bar drops every note after beat 4.
    for (const auto& c : { Case { 1, 2, 4, { 0.5, 1.0, 4.5, 5.0, 8.5, 9.0, 12.5, 13.0 } }, Case { 4, 0, 1, { 0.5, 1.0 } },
                           Case { 3, 3, 8, { 0.5, 1.0, 12.5, 13.0 } } })
    {
        ql::NotePattern start { c.from, {} };
        // Each bar gets notes at +0.5 and +1.0 beats, with the bar's number as pitch.
        for (int bar = 0; bar < c.from; ++bar)
            for (double t : { 0.5, 1.0 })
                start.notes.push_back ({ bar * 4.0 + t, 0.5, bar });
        if (c.from == 3) // a 3-bar melody holds notes in its first bar only here
            start.notes.resize (2);
        p.setNotes (start);
        rig.page.refreshSeqControls();
        bars.setSelectedItemIndex (c.toItem, juce::sendNotificationSync);
        const auto now = notesOf (p);
        EXPECT_EQ (now->bars, c.bars) << c.from;
        EXPECT_EQ (startsOf (*now), c.starts) << c.from;
    }
}

TEST (SeqControls, HitsFromNotesRepeatTheLoopOverTheBuild)
{
    PageRig rig;
    auto& p = rig.processor;

    const auto times = [&]
    {
        std::vector<double> out;
        for (const auto& h : p.getHits())
            out.push_back (h.time);
        return out;
    };

    // A one-bar loop over a four-bar build: the notes at 0 and 2.5 repeat every 4 beats, giving 8
    // hits.
    rig.set ("length", (float) lengthOf4Bars);
    p.setNotes ({ 1, { { 0.0, 1.0, 0 }, { 2.5, 1.0, 3 } } });
    press (rig.page.patternFromMidiButton);
    EXPECT_EQ (times(), (std::vector<double> { 0, 2.5, 4, 6.5, 8, 10.5, 12, 14.5 }));

    // A two-bar loop over a one-bar build: only the note at beat 1 falls inside the 4-beat build;
    // the note at 5 is dropped.
    rig.set ("length", (float) lengthOf1Bar);
    p.setNotes ({ 2, { { 1.0, 1.0, 0 }, { 5.0, 1.0, 3 } } });
    press (rig.page.patternFromMidiButton);
    EXPECT_EQ (times(), (std::vector<double> { 1.0 }));

    // No notes: the hits stay.
    p.setNotes ({ 1, {} });
    press (rig.page.patternFromMidiButton);
    EXPECT_EQ (times(), (std::vector<double> { 1.0 }));
}

TEST (SeqControls, NotesFromHitsFollowTheFirstLoop)
{
    PageRig rig;
    auto& p = rig.processor;
    rig.set ("length", (float) lengthOf4Bars);
    rig.set ("dropGap", 0.0f);

    // Hits on every beat and one in the second loop; the old notes give their pitches.
    p.setNotes ({ 1, { { 0.0, 0.5, 3 }, { 1.5, 0.5, 7 } } });
    p.setHits ({ hitAt (0), hitAt (1), hitAt (2), hitAt (3), hitAt (4) });
    press (rig.page.midiFromPatternButton);
    auto notes = notesOf (p);
    ASSERT_EQ (notes->notes.size(), 4u);
    const int pitches[] { 3, 3, 7, 7 };
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_DOUBLE_EQ (notes->notes[i].start, (double) i);
        EXPECT_DOUBLE_EQ (notes->notes[i].length, 1.0);
        EXPECT_EQ (notes->notes[i].note, pitches[i]);
    }
    EXPECT_EQ (p.melodyIndex, -1);

    // No hit in the first loop: the notes stay.
    p.setHits ({ hitAt (6) });
    press (rig.page.midiFromPatternButton);
    EXPECT_EQ (notesOf (p), notes);

    // Lengths held to 1/32 .. 4 beats; hits closer than a millionth of a beat count once.
    const auto made = SequenceEdits::notesFromHits ({ hitAt (0.0), hitAt (0.0000005), hitAt (0.01) }, nullptr);
    ASSERT_TRUE (made.has_value());
    ASSERT_EQ (made->notes.size(), 2u);
    EXPECT_DOUBLE_EQ (made->notes[0].length, 1.0 / 32.0);
    EXPECT_DOUBLE_EQ (made->notes[1].length, 3.99);
    EXPECT_EQ (made->bars, 1);
}

TEST (SeqControls, ImportThroughTheChooser)
{
    PageRig rig;
    auto& p = rig.processor;
    const auto before = notesOf (p);
    std::function<void (const juce::File&)> answer;
    // Replaces the file dialog: a press only stores the callback, and the test answers it with a
    // chosen file.
    rig.page.openImportChooser = [&] (std::function<void (const juce::File&)> onChosen) { answer = std::move (onChosen); };

    // Cancelled, missing, a folder, not MIDI: nothing changes.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("seqimport");
    folder.createDirectory();
    const auto text = folder.getChildFile ("notes.mid");
    text.replaceWithText ("not a MIDI file");
    // A default (empty) file, a missing file, a folder, and a text file named .mid.
    for (const auto& f : { juce::File(), folder.getChildFile ("missing.mid"), folder, text })
    {
        press (rig.page.importButton);
        ASSERT_TRUE (answer != nullptr);
        answer (f);
        EXPECT_EQ (notesOf (p), before) << f.getFullPathName();
    }

    // A file: MIDI mode, on, the roll's controls mirror it.
    rig.set ("seqMode", 0.0f);
    press (rig.page.importButton);
    answer (writeMidiFile (folder));
    const auto now = notesOf (p);
    ASSERT_EQ (now->notes.size(), 2u);
    EXPECT_EQ (now->notes[1].note, 7);
    EXPECT_EQ ((int) rig.get ("seqMode"), 1);
    EXPECT_TRUE (rig.page.midiButton.getToggleState());
    folder.deleteRecursively();
}
} // namespace
