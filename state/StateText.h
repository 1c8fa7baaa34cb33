#pragma once

#include "engine/Records.h"
#include "engine/Settings.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

/** The text forms of the model data that lives outside the host parameters: lane lines, shaper
    curves, sequencer steps, edited hits, chop and note patterns and the lane LFO list.

    They are shared by everything that writes or reads them as XML attribute values (the state
    document, the locked groups restored after a preset switch and the saved part files), so each
    form is written and read in exactly one place and a file written by one is read by the others.

    Numbers never follow the C or C++ locale: a full stop is the decimal mark, whatever a host has
    installed. Readers never fail: an unreadable number, including one that reads as infinite or
    NaN, reads as 0; an integer too large for its type saturates; malformed items are skipped, and
    lists that hostile text could make huge are cut at a fixed count.

    Pure functions with no state: any thread, any time (they allocate, so never the audio thread).
*/
namespace ql::stateText
{

/** Most hits a hit list gives; the same bound as the engine's own hit lists. */
inline constexpr int maxHits = 4096;
/** Most notes a note pattern gives. */
inline constexpr int maxNotes = 4096;
/** Most values a float list gives: 64 times the longest list written (a lane of 1024 values). */
inline constexpr int maxFloats = 64 * 1024;

/** Bars a read chop pattern may hold (the longest build). */
inline constexpr int maxChopTextBars = 32;
/** Bars a read note pattern may hold. */
inline constexpr int maxNoteTextBars = 8;
/** Shortest note length a read note pattern holds, in beats. */
inline constexpr double minNoteTextBeats = 0.03125;
/** Semitone range of read notes and sequencer steps: -24..24. */
inline constexpr int maxTextSemitones = 24;
/** Steps of the rhythmic sequencer. */
inline constexpr int numSeqSteps = 16;

//==============================================================================
// Numbers

/** `value` in fixed notation with exactly `decimals` (0..17) digits after a full stop, correctly
    rounded, no exponent or grouping; "-" only when a non-zero digit follows (no "-0.000").
    A value that is not finite is written as 0. */
juce::String decimalText (double value, int decimals);

/** The leading decimal number of `text`: white space, an optional sign, digits, an optional
    fraction and exponent, up to the first character that cannot continue it. 0 when there is no
    number, or when it is infinite, NaN or beyond the range of a double. */
double readDecimal (const juce::String& text) noexcept;

/** readDecimal narrowed to float; 0 when the value does not fit a float. */
float readFloat (const juce::String& text) noexcept;

/** The leading integer of `text`: white space, an optional sign and digits up to the first other
    character ("12.7" reads 12). 0 when there is none; saturates at the limits of int. */
int readInteger (const juce::String& text) noexcept;

/** readInteger for 64 bits, saturating at the limits of std::int64_t. */
std::int64_t readInteger64 (const juce::String& text) noexcept;

//==============================================================================
// Float lists: "0.250,1.000,-0.125,0.41234567" (at least three decimals each)

/** The float list of valueAt (0) .. valueAt (count - 1), called in that order. Empty for count < 1.
    Each value is written with as many digits as it needs to read back as the same float, and at
    least three decimals: lists of values that need no more read as they always did. */
juce::String floatsToText (const std::function<float (int)>& valueAt, int count);

/** The values of a float list in text order. No text gives no values; an empty or unreadable item
    gives 0 ("1,,2," reads 1, 0, 2, 0). Counts and ranges are the caller's to check; at most
    maxFloats values. */
std::vector<float> textToFloats (const juce::String& text);

/** textToFloats, also telling whether floatsToText of the values read gives back exactly `text`.
    A yes is certain; a no may be given for text that would come back after all (any item not in
    the writer's plain form, or whose value needs the general conversions to tell). */
std::vector<float> textToFloats (const juce::String& text, bool& asWritten);

/** One float list's text kept with the values it is the text of, so that writing the same values
    again costs a comparison instead of the conversion. Not synchronised: its owner guards it. */
class FloatListText
{
public:
    /** floatsToText of the values, or the kept text when they are bit for bit the kept values. */
    juce::String textOf (const float* values, int count);

    /** Keeps `text` for the values; it must be floatsToText of them (textToFloats tells). */
    void keep (const float* values, int count, const juce::String& text);

    /** The kept values, when `text` is byte for byte the kept text of `count` values and each of
        them is what reading the text and clamping it to 0..1 gives back (within 0..1, no negative
        zero); null otherwise. Reading the same text again then costs a comparison. */
    const float* keptUnitValues (const juce::String& text, int count) const;

private:
    std::vector<float> kept;
    juce::String keptText;
    bool keptAreUnit = false;
};

//==============================================================================
// Hit lists: "0.0000,0.5000:0.2500" (time, and ":" duration for long hits; at least four decimals)

/** The hit list of `hits` in vector order: each hit's time, followed by ":" and its duration only
    when the duration is above 0.000001 beat, each with the digits it needs to read back as the
    same double. Nothing else of a hit is written. */
juce::String hitsToText (const std::vector<Hit>& hits);

/** One hit per item in text order, unsorted: time before the first ":", duration after it (0 when
    there is none). Every other field keeps the Hit default; callers finalise the list. At most
    maxHits hits. */
std::vector<Hit> textToHits (const juce::String& text);

//==============================================================================
// Custom patterns: "3;8;0.0000,0.5000" (pattern, bars, hit list)

juce::String customPatternToText (const CustomPattern& pattern);

/** The pattern, bars (at least 1) and unsorted hits of a custom-pattern text; nothing unless the
    text has exactly three ";" fields. `pattern` is kept unclamped; finalising is the caller's. */
std::optional<CustomPattern> textToCustomPattern (const juce::String& text);

//==============================================================================
// Chop patterns: "2;5;1234;0:1:0.000,0:8:0.000" (bars, style, seed, then step:code:value items)

/** Bars, style and seed, then one item per active row of each step in step order (rows 0..4):
    step index, action code and the step's threshold. A pattern with no active row ends in ";". */
juce::String chopsToText (const ChopPattern& pattern);

/** A new pattern of `bars` (1..32) x 16 empty steps with the text's style and seed (the low 32
    bits of a 64-bit reading, so every written seed reads back); each item whose step index is in
    range stores its code (clamped to 0..12; 0 stores none) in the code's row and sets the step's
    threshold. Null when the text has fewer than three ";" fields. */
std::shared_ptr<const ChopPattern> textToChops (const juce::String& text);

//==============================================================================
// Note patterns: "2;0.0000:0.5000:3,1.0000:0.2500:-5" (bars, then start:length:semitones items)

juce::String notesToText (const NotePattern& pattern);

/** Never null. An empty text gives built-in melody 0. Otherwise `bars` (1..8) and one note per
    item of exactly three ":" parts: length at least minNoteTextBeats, semitones clamped to
    -24..24, at most maxNotes notes, sorted by start (stable, so equal starts keep text order). */
std::shared_ptr<const NotePattern> textToNotes (const juce::String& text);

//==============================================================================
// Lane LFO lists: "build:1:1:0:0.3333:0.5000,pitch:0:1:2:0.5556:0.2500:1:0.7778,..."

/** One item per lane in lane order: id, on, sync, shape, rate and depth; then the ramp flag and
    `to` when the ramp is on or `to` is not 5/9; then the ramp's curve when it is not 0. Numbers
    carry the digits they need to read back as the same float. */
juce::String laneLfosToText (const std::array<LaneLfo, numLanes>& lfos);

/** The lane LFOs a list names, by lane index; a later item for the same lane wins. Only items of
    exactly 6, 8 or 9 parts whose first part is a lane id exactly; a 6-part item has its ramp off
    and `to` at 5/9, and `curve` is 0 unless a ninth part gives it. Values are as read: the caller
    clamps them when applying. */
std::array<std::optional<LaneLfo>, numLanes> textToLaneLfos (const juce::String& text);

//==============================================================================
// Sequencer steps: a float list of the 16 semitone steps ("12.000,-5.000,...")

juce::String seqStepsToText (const std::array<int, numSeqSteps>& steps);

/** Step k is the integer of item k clamped to -24..24, or 0 when the text has no item k. */
std::array<int, numSeqSteps> textToSeqSteps (const juce::String& text);

} // namespace ql::stateText
