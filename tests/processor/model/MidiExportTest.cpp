// The MIDI clip file: its bytes against a hand-made example, its notes from hits, steps and the
// note pattern, its name and where it goes, read back by independent readers.

#include "ModelTestKit.h"

#include "processor/MidiExport.h"
#include "state/UserFolders.h"
#include "support/ProcessorTestAccess.h"
#include "support/TempHome.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdlib>

namespace
{
using namespace modelkit;
namespace clip = ql::midiClip;

// Copies a memory block's bytes into a vector, so files and expected tables compare with ==.
std::vector<juce::uint8> bytesOf (const juce::MemoryBlock& block)
{
    const auto* data = static_cast<const juce::uint8*> (block.getData());
    return { data, data + block.getSize() };
}

std::vector<juce::uint8> fileBytes (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return bytesOf (block);
}

/** Note-on and note-off ticks and keys, read back by the framework's reader. */
struct ReadNote
{
    int on, off, key;
    bool operator== (const ReadNote& o) const { return on == o.on && off == o.off && key == o.key; }
};

// Parses bytes with JUCE's reader. It expects exactly one track at 960 ticks per quarter, returns
// no notes if no track was read, and writes the end-of-track tick to endTick when asked.
std::vector<ReadNote> readBack (const std::vector<juce::uint8>& bytes, double* endTick = nullptr)
{
    juce::MemoryInputStream in (bytes.data(), bytes.size(), false);
    juce::MidiFile file;
    EXPECT_TRUE (file.readFrom (in, false));
    EXPECT_EQ (file.getNumTracks(), 1);
    EXPECT_EQ (file.getTimeFormat(), 960);
    std::vector<ReadNote> notes;
    if (file.getNumTracks() < 1)
        return notes;

    juce::MidiMessageSequence track (*file.getTrack (0));
    // Links each note-on to its note-off; without this, getTimeOfMatchingKeyUp would not report
    // the off time.
    track.updateMatchedPairs();
    for (int i = 0; i < track.getNumEvents(); ++i)
    {
        const auto& m = track.getEventPointer (i)->message;
        if (m.isNoteOn())
            notes.push_back ({ (int) m.getTimeStamp(), (int) track.getTimeOfMatchingKeyUp (i), m.getNoteNumber() });
        if (m.isEndOfTrackMetaEvent() && endTick != nullptr)
            *endTick = m.getTimeStamp();
    }
    return notes;
}

// The exact file exportMidi(true) must write for hits on beats 0 to 3 with the fixture's one bar
// at 120 bpm.
const std::vector<juce::uint8> fourQuarters {
    0x4D, 0x54, 0x68, 0x64, 0x00, 0x00, 0x00, 0x06, 0x00, 0x01, 0x00, 0x01, 0x03, 0xC0,
    0x4D, 0x54, 0x72, 0x6B, 0x00, 0x00, 0x00, 0x37,
    0x00, 0x90, 0x3C, 0x64,
    0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x01, 0x60,
    0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,
    0x87, 0x40, 0x80, 0x3C, 0x00,
    0x00, 0x90, 0x3C, 0x64,
    0x87, 0x40, 0x80, 0x3C, 0x00,
    0x00, 0x90, 0x3C, 0x64,
    0x87, 0x40, 0x80, 0x3C, 0x00,
    0x00, 0x90, 0x3C, 0x64,
    0x87, 0x40, 0x80, 0x3C, 0x00,
    0x00, 0xFF, 0x2F, 0x00,
};

// Each test gets its own TempHome and an instrument processor with a 1-bar build at 120 bpm.
struct ExportFixture : ::testing::Test
{
    testaudio::TempHome home;
    QuillonAudioProcessor processor { Edition::instrument };

    ExportFixture()
    {
        setBuild (processor, 1);
        processor.hostBpm = 120.0;

        // No preset row is current: the files are named after "Init".
        const auto held = processor.lockState();
        ProcessorTestAccess::model (processor).presetIndex = -1;
    }

    // Appends a user preset row and makes it current, so the next export is named after it.
    void namePreset (const juce::String& name)
    {
        auto& model = ProcessorTestAccess::model (processor);
        const auto held = processor.lockState();
        model.presetList.push_back ({ name, "User", -1, {} });
        model.presetIndex = (int) model.presetList.size() - 1;
    }
};

TEST_F (ExportFixture, FourQuartersAreTheExampleFileByteForByte)
{
    processor.setHits (hitsAt ({ 0.0, 1.0, 2.0, 3.0 }));
    const auto file = processor.exportMidi (true);
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (fileBytes (file), fourQuarters);
    EXPECT_EQ (file.getParentDirectory().getFileName(), "MIDI");

    // The same notes as a sequence end one tick early: 87 3F before each note-off, 01 after it.
    auto early = fourQuarters;
    // Moves each note-off one tick earlier: the byte after each matched 0x87 becomes 0x3F, and the
    // byte five places on becomes 0x01.
    for (size_t i = 0; i + 4 < early.size(); ++i)
        if (early[i] == 0x87 && early[i + 1] == 0x40)
        {
            early[i + 1] = 0x3F;
            early[i + 5] = 0x01;
        }
    // Builds the same hits through fromHits and fileBytes with endEarly true, which must equal the
    // early variant.
    EXPECT_EQ (bytesOf (clip::fileBytes (clip::fromHits (hitsAt ({ 0.0, 1.0, 2.0, 3.0 }), 1, 0.0), 120.0, true)), early);
}

TEST (MidiClipNotes, TicksKeysAndCutsReadBackByTheFramework)
{
    // Writes a clip of the given notes (start beat, length, key offset) and compares what JUCE
    // reads back. One beat is 960 ticks.
    const auto check = [] (const char* what, std::vector<clip::ClipNote> notes, bool endEarly, std::vector<ReadNote> expected)
    {
        clip::Clip c;
        c.notes = std::move (notes);
        EXPECT_EQ (readBack (bytesOf (clip::fileBytes (c, 120.0, endEarly))), expected) << what;
    };
    // The first note would last to beat 1 but is cut where the next note of the same key starts,
    // at 480. With endEarly, every note-off lands one tick sooner: 479 and 1439.
    check ("same key at 0 and 0.5, sequence", { { 0.0, 1.0, 0 }, { 0.5, 1.0, 0 } }, true, { { 0, 479, 60 }, { 480, 1439, 60 } });
    check ("same key at 0 and 0.5, pattern", { { 0.0, 1.0, 0 }, { 0.5, 1.0, 0 } }, false, { { 0, 480, 60 }, { 480, 1440, 60 } });
    // Offsets add to key 60 and are clamped to 0…127: 70 gives 127, and −61 gives 0.
    check ("keys clamp", { { 0.0, 1.0, 70 }, { 1.0, 1.0, -61 } }, false, { { 0, 960, 127 }, { 960, 1920, 0 } });
    // 0.0001 beat is under a tick, yet the note still lasts one tick: 960 to 961.
    check ("zero ticks long", { { 1.0, 0.0001, 0 } }, true, { { 960, 961, 60 } });
    // 1/1920 beat is half a tick and rounds up to tick 1; the end at 960.5 rounds to 961.
    check ("halves away from zero", { { 1.0 / 1920.0, 1.0, 0 } }, false, { { 1, 961, 60 } });
    check ("sorted before writing", { { 2.0, 1.0, 3 }, { 0.0, 1.0, 5 } }, false, { { 0, 960, 65 }, { 1920, 2880, 63 } });
}

TEST (MidiClipNotes, AChordDropsTheSecondStatusByteAndTempoClamps)
{
    // Two notes starting together, at keys 60 and 64. The chord pattern requires the second
    // note-on to be written without its status byte.
    const auto bytes = bytesOf (clip::fileBytes ({ { { 0.0, 1.0, 0 }, { 0.0, 1.0, 4 } }, 4.0 }, 120.0, false));
    const std::vector<juce::uint8> chord { 0x00, 0x90, 0x3C, 0x64, 0x00, 0x40, 0x64 };
    EXPECT_NE (std::search (bytes.begin(), bytes.end(), chord.begin(), chord.end()), bytes.end());

    // Zero, 10, negative, NaN and infinite tempos all produce the same slowest tempo value; 3 000
    // 000 µs a beat is 20 bpm.
    for (double bpm : { 0.0, 10.0, -5.0, std::nan (""), HUGE_VAL })
    {
        const auto tempo = bytesOf (clip::fileBytes ({}, bpm, false));
        const std::vector<juce::uint8> slowest { 0xFF, 0x51, 0x03, 0x2D, 0xC6, 0xC0 }; // 3 000 000 us
        EXPECT_NE (std::search (tempo.begin(), tempo.end(), slowest.begin(), slowest.end()), tempo.end()) << bpm;
    }
}

TEST (MidiClipNotes, HitsBecomeNotesUpToTheDropGap)
{
    // One bar with a one-beat drop gap: 3.0 is left out, 2.5 lasts to the next hit at 3.5 but
    // no further than the gap.
    auto c = clip::fromHits (hitsAt ({ 0.0, 2.5, 3.0, 3.5 }), 1, 1.0);
    ASSERT_EQ (c.notes.size(), 2u);
    EXPECT_DOUBLE_EQ (c.notes[0].length, 2.5);
    EXPECT_DOUBLE_EQ (c.notes[1].length, 0.5);
    EXPECT_DOUBLE_EQ (c.totalBeats, 4.0);

    // 2.99 and 3.0 without durations: the first is held at a 64th, then cut at 3.0.
    double end = 0.0;
    // 2.99 beats is 2870.4 ticks, rounded to 2870. A 64th would hold to 2930, but the note is cut
    // at the next hit, 2880. The file ends at one bar, 3840.
    const auto read = readBack (bytesOf (clip::fileBytes (clip::fromHits (hitsAt ({ 2.99, 3.0 }), 1, 0.0), 120.0, false)), &end);
    ASSERT_EQ (read.size(), 2u);
    EXPECT_EQ (read[0], (ReadNote { 2870, 2880, 60 }));
    EXPECT_EQ (end, 3840.0);

    // A held hit keeps its duration; hits that are not numbers are no notes.
    auto held = hitsAt ({ 0.0, std::nan ("") });
    // A set duration is used as the note length, rather than the distance to the next hit.
    held[0].duration = 1.5;
    c = clip::fromHits (held, 1, 0.0);
    ASSERT_EQ (c.notes.size(), 1u);
    EXPECT_DOUBLE_EQ (c.notes[0].length, 1.5);
}

TEST (MidiClipNotes, StepsPitchTheHitsWhileTheSequencerIsOn)
{
    std::array<int, 16> steps {};
    steps[1] = 7;
    auto hits = hitsAt ({ 1.0, 3.9 });
    hits[0].length = 1.0;
    hits[1].length = 0.05;

    // Three steps: beat 1 is the fifth sixteenth, step 4 % 3 = 1.
    auto c = clip::fromSteps (hits, 1, 0.0, steps, 3, true);
    ASSERT_EQ (c.notes.size(), 2u);
    EXPECT_EQ (c.notes[0].pitch, 7);
    EXPECT_DOUBLE_EQ (c.notes[0].length, 0.25);
    EXPECT_DOUBLE_EQ (c.notes[1].length, 0.05);

    // With the sequencer off, the steps give no pitch.
    c = clip::fromSteps (hits, 1, 0.0, steps, 3, false);
    EXPECT_EQ (c.notes[0].pitch, 0);

    // The last hit is cut at the build's end, with no floor.
    hits[1].length = 1.0;
    c = clip::fromSteps (hits, 1, 0.0, steps, 3, true);
    EXPECT_NEAR (c.notes[1].length, 0.1, 1.0e-12);
}

TEST (MidiClipNotes, TheNotePatternIsCutAtItsLoop)
{
    ql::NotePattern pattern;
    pattern.bars = 1;
    pattern.notes = { { 0.0, 1.0, 2 }, { 3.5, 2.0, -3 } };
    // A 1-bar pattern loops at beat 4, so the note at 3.5 lasting 2.0 is cut to 0.5.
    const auto c = clip::fromNotes (&pattern);
    ASSERT_EQ (c.notes.size(), 2u);
    EXPECT_DOUBLE_EQ (c.notes[1].length, 0.5);

    double end = 0.0;
    // A null note pattern gives no notes but still a one-bar file ending at tick 3840.
    EXPECT_TRUE (readBack (bytesOf (clip::fileBytes (clip::fromNotes (nullptr), 120.0, true)), &end).empty());
    EXPECT_EQ (end, 3840.0);
}

// A name already taken gets "(2)" and so on, with identical contents. Slashes and colons in a
// preset name become underscores, a tilde stays as it is, and even a long name containing "../" is
// written into the same folder. exportMidi(true) adds "Pattern" to the name.
TEST_F (ExportFixture, NamesAreNumberedAndNeverLeaveTheFolder)
{
    processor.setHits (hitsAt ({ 0.0 }));
    const auto first = processor.exportMidi (true);
    const auto second = processor.exportMidi (true);
    EXPECT_EQ (first.getFileName(), "Vellicor Pattern Init.mid");
    EXPECT_EQ (second.getFileName(), "Vellicor Pattern Init(2).mid");
    EXPECT_EQ (fileBytes (first), fileBytes (second));

    namePreset ("a/b:c");
    EXPECT_EQ (processor.exportMidi (true).getFileName(), "Vellicor Pattern a_b_c.mid");
    EXPECT_EQ (processor.exportMidi (false).getFileName(), "Vellicor a_b_c.mid");

    namePreset ("~");
    const auto tilde = processor.exportMidi (false);
    EXPECT_EQ (tilde.getFileName(), "Vellicor ~.mid");
    EXPECT_EQ (tilde.getParentDirectory(), first.getParentDirectory());

    namePreset ("../../x" + juce::String::repeatedString ("y", 400));
    const auto longName = processor.exportMidi (false);
    EXPECT_TRUE (longName.existsAsFile());
    EXPECT_EQ (longName.getParentDirectory(), first.getParentDirectory());
}

// The regular file keeps its text, and the symbolic link at "(2)" is skipped too, leaving its
// target untouched. The export takes the next free name, "(3)".
TEST_F (ExportFixture, AnExistingFileOrLinkIsNeverReplaced)
{
    const auto folder = ql::libraryFolderForWriting ("MIDI");
    const auto taken = folder.getChildFile ("Vellicor Pattern Init.mid");
    ASSERT_TRUE (taken.replaceWithText ("mine"));
    const auto outside = home.home().getChildFile ("outside.mid");
    ASSERT_TRUE (outside.replaceWithText ("outside"));
    // JUCE creates the link at the folder's "(2)" name, pointing at the file outside the folder.
    ASSERT_TRUE (outside.createSymbolicLink (folder.getChildFile ("Vellicor Pattern Init(2).mid"), false));

    const auto written = processor.exportMidi (true);
    EXPECT_EQ (written.getFileName(), "Vellicor Pattern Init(3).mid");
    EXPECT_EQ (taken.loadFileAsString(), "mine");
    EXPECT_EQ (outside.loadFileAsString(), "outside");
}

// A plain file sits where the MIDI folder should be, so the export yields a default-constructed
// File instead of a path.
TEST_F (ExportFixture, AnUnwritableFolderGivesNoFile)
{
    const auto folder = ql::libraryFolderForWriting ("MIDI");
    ASSERT_TRUE (folder.deleteRecursively());
    ASSERT_TRUE (folder.replaceWithText ("a file where the folder goes"));
    EXPECT_EQ (processor.exportMidi (true), juce::File());
}

TEST_F (ExportFixture, SequenceModesChooseTheirNotes)
{
    // Pattern 0 with the sequencer on, 4 steps long, and step 0 set to +5.
    processor.setHits (hitsAt ({ 0.0, 1.0 }));
    processor.applySeqPattern (0);
    setParam (processor, "seqOn", 1.0f);
    setParam (processor, "seqLen", 4.0f);
    processor.setSeqStep (0, 5);

    // STEPS: the hits, pitched by their steps.
    auto read = readBack (fileBytes (processor.exportMidi (false)));
    ASSERT_EQ (read.size(), 2u);
    EXPECT_EQ (read[0], (ReadNote { 0, 239, 65 }));
    EXPECT_EQ (read[1].key, 65); // beat 1 is step 4, which wraps to step 0 of four

    // MIDI: the note pattern, whatever the hits.
    setParam (processor, "seqMode", 1.0f);
    // Once seqMode is 1, the note pattern is exported: start 0.5 beat is tick 480, it ends a tick
    // early at 959, and −12 gives key 48.
    processor.setNotes ({ 1, { { 0.5, 0.5, -12 } } });
    read = readBack (fileBytes (processor.exportMidi (false)));
    EXPECT_EQ (read, (std::vector<ReadNote> { { 480, 959, 48 } }));
}

// Cross-checks with the external midicsv tool, skipping when it is not on the path. The fourth
// note starts at tick 2880 and ends with the track at 3840, with no early end.
TEST_F (ExportFixture, MidicsvReadsTheFile)
{
    if (std::system ("command -v midicsv > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "midicsv is not installed (Debian package midicsv; tools/bootstrap.sh test installs it)";

    processor.setHits (hitsAt ({ 0.0, 1.0, 2.0, 3.0 }));
    const auto file = processor.exportMidi (true);
    juce::ChildProcess csv;
    ASSERT_TRUE (csv.start (juce::StringArray { "midicsv", file.getFullPathName() }));
    const auto text = csv.readAllProcessOutput();
    EXPECT_EQ (csv.getExitCode(), 0u);
    EXPECT_TRUE (text.contains ("0, 0, Header, 1, 1, 960"));
    EXPECT_TRUE (text.contains ("1, 0, Time_signature, 4, 2, 1, 96"));
    EXPECT_TRUE (text.contains ("1, 0, Tempo, 500000"));
    EXPECT_TRUE (text.contains ("1, 2880, Note_on_c, 0, 60, 100"));
    EXPECT_TRUE (text.contains ("1, 3840, Note_off_c, 0, 60, 0"));
    EXPECT_TRUE (text.contains ("1, 3840, End_track"));
}
} // namespace
