#pragma once

#include "engine/Records.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>
#include <vector>

/** Reading Standard MIDI Files into the patterns of a build: the notes of a file's first track
    with notes, and the two ways the processor turns them into a pattern. Pure apart from the
    file read; the processor publishes the results (MidiImport.cpp). */
namespace ql::midiImport
{

/** A file gives at most this many notes, and a looped drum file at most this many hits. */
constexpr int maxEvents = 4096;

/** A note without a note-off after it lasts this long (beats). */
constexpr double unendedNoteBeats = 0.25;

/** One note of the file, in beats from the file's start. */
struct FileNote
{
    double start = 0.0;
    double end = 0.0; // its note-off, a following note-on of the same key, or start + unendedNoteBeats
    int key = 60;
};

/** The notes of the track used, in time order. */
struct Track
{
    std::vector<FileNote> notes;
    double endBeats = 0.0; // the track's end-of-track event, 0 when it has none
    bool capped = false;   // the track held more than maxEvents notes; the later ones are left out
};

/** The first track of a MIDI file that holds a note-on with a velocity above 0. Nothing when the
    data is not a complete Standard MIDI File or no track has a note. */
std::optional<Track> readFirstNoteTrack (juce::InputStream& in);

/** The bar line where a pattern made from notes starts: the one at or before the first note,
    where a note a hair before a bar line counts as on it. */
double originBeat (double firstStart) noexcept;

/** The notes as a melody loop: from the bar of the first note, relative to the C at or below the
    lowest key, 1 to 8 bars long. The track must hold a note. */
ql::NotePattern melodyFrom (const Track& track);

/** Number of different keys among the notes. */
int distinctKeys (const Track& track);

/** The notes as hits over a build of `buildBeats` beats: the file's bars (1, 2, 4, ... bars,
    no longer than the build) repeated to fill it. At most maxEvents hits; `capped` tells when
    more would have followed. The track must hold a note. */
std::vector<ql::Hit> loopedHits (const Track& track, double buildBeats, bool& capped);

} // namespace ql::midiImport
