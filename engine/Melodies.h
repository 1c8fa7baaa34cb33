#pragma once

#include "engine/Records.h"

#include <array>

namespace ql
{

/** Number of step-sequencer presets ("Off" included). */
inline constexpr int numSeqPatterns = 33;
/** Steps in a sequencer preset, one per 1/16. */
inline constexpr int seqPatternSteps = 16;
/** Number of built-in melodies. */
inline constexpr int numMelodies = 10;

/** Names of the step-sequencer presets, indexed by seqPattern's argument. */
inline constexpr const char* seqPatternNames[numSeqPatterns] = {
    "Off",
    "Fixed Note",
    "Octave Bounce",
    "Minor Arp Up",
    "Minor Arp Down",
    "Pendulum",
    "Pedal Arp",
    "Fifths",
    "Afro Steps",
    "Rising Thirds",
    "Trance Arp",
    "Dark Rolling",
    "3-3-2 Rise",
    "3-3-2 Fall",
    "3-3-2 Call",
    "3-3-2 Dorian",
    "3-3-2 Octave Hook",
    "Minor Pluck",
    "Octave Climb",
    "Tech Stab Hook",
    "Melodic Techno Arp",
    "Progressive Rise",
    "Phrygian",
    "Arabic Hook",
    "Afro House Hook",
    "Sus Pluck",
    "Major Lift",
    "Call & Response",
    "Trance Gate Arp",
    "Bassline Octaves",
    "Descending Run",
    "Pentatonic Run",
    "Deep Minor Seventh",
};

/** Names of the built-in melodies, indexed by midiMelody's argument. */
inline constexpr const char* melodyNames[numMelodies] = {
    "Minor Hook",
    "Long Notes (2 bars)",
    "Afro Call (2 bars)",
    "Techno Stabs",
    "Rising Arp",
    "Melodic Lead (2 bars)",
    "Offbeat Bass",
    "Trance Run",
    "Deep Chord Hits",
    "Octave Bounce",
};

/** Step values of one sequencer preset: semitones from the root, step 0 first. */
using SeqSteps = std::array<int, seqPatternSteps>;

/** A new note pattern holding built-in melody `index` with its bar count.

    Any index outside 0..8 (9 included) gives melody 9, "Octave Bounce". Allocates.
*/
NotePattern midiMelody (int index);

/** The 16 step values of sequencer preset n, with n clamped to 0..32.

    Row 0 is the switched-off sequencer; it holds the same values as row 1.
*/
const SeqSteps& seqPattern (int n);

} // namespace ql
