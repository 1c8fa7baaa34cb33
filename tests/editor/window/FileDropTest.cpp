// MIDI files dropped on the instrument's window become the build's hits; the effect edition's
// window takes no drops.

#include "support/EditorKit.h"

#include <gtest/gtest.h>

namespace
{
using editorkit::Edition;
using editorkit::EditorFixture;

/** A one-key drum file: a hit on every beat of one bar. */
juce::File writeDrumFile (const juce::File& file)
{
    juce::MidiMessageSequence track;
    for (int beat = 0; beat < 4; ++beat)
    {
        track.addEvent (juce::MidiMessage::noteOn (10, 36, (juce::uint8) 100), beat * 480.0);
        track.addEvent (juce::MidiMessage::noteOff (10, 36), beat * 480.0 + 120.0);
    }
    track.updateMatchedPairs();

    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    midi.addTrack (track);
    file.deleteFile();
    juce::FileOutputStream out (file);
    EXPECT_TRUE (out.openedOk() && midi.writeTo (out));
    return file;
}

TEST (EditorFileDrop, OnlyMidiFilesInterestTheInstrumentsWindow)
{
    EditorFixture instrument;
    EditorFixture effect (Edition::effect);

    const struct
    {
        juce::StringArray paths;
        bool wanted;
    } cases[] {
        { { "/tmp/a.mid" }, true },
        { { "/tmp/GROOVE.MID" }, true },
        { { "/tmp/fill.Midi" }, true },
        { { "/tmp/kick.wav" }, false },
        { { "/tmp/kick.wav", "/tmp/b.mid" }, true },
        { { "/tmp/notes.mid.txt" }, false },
        { {}, false },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (instrument.editor().isInterestedInFileDrag (c.paths), c.wanted) << c.paths.joinIntoString (" ");
        EXPECT_FALSE (effect.editor().isInterestedInFileDrag (c.paths)) << c.paths.joinIntoString (" ");
    }
}

TEST (EditorFileDrop, TheFirstReadableFileBecomesTheHits)
{
    EditorFixture f;
    auto& p = f.processor();
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory); // the fixture's own home

    const auto bad = folder.getChildFile ("broken.mid");
    ASSERT_TRUE (bad.replaceWithText ("MThd but not really a MIDI file"));
    const auto good = writeDrumFile (folder.getChildFile ("four.mid"));
    const auto other = writeDrumFile (folder.getChildFile ("other.MID"));

    // Nothing readable: nothing changes.
    const auto hitsBefore = p.hitsCounter.load();
    const auto patternBefore = p.customPattern;
    f.editor().filesDropped ({ bad.getFullPathName(), "relative/four.mid", "/no/such/file.mid" }, 10, 10);
    EXPECT_EQ (p.hitsCounter.load(), hitsBefore);
    EXPECT_EQ (p.customPattern, patternBefore);

    // The unreadable file is passed over; the second becomes the hits, the third is not read.
    f.editor().filesDropped ({ bad.getFullPathName(), good.getFullPathName(), other.getFullPathName() }, 10, 10);
    EXPECT_EQ (p.hitsCounter.load(), hitsBefore + 1);
    ASSERT_NE (p.customPattern, nullptr);
    const auto hits = p.getHits();
    ASSERT_FALSE (hits.empty());
    EXPECT_DOUBLE_EQ (hits[0].time, 0.0);
    EXPECT_DOUBLE_EQ (hits[1].time, 1.0);

    // The lane editor hears of them at the next tick.
    f.tick();
    EXPECT_EQ (EditorTestAccess::curveEditor (f.editor()).hits.size(), hits.size());
}
} // namespace
