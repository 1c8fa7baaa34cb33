// MIDI files become the note pattern or the hits. Every file here is written byte by byte by the
// test, so each case shows exactly what the file holds.

#include "support/EngineTestAccess.h"
#include "support/JuceEnvironment.h"

#include "ModelTestKit.h"

#include "processor/MidiImport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

namespace
{
using namespace modelkit;
using Bytes = std::vector<std::uint8_t>;

/** One track's events, each after a delta time in ticks. */
struct TrackBytes
{
    // Event bytes of one track, without the chunk header; smf adds that.
    Bytes data;

    TrackBytes& event (std::uint32_t delta, std::initializer_list<std::uint8_t> bytes)
    {
        // Variable-length delta: seven bits a byte, most significant first.
        Bytes length { (std::uint8_t) (delta & 0x7f) };
        while ((delta >>= 7) > 0)
            length.insert (length.begin(), (std::uint8_t) (0x80 | (delta & 0x7f)));
        data.insert (data.end(), length.begin(), length.end());
        // Callers may pass only the data bytes after a note-on, which exercises running status.
        data.insert (data.end(), bytes);
        return *this;
    }

    // The channel is ORed into the status byte, so callers keep it within 0…15.
    TrackBytes& on (std::uint32_t delta, int key, int velocity = 100, int channel = 0)
    {
        return event (delta, { (std::uint8_t) (0x90 | channel), (std::uint8_t) key, (std::uint8_t) velocity });
    }

    TrackBytes& off (std::uint32_t delta, int key, int channel = 0)
    {
        // Note-offs always carry release velocity 64.
        return event (delta, { (std::uint8_t) (0x80 | channel), (std::uint8_t) key, 64 });
    }

    // Writes the microseconds per beat as three big-endian bytes; 500000 is 120 bpm.
    TrackBytes& tempo (std::uint32_t delta, int microsecondsPerBeat)
    {
        const auto us = (std::uint32_t) microsecondsPerBeat;
        return event (delta, { 0xff, 0x51, 0x03, (std::uint8_t) (us >> 16), (std::uint8_t) (us >> 8), (std::uint8_t) us });
    }

    TrackBytes& end (std::uint32_t delta) { return event (delta, { 0xff, 0x2f, 0x00 }); }
};

// Writes v big-endian, most significant byte first.
void put32 (Bytes& b, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        b.push_back ((std::uint8_t) (v >> shift));
}

// Writes the low 16 bits big-endian, so −(25 << 8) + 40 comes out as high byte −25 (25 frames a
// second) and low byte 40 (ticks per frame).
void put16 (Bytes& b, int v)
{
    b.push_back ((std::uint8_t) ((v >> 8) & 0xff));
    b.push_back ((std::uint8_t) (v & 0xff));
}

/** A Standard MIDI File: header and tracks. A negative division is an SMPTE time format. */
Bytes smf (int format, int division, const std::vector<TrackBytes>& tracks)
{
    Bytes b { 'M', 'T', 'h', 'd' };
    put32 (b, 6);
    put16 (b, format);
    // The track count comes from the vector, so a test that wants a wrong count must edit the
    // bytes afterwards.
    put16 (b, (int) tracks.size());
    put16 (b, division);

    for (const auto& t : tracks)
    {
        b.insert (b.end(), { 'M', 'T', 'r', 'k' });
        put32 (b, (std::uint32_t) t.data.size());
        b.insert (b.end(), t.data.begin(), t.data.end());
    }

    return b;
}

/** A file written for one test and removed after it. */
struct FileOnDisk
{
    // Writes a temporary .mid file on construction and deletes it when destroyed, so each case
    // leaves nothing behind.
    explicit FileOnDisk (const Bytes& bytes) : file (juce::File::createTempFile (".mid"))
    {
        file.replaceWithData (bytes.data(), bytes.size());
    }
    ~FileOnDisk() { file.deleteFile(); }

    juce::File file;
};

/** One-key notes, each `length` beats, at the given beats (ticksPerBeat ticks to a beat). */
TrackBytes notesAt (int ticksPerBeat, const std::vector<double>& beats, double length, int key = 36,
                    double endBeat = -1.0)
{
    // Deltas are taken from the previous note's end, so beats must ascend and notes must not
    // overlap, because start − now is unsigned. Ticks are truncated: at 2 ticks a beat, beat 9.5
    // with length 1 gives ticks 19 to 21. A negative endBeat writes no end-of-track event.
    TrackBytes t;
    std::uint32_t now = 0;
    for (auto beat : beats)
    {
        const auto start = (std::uint32_t) (beat * ticksPerBeat);
        const auto stop = start + (std::uint32_t) (length * ticksPerBeat);
        t.on (start - now, key).off (stop - start, key);
        now = stop;
    }
    if (endBeat >= 0.0)
        t.end ((std::uint32_t) (endBeat * ticksPerBeat) - now);
    return t;
}

//==============================================================================
TEST (MidiImport, NotesBecomeTheSequencersMelody)
{
    struct Case
    {
        const char* name;
        Bytes file;
        int bars;
        std::vector<ql::Note> notes;
    };

    const Case cases[] {
        { "format 0", smf (0, 480, { TrackBytes().on (480, 60).off (240, 60).end (0) }), 1, { { 1.0, 0.5, 0 } } },
        { "format 1 with a tempo track first",
          smf (1, 480, { TrackBytes().tempo (0, 500000).event (0, { 0xff, 0x58, 0x04, 4, 2, 24, 8 }).end (0),
                         TrackBytes().on (960, 64).off (480, 64).end (0),
                         TrackBytes().on (0, 30).off (480, 30).end (0) }),
          1, { { 2.0, 1.0, 4 } } },
        { "running status, note-offs as velocity 0",
          smf (0, 480, { TrackBytes().on (0, 60).event (480, { 62, 100 }).event (480, { 60, 0 }).event (0, { 62, 0 }).end (0) }),
          1, { { 0.0, 2.0, 0 }, { 1.0, 1.0, 2 } } },
        { "several tempos leave the beats alone",
          smf (1, 96, { TrackBytes().tempo (0, 500000).tempo (96, 750000).tempo (96, 300000).end (0),
                        TrackBytes().on (0, 48).off (96, 48).tempo (96, 400000).on (96, 50).off (96, 50).end (0) }),
          1, { { 0.0, 1.0, 0 }, { 3.0, 1.0, 2 } } },
        { "SMPTE time reads 96 ticks a beat", smf (0, -(25 << 8) + 40, { TrackBytes().on (96, 60).off (48, 60).end (0) }),
          1, { { 1.0, 0.5, 0 } } },
        { "no note-off lasts a quarter beat", smf (0, 480, { TrackBytes().on (0, 60).end (480) }), 1, { { 0.0, 0.25, 0 } } },
        { "a very short note lasts 1/32 beat", smf (0, 960, { TrackBytes().on (0, 60).off (10, 60).end (0) }), 1,
          { { 0.0, 1.0 / 32.0, 0 } } },
        { "a repeated note-on ends the sounding note",
          smf (0, 4, { TrackBytes().on (0, 60).on (4, 60).off (8, 60).end (0) }), 1, { { 0.0, 1.0, 0 }, { 1.0, 2.0, 0 } } },
        { "channels keep their own notes",
          smf (0, 4, { TrackBytes().on (0, 60, 100, 0).on (4, 60, 100, 1).off (4, 60, 1).off (4, 60, 0).end (0) }), 1,
          { { 0.0, 3.0, 0 }, { 1.0, 1.0, 0 } } },
        { "first note at beat 9.5", smf (0, 2, { notesAt (2, { 9.5 }, 1.0, 60) }), 1, { { 1.5, 1.0, 0 } } },
        { "melody starting in bar 3", smf (0, 4, { notesAt (4, { 8.0, 9.0, 11.0 }, 1.0, 60) }), 1,
          { { 0.0, 1.0, 0 }, { 1.0, 1.0, 0 }, { 3.0, 1.0, 0 } } },
        { "ends at 12.5", smf (0, 2, { notesAt (2, { 0.0, 12.0 }, 0.5, 60) }), 4, { { 0.0, 0.5, 0 }, { 12.0, 0.5, 0 } } },
        { "ends at 12", smf (0, 2, { notesAt (2, { 0.0, 11.5 }, 0.5, 60) }), 3, { { 0.0, 0.5, 0 }, { 11.5, 0.5, 0 } } },
        { "ends at 40", smf (0, 2, { notesAt (2, { 0.0, 39.0 }, 1.0, 60) }), 8, { { 0.0, 1.0, 0 } } },
        { "keys 36 to 72", smf (0, 2, { TrackBytes().on (0, 36).on (0, 50).on (0, 72).off (2, 36).off (0, 50).off (0, 72) }),
          1, { { 0.0, 1.0, 0 }, { 0.0, 1.0, 14 }, { 0.0, 1.0, 24 } } },
        { "keys 62 to 65", smf (0, 2, { TrackBytes().on (0, 62).off (2, 62).on (0, 65).off (2, 65) }), 1,
          { { 0.0, 1.0, 2 }, { 1.0, 1.0, 5 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        QuillonAudioProcessor p (Edition::instrument);
        FileOnDisk midi (c.file);

        const auto result = p.importMidi (midi.file);

        // The imported result converts to true on success, and capped reports notes that were left
        // out.
        ASSERT_TRUE (result);
        EXPECT_FALSE (result.capped);
        EXPECT_EQ (p.notePattern->bars, c.bars);
        const auto& notes = p.notePattern->notes;
        ASSERT_EQ (notes.size(), c.notes.size());
        for (size_t i = 0; i < notes.size(); ++i)
        {
            EXPECT_NEAR (notes[i].start, c.notes[i].start, 1e-9) << i;
            EXPECT_NEAR (notes[i].length, c.notes[i].length, 1e-9) << i;
            EXPECT_EQ (notes[i].note, c.notes[i].note) << i;
        }

        // A melody import also switches the sequencer on in mode 1, clears melodyIndex, and hands
        // the same pattern object to engine 0.
        EXPECT_EQ (param (p, "seqMode"), 1.0f);
        EXPECT_EQ (param (p, "seqOn"), 1.0f);
        EXPECT_EQ (p.melodyIndex, -1);
        EXPECT_EQ (ql::EngineTestAccess::notePattern (p.getEngine (0)), p.notePattern);
    }
}

// The file's content, after leading bars are removed, repeats across the build in whole bars.
// Pickup notes at 3.5 to 6 with the end at 8 repeat every 8 beats. Notes ending at 6.5 while the
// track ends at 4 still loop every 8. A short note lasts at least 1/64 beat, and a note past the
// build's end is cut at the end.
TEST (MidiImport, DrumFilesLoopOverTheBuild)
{
    struct Case
    {
        const char* name;
        Bytes file;
        int buildBars;
        std::vector<double> times;
        std::vector<double> durations; // of the first hits
    };

    std::vector<double> everyBeat;
    for (int b = 0; b < 32; ++b)
        everyBeat.push_back (b);

    const Case cases[] {
        { "one bar over eight", smf (0, 96, { notesAt (96, { 0, 1, 2, 3 }, 0.25, 36, 4.0) }), 8, everyBeat, { 0.25, 0.25 } },
        { "two bars into one", smf (0, 96, { notesAt (96, { 0, 2, 4, 6 }, 0.5, 36, 8.0) }), 1, { 0.0, 2.0 }, { 0.5, 0.5 } },
        { "a pickup before the first full bar", smf (0, 96, { notesAt (96, { 3.5, 4, 6 }, 0.25, 36, 8.0) }), 4,
          { 3.5, 4, 6, 11.5, 12, 14 }, { 0.25 } },
        { "starting in bar 3", smf (0, 96, { notesAt (96, { 8, 9 }, 0.25, 36, 12.0) }), 2, { 0, 1, 4, 5 }, {} },
        { "a long note ends with the loop", smf (0, 96, { notesAt (96, { 3 }, 3.0, 36) }), 1, { 3 }, { 1.0 } },
        { "a short note lasts 1/64 beat", smf (0, 960, { TrackBytes().on (0, 36).off (10, 36).end (3830) }), 1, { 0 },
          { 1.0 / 64.0 } },
        { "content longer than the track end", smf (0, 96, { notesAt (96, { 0, 6 }, 0.5, 36, 4.0) }), 4, { 0, 6, 8, 14 }, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        QuillonAudioProcessor p (Edition::instrument);
        setBuild (p, c.buildBars, 0, 2);
        const auto melody = p.notePattern;
        FileOnDisk midi (c.file);

        // Drum import goes through patternFromMidiFile, which writes the hits of the current
        // build.
        ASSERT_TRUE (p.patternFromMidiFile (midi.file));

        const auto hits = p.getHits();
        expectTimes (timesOf (hits), c.times);
        for (size_t i = 0; i < c.durations.size() && i < hits.size(); ++i)
            EXPECT_NEAR (hits[i].duration, c.durations[i], 1e-9) << i;

        // One key is a drum part: the melody and the sequencer stay as they were.
        EXPECT_EQ (p.notePattern, melody);
        EXPECT_EQ (param (p, "seqOn"), 0.0f);
        // The stored edit keeps the build's pattern number, 2.
        EXPECT_EQ (p.customPattern->pattern, 2);
    }
}

// Keys 36 and 38 both become hits at beats 0 and 1. The second key also gives melody note 2, and
// the sequencer switches to the melody.
TEST (MidiImport, DrumFilesWithSeveralKeysAreAlsoTheMelody)
{
    QuillonAudioProcessor p (Edition::instrument);
    setBuild (p, 1);
    FileOnDisk midi (smf (0, 4, { TrackBytes().on (0, 36).off (4, 36).on (0, 38).off (4, 38).end (8) }));

    ASSERT_TRUE (p.patternFromMidiFile (midi.file));

    expectTimes (timesOf (p.getHits()), { 0.0, 1.0 });
    ASSERT_EQ (p.notePattern->notes.size(), 2u);
    EXPECT_EQ (p.notePattern->notes[1].note, 2);
    EXPECT_EQ (param (p, "seqMode"), 1.0f);
    EXPECT_EQ (param (p, "seqOn"), 1.0f);
}

TEST (MidiImport, ANoteAHairBeforeItsBarLineIsOnIt)
{
    // Times in a file are whole ticks, so the hair comes from arithmetic, not from a file.
    ql::midiImport::Track track;
    track.notes = { { 4.0 - 1e-7, 4.5, 36 }, { 5.0, 5.5, 38 } };
    track.endBeats = 8.0;

    EXPECT_EQ (ql::midiImport::originBeat (4.0 - 1e-7), 4.0);
    EXPECT_EQ (ql::midiImport::originBeat (3.99), 0.0);

    bool capped = true;
    // With origin 4 and the track ending at 8, the notes at 4 and 5 loop every 4 beats across 8,
    // giving 0, 1, 4 and 5.
    const auto hits = ql::midiImport::loopedHits (track, 8.0, capped);
    EXPECT_FALSE (capped);
    expectTimes (timesOf (hits), { 0.0, 1.0, 4.0, 5.0 });

    const auto melody = ql::midiImport::melodyFrom (track);
    EXPECT_EQ (melody.notes.front().start, 0.0);
    EXPECT_EQ (melody.bars, 1);

    // And the processor keeps every one of them.
    QuillonAudioProcessor p (Edition::instrument);
    setBuild (p, 2);
    // A 2-bar build is 8 beats, so all four looped hits lie inside it.
    p.setHits (hits);
    EXPECT_EQ (p.getHits().size(), 4u);
}

TEST (MidiImport, FilesThatAreNotWholeMidiFilesChangeNothing)
{
    const auto good = smf (1, 96, { TrackBytes().tempo (0, 500000).end (0), notesAt (96, { 0, 1 }, 0.5, 36, 4.0) });
    // The first n bytes of the valid file.
    const auto cut = [&good] (size_t n) { return Bytes (good.begin(), good.begin() + (std::ptrdiff_t) n); };
    auto extraTrack = good;
    // Byte 11 is the low byte of the header's track count.
    extraTrack[11] = 3; // the header promises a track that is not there

    struct Case
    {
        const char* name;
        Bytes file;
    };

    const Case cases[] {
        { "text", { 'h', 'e', 'l', 'l', 'o' } },
        { "empty", {} },
        { "only velocity-0 note-ons", smf (0, 96, { TrackBytes().on (0, 60, 0).on (96, 62, 0).end (0) }) },
        { "no notes at all", smf (1, 96, { TrackBytes().tempo (0, 500000).end (0) }) },
        { "cut in the header", cut (10) },
        { "cut before the second track", cut (14 + 8 + 11) },
        { "cut inside the note track", cut (good.size() - 5) },
        { "one byte short", cut (good.size() - 1) },
        { "a promised track missing", extraTrack },
        { "format 0 with two tracks", smf (0, 96, { notesAt (96, { 0 }, 1.0), notesAt (96, { 0 }, 1.0) }) },
    };

    // Each bad file is tried through both paths. Neither may replace either pattern object,
    // publish hits, or touch the sequencer parameters.
    for (const auto& c : cases)
        for (const bool drums : { false, true })
        {
            SCOPED_TRACE (juce::String (c.name) + (drums ? " as drums" : " as melody"));
            QuillonAudioProcessor p (Edition::instrument);
            p.setHits (hitsAt ({ 1.0 }));
            const auto hits = p.customPattern;
            const auto melody = p.notePattern;
            const int counter = p.hitsCounter.load();
            FileOnDisk midi (c.file);

            const auto result = drums ? p.patternFromMidiFile (midi.file) : p.importMidi (midi.file);

            EXPECT_FALSE (result);
            EXPECT_EQ (p.customPattern, hits);
            EXPECT_EQ (p.notePattern, melody);
            EXPECT_EQ (p.hitsCounter.load(), counter);
            EXPECT_EQ (param (p, "seqOn"), 0.0f);
            EXPECT_EQ (param (p, "seqMode"), 0.0f);
        }

    // The whole file does import, and so do a missing file and a folder fail.
    QuillonAudioProcessor p (Edition::instrument);
    FileOnDisk whole (good);
    EXPECT_TRUE (p.importMidi (whole.file));
    EXPECT_FALSE (p.importMidi (whole.file.getSiblingFile ("no such file.mid")));
    // The temporary folder exists but is a directory, so it is not read as a MIDI file.
    EXPECT_FALSE (p.patternFromMidiFile (juce::File::getSpecialLocation (juce::File::tempDirectory)));
}

TEST (MidiImport, LargeFilesGiveAtMost4096NotesOrHits)
{
    // 5000 notes 1/128 beat apart: the first 4096 fill eight bars exactly.
    std::vector<double> dense;
    // At 1024 ticks a beat each note is a whole 8 ticks, so 4096 notes fill exactly 32 beats,
    // which is eight bars.
    for (int i = 0; i < 5000; ++i)
        dense.push_back (i / 128.0);

    {
        QuillonAudioProcessor p (Edition::instrument);
        FileOnDisk midi (smf (0, 1024, { notesAt (1024, dense, 1.0 / 128.0, 60) }));
        const auto result = p.importMidi (midi.file);
        EXPECT_TRUE (result);
        EXPECT_TRUE (result.capped);
        EXPECT_EQ (p.notePattern->bars, 8);
        EXPECT_EQ (p.notePattern->notes.size(), 4096u);
    }

    // 256 hits in one bar, 1/64 beat apart, looped over 32 bars: the first 4096 hits are kept.
    std::vector<double> bar;
    // 256 hits every 16 ticks fill one bar. Looped over 32 bars that would be 8192 hits; the first
    // 4096 end at beat 64 − 1/64.
    for (int i = 0; i < 256; ++i)
        bar.push_back (i / 64.0);
    {
        QuillonAudioProcessor p (Edition::instrument);
        setBuild (p, 32);
        FileOnDisk midi (smf (0, 1024, { notesAt (1024, bar, 1.0 / 64.0, 36, 4.0) }));
        const auto result = p.patternFromMidiFile (midi.file);
        EXPECT_TRUE (result);
        EXPECT_TRUE (result.capped);
        const auto hits = p.getHits();
        ASSERT_EQ (hits.size(), 4096u);
        EXPECT_NEAR (hits.back().time, 64.0 - 1.0 / 64.0, 1e-9);
    }

    // A file within the limits says nothing was left out.
    QuillonAudioProcessor p (Edition::instrument);
    // Two notes are far below the limit, so capped stays false.
    FileOnDisk midi (smf (0, 96, { notesAt (96, { 0, 1 }, 0.5) }));
    EXPECT_FALSE (p.patternFromMidiFile (midi.file).capped);
}
} // namespace
