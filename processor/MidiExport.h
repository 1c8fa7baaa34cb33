#pragma once

#include "engine/Records.h"

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

/** The MIDI clip file the drag-out buttons hand to the host: the build's hits, or the step or
    MIDI sequence, as notes of one channel in a format 1 Standard MIDI File at 960 ticks per
    quarter note. Pure; QuillonAudioProcessor::exportMidi gathers the model and writes the file
    (MidiExport.cpp). */
namespace ql::midiClip
{

constexpr int ticksPerQuarter = 960;
constexpr int rootKey = 60; // pitch 0 is C3
constexpr int noteVelocity = 100;
constexpr double slowestBpm = 20.0;
constexpr double shortestPatternNote = 1.0 / 64.0; // beats

/** One note of the clip: beats from the clip's start, and semitones from the root. */
struct ClipNote
{
    double start = 0.0;
    double length = 0.0;
    int pitch = 0;
};

/** The notes and the clip's length in beats (where its end-of-track event lies). */
struct Clip
{
    std::vector<ClipNote> notes;
    double totalBeats = 4.0;
};

/** The hits as notes of key C3: each lasts its duration, else up to the next later hit, never
    past the drop gap and never under a 64th beat; hits in the drop gap are left out. */
Clip fromHits (std::vector<Hit> hits, int bars, double dropGapBeats);

/** The step sequence: each hit before the drop gap as a note at most a sixteenth long (or its
    duration), pitched by the step it falls on while the sequencer is on (`steps` in use, 1..16). */
Clip fromSteps (const std::vector<Hit>& hits, int bars, double dropGapBeats, const std::array<int, 16>& stepValues,
                int steps, bool sequencerOn);

/** The MIDI sequence: its notes cut at the loop's end; no pattern gives an empty one-bar clip. */
Clip fromNotes (const NotePattern* pattern);

/** The file's bytes. In sequence mode (`endEarly`) every note-off comes one tick early, so
    that a note and the next one on its key never touch. A tempo that is not a number or below
    slowestBpm counts as slowestBpm. */
juce::MemoryBlock fileBytes (Clip clip, double bpm, bool endEarly);

/** The file's name without extension: "Vellicor " (+ "Pattern " in pattern mode) + the preset
    name with the characters that no file system takes replaced by "_". */
juce::String baseName (bool patternMode, const juce::String& presetName);

} // namespace ql::midiClip
