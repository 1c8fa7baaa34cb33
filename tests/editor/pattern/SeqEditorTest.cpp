// The sequencer's roll: its rows and loop, step setting and carrying, note adding, moving,
// resizing and erasing, double-clicks, MIDI file drops, and that an added note is heard at its
// pitch.

#include "editor/SeqEditor.h"
#include "processor/MidiExport.h"
#include "processor/PluginProcessor.h"
#include "support/EditorKit.h"
#include "support/Pixels.h"
#include "support/ProcessorTestAccess.h"
#include "support/ScriptedPlayHead.h"
#include "support/TempHome.h"
#include "support/TestAudio.h"
#include "ui/Look.h"

#include <gtest/gtest.h>

namespace
{
using editorkit::operator|;

// 678 x 378 px: a plot 640 px wide from x 34 (160 px a beat over one bar, 40 px a step) and
// 370 px high from y 4: 37 rows of 10 px, C2 (-12) at the bottom. Row p's middle is at 249 - 10p.
constexpr int rollWidth = 678, rollHeight = 378;

using editorkit::setPlain;

juce::Point<float> at (double beat, int pitch) { return { 34.0f + (float) beat * 160.0f, 249.0f - 10.0f * (float) pitch }; }
juce::Point<float> atStep (int step, int pitch) { return at (step * 0.25 + 0.125, pitch); }

struct RollFixture : ::testing::Test
{
    editorkit::LoneView<SeqEditor> rig { rollWidth, rollHeight };
    QuillonAudioProcessor& processor = rig.processor;
    SeqEditor& roll = rig.view;
    int changes = 0;

    RollFixture()
    {
        roll.onChange = [this] { ++changes; };
        setPlain (processor, "dropGap", 0.0f);
        setPlain (processor, "seqOn", 1.0f);
    }

    void useMidi (std::vector<ql::Note> notes, int bars = 1)
    {
        setPlain (processor, "seqMode", 1.0f);
        processor.setNotes ({ bars, std::move (notes) });
    }

    std::vector<ql::Note> notes() const
    {
        const auto held = processor.lockState();
        return processor.notePattern != nullptr ? processor.notePattern->notes : std::vector<ql::Note> {};
    }

    int step (int i) const { return processor.seqSteps[(size_t) i].load(); }

    /** Hits on the given sixteenths of a one-bar build. */
    void hitsOnSteps (std::initializer_list<int> steps)
    {
        std::vector<ql::Hit> hits;
        for (int s : steps)
        {
            ql::Hit h;
            h.time = s * 0.25;
            hits.push_back (h);
        }
        setPlain (processor, "length", 0.0f); // one bar
        processor.setHits (hits);
    }
};

TEST (RollKeyboard, BlackKeysAndEveryCShowAtAnyRowHeight)
{
    // 37 rows in 240 px (6.3 px a row, the smallest window's roll) and in 370 px.
    for (int height : { 248, 378 })
    {
        editorkit::LoneView<SeqEditor> rig { 400, height };
        const auto image = rig.view.createComponentSnapshot (rig.view.getLocalBounds(), true, 1.0f);
        const float r = (float) (height - 8) / 37.0f;
        const auto rowMiddle = [&] (int pitch) { return juce::roundToInt ((float) (height - 4) - ((float) (pitch + 12) + 0.5f) * r); };
        const auto rowTop = [&] (int pitch) { return (int) std::ceil ((float) (height - 4) - (float) (pitch + 13) * r); };
        SCOPED_TRACE (height);

        // The black keys stand out from the white strip at its left, the white keys show beside them.
        for (int pitch : { 1, 3, 6, 8, 10, -11, 13 })
        {
            EXPECT_LE (testpixels::distance (image.getPixelAt (10, rowMiddle (pitch)), juce::Colour (0xff1b1e24)), 2) << pitch;
            EXPECT_LE (testpixels::distance (image.getPixelAt (26, rowTop (pitch) + 1), juce::Colour (0xffd9dde4)), 2) << pitch;
        }
        for (int pitch : { 0, 2, 4, 5, 7, 9, 11 })
            EXPECT_LE (testpixels::distance (image.getPixelAt (10, rowMiddle (pitch)), juce::Colour (0xffd9dde4)), 2) << pitch;

        // Each C is named: dark ink on its white key, right of the black keys.
        for (int pitch : { -12, 0, 12, 24 })
        {
            int ink = 0;
            for (int y = rowMiddle (pitch) - 4; y <= rowMiddle (pitch) + 5; ++y)
                for (int x = 22; x < 32; ++x)
                    ink += image.getPixelAt (x, y).getPerceivedBrightness() < 0.6f ? 1 : 0;
            EXPECT_GE (ink, 6) << "C at " << pitch;
        }
    }
}

TEST_F (RollFixture, RowsSpanC2ToC5AndWiden)
{
    int lo = 0, hi = 0;
    roll.range (lo, hi);
    EXPECT_EQ (lo, -12);
    EXPECT_EQ (hi, 24);
    EXPECT_EQ (roll.pitchAt (249.0f), 0);
    EXPECT_EQ (roll.pitchAt (244.0f), 1);     // a row's top edge belongs to the row above
    EXPECT_EQ (roll.pitchAt (1000.0f), -12);  // below the plot
    EXPECT_EQ (roll.pitchAt (-50.0f), 24);    // above it
    EXPECT_EQ (roll.pitchAt (std::nanf ("")), -12);

    // The keyboard names each C, pitch 0 being C3; the other keys carry nothing.
    const std::pair<int, const char*> keys[] { { 0, "C3" }, { 12, "C4" }, { 24, "C5" }, { -12, "C2" }, { -24, "C1" },
                                               { -36, "C0" }, { 7, "" }, { -1, "" }, { -13, "" } };
    for (const auto& [pitch, caption] : keys)
        EXPECT_EQ (SeqEditor::keyCaption (pitch), caption) << pitch;

    // A step beyond the ones in use still widens the rows.
    processor.setSeqStep (15, -20);
    roll.range (lo, hi);
    EXPECT_EQ (lo, -20);

    // In MIDI mode only the notes count; an empty roll still has a one-bar axis.
    useMidi ({ { 0.0, 1.0, 24 } }, 2);
    roll.range (lo, hi);
    EXPECT_EQ (lo, -12);
    EXPECT_EQ (roll.loopBeats(), 8.0);
    setPlain (processor, "seqMode", 0.0f);
    setPlain (processor, "seqLen", 5.0f);
    EXPECT_EQ (roll.loopBeats(), 1.25);
}

TEST_F (RollFixture, StepsAreSetErasedAndCarriedOnlyWhereHitsAre)
{
    setPlain (processor, "seqLen", 5.0f);
    hitsOnSteps ({ 0, 1, 3, 4 });
    processor.setSeqStep (0, 3);
    const int counter = processor.lanesCounter.load();

    struct Case
    {
        const char* what;
        juce::Point<float> press;
        juce::ModifierKeys mods;
        int stepIndex, value, mode;
    };
    const Case cases[] = {
        { "set", atStep (1, 7), editorkit::left, 1, 7, 1 },
        { "no hit on step 3", atStep (2, 5), editorkit::left, 2, 0, 0 },
        { "beyond the five steps in use", atStep (6, 5), editorkit::left, 6, 0, 0 },
        { "erase with the right button", atStep (1, 9), editorkit::right, 1, 0, 0 },
        { "erase with Alt", atStep (0, 9), editorkit::left | editorkit::alt, 0, 0, 0 },
        { "outside the plot (keyboard strip)", { 20.0f, 249.0f }, editorkit::left, 0, 0, 0 },
    };
    for (const auto& c : cases)
    {
        editorkit::Gesture g (roll, c.press, c.mods);
        EXPECT_EQ (roll.getDragMode(), c.mode) << c.what;
        g.release();
        EXPECT_EQ (step (c.stepIndex), c.value) << c.what;
    }
    EXPECT_EQ (processor.seqPatternIndex, -1);
    EXPECT_GT (processor.lanesCounter.load(), counter);
    EXPECT_EQ (changes, 3); // set (on release) and the two erases

    // A press on a bar's own value carries it along the steps with hits, up to the last in use.
    processor.setSeqStep (0, 3);
    processor.setSeqStep (1, -2);
    processor.setSeqStep (3, 5);
    editorkit::Gesture carry (roll, atStep (0, 3), editorkit::left);
    EXPECT_EQ (roll.getDragMode(), 2);
    carry.dragTo (atStep (1, 3));
    EXPECT_EQ (step (0), -2);
    EXPECT_EQ (step (1), 3);
    carry.dragTo (atStep (2, 3)); // no hit: stays on step 2
    EXPECT_EQ (step (2), 0);
    carry.dragTo (atStep (12, 4)); // held at step 5 (index 4), swapping with the grabbed step only
    EXPECT_EQ (step (4), 4);
    EXPECT_EQ (step (1), 0);
    EXPECT_EQ (step (3), 5);
    carry.release();

    // Values stay within two octaves whatever the rows show.
    processor.setSeqStep (6, 99);
    EXPECT_EQ (step (6), 24);
    processor.setSeqStep (16, 5); // no such step: nothing
}

TEST_F (RollFixture, NotesAreAddedMovedAndResizedOnTheGrid)
{
    useMidi ({});
    {
        editorkit::Gesture add (roll, at (1.3, 5), editorkit::left);
        ASSERT_EQ (notes().size(), 1u);
        EXPECT_DOUBLE_EQ (notes()[0].start, 1.25);
        EXPECT_DOUBLE_EQ (notes()[0].length, 0.25);
        EXPECT_EQ (notes()[0].note, 5);
        EXPECT_EQ (changes, 1);
        EXPECT_EQ (processor.melodyIndex, -1);

        // The new note follows the pointer, keeping where it was grabbed, on the grid.
        add.dragTo (at (2.33, 7));
        EXPECT_DOUBLE_EQ (notes()[0].start, 2.25);
        EXPECT_EQ (notes()[0].note, 7);
        add.dragTo (at (9.0, 7)); // held inside the loop
        EXPECT_DOUBLE_EQ (notes()[0].start, 3.75);
        add.release();
        EXPECT_EQ (changes, 2);
    }

    // Ctrl: off the grid.
    useMidi ({});
    editorkit::click (roll, at (1.3, 0), editorkit::left | editorkit::ctrl);
    ASSERT_EQ (notes().size(), 1u);
    EXPECT_NEAR (notes()[0].start, 1.3, 1.0e-6);

    // The right end of a note is its handle: at most 8 px, 40 % of a narrow note.
    useMidi ({ { 0.0, 1.0, 0 }, { 2.0, 0.05, 2 } });
    bool onEnd = false;
    EXPECT_EQ (roll.noteAt (at (0.9, 0), onEnd), 0);
    EXPECT_FALSE (onEnd);
    EXPECT_EQ (roll.noteAt ({ at (1.0, 0).x - 7.0f, at (0, 0).y }, onEnd), 0);
    EXPECT_TRUE (onEnd);
    EXPECT_EQ (roll.noteAt (at (2.045, 2), onEnd), 1);
    EXPECT_TRUE (onEnd); // 40 % of 8 px from the right
    EXPECT_EQ (roll.noteAt (at (1.0, 0), onEnd), -1); // the right edge is outside

    struct Resize
    {
        double to;
        double length;
    };
    for (auto r : { Resize { 1.6, 1.5 }, Resize { 0.01, 1.0 / 32.0 }, Resize { 4.5, 4.0 } })
    {
        useMidi ({ { 0.0, 1.0, 0 } });
        editorkit::Gesture g (roll, { at (1.0, 0).x - 2.0f, at (0, 0).y }, editorkit::left);
        EXPECT_EQ (roll.getDragMode(), 4);
        g.dragTo (at (r.to, 0));
        EXPECT_NEAR (notes()[0].length, r.length, 1.0e-9) << r.to;
        g.release();
    }
}

TEST_F (RollFixture, ErasingReachesNearNotesAndDoubleClicksDelete)
{
    useMidi ({ { 1.0, 0.5, 0 }, { 2.0, 0.5, 0 }, { 3.0, 0.5, 10 } });

    // Within 6 px in time and a row in pitch of a note.
    editorkit::click (roll, { at (1.5, 0).x + 4.0f, at (0, 1).y }, editorkit::right);
    EXPECT_EQ (notes().size(), 2u);
    EXPECT_EQ (changes, 2); // the erase, then the release of the gesture
    editorkit::click (roll, { at (2.5, 0).x + 8.0f, at (0, 0).y }, editorkit::right); // too far
    EXPECT_EQ (notes().size(), 2u);

    // An erasing drag wipes what it passes.
    editorkit::Gesture wipe (roll, at (0.2, 0), editorkit::left | editorkit::alt);
    EXPECT_EQ (roll.getDragMode(), 5);
    wipe.dragTo (at (2.2, 0));
    wipe.dragTo (at (3.2, 10));
    wipe.release();
    EXPECT_TRUE (notes().empty());

    // A double-click on a note deletes it without the change callback; on empty space the note
    // its first press added goes again.
    useMidi ({ { 1.0, 0.5, 0 } });
    changes = 0;
    editorkit::click (roll, at (1.2, 0), editorkit::left, 2);
    EXPECT_TRUE (notes().empty());
    EXPECT_EQ (changes, 1); // the release of the grab only

    processor.setNotePattern (std::make_shared<const ql::NotePattern> (ql::NotePattern { 1, { { 1.0, 0.5, 0 } } }));
    {
        const auto held = processor.lockState();
        ProcessorTestAccess::model (processor).melodyIndex = 3; // a melody from the list
    }
    editorkit::click (roll, at (3.1, 4), editorkit::left, 1, 1000);
    editorkit::click (roll, at (3.1, 4), editorkit::left, 2, 1100);
    ASSERT_EQ (notes().size(), 1u);
    EXPECT_DOUBLE_EQ (notes()[0].start, 1.0);
    EXPECT_EQ (processor.melodyIndex, -1); // the melody counts as edited

    // Double-clicks do nothing in STEPS mode.
    setPlain (processor, "seqMode", 0.0f);
    roll.mouseDoubleClick (editorkit::mouseEvent (roll, at (1.2, 0), editorkit::none, 2));
    setPlain (processor, "seqMode", 1.0f);
    EXPECT_EQ (notes().size(), 1u);
}

TEST_F (RollFixture, DroppedMidiFilesAreImportedOrRefused)
{
    const auto folder = rig.home.home().getChildFile ("drops");
    folder.createDirectory();
    const auto good = folder.getChildFile ("good.mid");
    const auto bytes = ql::midiClip::fileBytes ({ { { 0.0, 0.5, 0 }, { 1.0, 0.5, 7 } }, 8.0 }, 120.0, true);
    ASSERT_TRUE (good.replaceWithData (bytes.getData(), bytes.getSize()));
    const auto text = folder.getChildFile ("notes.mid");
    ASSERT_TRUE (text.replaceWithText ("MThd, or so it says"));

    EXPECT_FALSE (roll.isInterestedInFileDrag ({ folder.getFullPathName() }));
    EXPECT_FALSE (roll.isInterestedInFileDrag ({ good.getFullPathName(), text.getFullPathName() }));
    EXPECT_TRUE (roll.isInterestedInFileDrag ({ text.getFullPathName() }));

    useMidi ({ { 0.0, 1.0, 3 } });
    for (const auto& bad : { text.getFullPathName(), juce::String(), juce::String ("relative.mid"),
                             folder.getChildFile ("missing.mid").getFullPathName() })
    {
        roll.filesDropped ({ bad }, 100, 100);
        ASSERT_EQ (notes().size(), 1u) << bad;
        EXPECT_EQ (notes()[0].note, 3);
    }
    roll.filesDropped ({}, 0, 0);
    EXPECT_EQ (changes, 0);

    roll.filesDropped ({ good.getFullPathName() }, 100, 100);
    EXPECT_EQ (changes, 1);
    ASSERT_EQ (notes().size(), 2u);
    EXPECT_EQ (notes()[1].note, 7);
}

TEST_F (RollFixture, WildPointersAndSizesAreHarmless)
{
    useMidi ({ { 0.0, 1.0, 0 } });
    for (auto size : { juce::Point<int> { 0, 0 }, juce::Point<int> { 20, 6 }, juce::Point<int> { rollWidth, rollHeight } })
    {
        roll.setSize (size.x, size.y);
        for (auto p : { juce::Point<float> { 1.0e9f, -1.0e9f }, juce::Point<float> { std::nanf (""), 50.0f },
                        juce::Point<float> { 40.0f, 10.0f } })
        {
            editorkit::Gesture g (roll, p, editorkit::left);
            g.dragTo ({ -1.0e9f, std::numeric_limits<float>::infinity() });
            g.release();
        }
        juce::Image image (juce::Image::ARGB, std::max (1, size.x), std::max (1, size.y), true);
        juce::Graphics g (image);
        roll.paint (g);
    }
    for (const auto& n : notes())
    {
        EXPECT_TRUE (std::isfinite (n.start) && std::isfinite (n.length));
        EXPECT_GE (n.start, 0.0);
        EXPECT_LE (n.start + n.length, 4.0 + 1.0e-9);
    }
}

/** Sign changes of channel 0 over n samples from `from`: twice the frequency times the span. */
int crossings (const juce::AudioBuffer<float>& audio, int from, int n)
{
    int count = 0;
    for (int i = from + 1; i < from + n; ++i)
        if ((audio.getSample (0, i - 1) < 0.0f) != (audio.getSample (0, i) < 0.0f))
            ++count;
    return count;
}

TEST (SeqEditorAudible, ANoteAddedInTheRollSoundsAtItsPitchInTheNextLoop)
{
    editorkit::PlayingInstrument host;
    auto& p = host.processor;
    constexpr int block = editorkit::PlayingInstrument::block;
    p.applyInit(); // no effects to colour the tone or ring on

    // A 440 Hz tone in the first slot, hits on beats 0, 2, 4 and 6 of a two-bar build, and a
    // one-bar melody with a single note on beat 0: the hits on beats 2 and 6 stay silent.
    auto tone = std::make_shared<ql::SampleData>();
    tone->audio.setSize (1, 9600); // 0.2 s, faded out over its last 10 ms
    for (int i = 0; i < 9600; ++i)
        tone->audio.setSample (0, i, 0.8f * std::min (1.0f, (9600 - i) / 480.0f)
                                         * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / 48000.0));
    tone->name = "tone";
    p.setSlotSample (0, tone, "test:tone");
    setPlain (p, "length", 1.0f);
    setPlain (p, "dropGap", 0.0f);
    std::vector<ql::Hit> hits;
    for (double t : { 0.0, 2.0, 4.0, 6.0 })
    {
        ql::Hit h;
        h.time = t;
        hits.push_back (h);
    }
    p.setHits (hits);
    setPlain (p, "seqOn", 1.0f);
    setPlain (p, "seqMode", 1.0f);
    p.setNotes ({ 1, { { 0.0, 0.5, 0 } } });

    SeqEditor roll (p);
    roll.setSize (rollWidth, rollHeight);

    const auto latency = p.getLatencySamples();
    const int total = 8 * 24000 + latency + 8192;
    juce::AudioBuffer<float> song (2, total);
    song.clear(); // the blocks do not reach its last partial block
    bool edited = false;
    while (host.sample + block <= total)
    {
        // The edit lands between two blocks in the first loop, after its beat 2.
        if (! edited && host.sample >= 3 * 24000)
        {
            editorkit::click (roll, at (2.05, 12));
            edited = true;
        }
        const auto from = (int) host.sample;
        host.next();
        for (int ch = 0; ch < 2; ++ch)
            song.copyFrom (ch, from, host.buffer, ch, 0, block);
    }
    ASSERT_TRUE (testaudio::allFinite (song));

    const auto span = [&song] (int from, int n)
    {
        juce::AudioBuffer<float> part (2, n);
        for (int ch = 0; ch < 2; ++ch)
            part.copyFrom (ch, 0, song, ch, from, n);
        return part;
    };

    // Beat 2 of the first loop had no note yet: silent. Beat 6 (beat 2 of the next loop) plays.
    const int beat = 24000;
    EXPECT_LT (testaudio::peak (span (2 * beat + latency, beat)), 1.0e-4f)
        << "first sound after beat 2 at " << testaudio::firstSampleAbove (span (2 * beat + latency, beat), 1.0e-4f);
    const auto next = span (6 * beat + latency - 64, beat);
    const int onset = testaudio::firstSampleAbove (next, 1.0e-4f);
    ASSERT_GE (onset, 0) << "the added note is not heard";
    EXPECT_NEAR (onset, 64, 3);

    // An octave above the note on beat 4.
    const int root = crossings (song, 4 * beat + latency + 500, 4000);
    const int octave = crossings (song, 6 * beat + latency + 500, 4000);
    ASSERT_GT (root, 40);
    EXPECT_NEAR ((double) octave / root, 2.0, 0.1) << root << " and " << octave << " sign changes";
}
} // namespace
