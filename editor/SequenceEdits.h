#pragma once

#include "engine/Records.h"

#include <optional>
#include <vector>

/**
    What the sequencer's controls make of the sequence and the hits, as plain functions over
    copies: the page hands their results to the processor's publishing operations.
*/
struct SequenceEdits
{
    /** Every note start moved by `direction` sixteenths, wrapping around the loop; lengths stay
        (setNotes shortens a note that now runs past the loop's end). */
    static ql::NotePattern shiftNotes (const ql::NotePattern& pattern, int direction);

    /** The first `used` step values rotated by `direction` steps (value i goes to i + direction,
        modulo used); the rest untouched. */
    static std::vector<int> rotateSteps (std::vector<int> steps, int used, int direction);

    /** The pattern with `bars` bars: a longer loop repeats the notes as many whole times as fit,
        a shorter one keeps them for setNotes to cut. */
    static ql::NotePattern withBars (const ql::NotePattern& pattern, int bars);

    /** The Bars box item (0..3 for 1, 2, 4, 8) that shows a loop of `bars` bars. */
    static int barsItem (int bars) noexcept;
    /** The loop bars of a Bars box item (anything outside 0..3 is held to it). */
    static int barsOfItem (int item) noexcept;

    /** A hit on every note start, the loop repeated over the whole build. */
    static std::vector<ql::Hit> hitsFromNotes (const ql::NotePattern& pattern, int buildBars);

    /** A note on every hit of the first loop, lasting until the next (1/32 to 4 beats), pitched
        as the old note that had last started there. Nothing when no hit lies in the loop.
        `pattern` may be null (a one-bar loop at pitch 0). */
    static std::optional<ql::NotePattern> notesFromHits (const std::vector<ql::Hit>& hits, const ql::NotePattern* pattern);
};
