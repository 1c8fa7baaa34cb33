#pragma once

#include "engine/Records.h"

namespace ql
{

/** Number of chop action codes (0 = empty row, 1..12 actions). */
inline constexpr int numChopActions = 13;
/** Number of rows in a chop step (one family of actions each). */
inline constexpr int numChopRows = ChopStep::numRows;
/** Number of chop styles, "None" included. */
inline constexpr int numChopStyles = 23;
/** Number of end-fill choices, "Off" included. */
inline constexpr int numEndFills = 7;
/** Longest chop pattern generateChops makes; builds are at most 32 bars, this only guards against absurd input. */
inline constexpr int maxChopBars = 1024;

/** Display names of the chop action codes, indexed by code. */
inline constexpr const char* chopActionNames[numChopActions] = {
    "Erase",
    "Repeat 1/8",
    "Repeat 1/16",
    "Repeat 1/32",
    "Repeat 1/64",
    "Pitch -12",
    "Pitch +12",
    "Reverse",
    "Short Decay",
    "Mute",
    "Tape Slow",
    "Release (fade out)",
    "Swell (fade in)",
};

/** Short labels drawn in the step cells, indexed by code (code 0 draws nothing). */
inline constexpr const char* chopActionLabels[numChopActions] = {
    "", "1/8", "1/16", "1/32", "1/64", "-12", "+12", "REV", "DEC", "MUTE", "TAPE", "REL", "SWELL",
};

/** The row each action code lives on, indexed by code; -1 for code 0, which empties a row. */
inline constexpr int chopActionRows[numChopActions] = { -1, 0, 0, 0, 0, 1, 1, 2, 3, 3, 4, 3, 3 };

/** Row names, indexed by row (0 repeat, 1 pitch, 2 reverse, 3 envelope, 4 tape). */
inline constexpr const char* chopRowNames[numChopRows] = {
    "REPEAT", "PITCH", "REVERSE", "DECAY / MUTE / RELEASE", "TAPE",
};

/** Chop style names, indexed by the style argument of generateChops. */
inline constexpr const char* chopStyleNames[numChopStyles] = {
    "None",
    "Stutter Climb",
    "Pitch Drops",
    "Reverse Tails",
    "Gate Lab",
    "Glitch Mix",
    "Tape Wobble",
    "Decay Chops",
    "Fill End",
    "Half Stutter",
    "Vocal Chop",
    "Offbeat Repeat",
    "Drop Switch",
    "Melodic Techno Chop",
    "Melodic Roll Chop",
    "Afro Chop",
    "Afro Gate",
    "Tech House Chop",
    "Tech Stutter",
    "House Vocal Chop",
    "Trance Gate",
    "Half-Time Chop",
    "Glitch Groove",
};

/** End-fill names, indexed by the value of the "endFill" parameter. */
inline constexpr const char* endFillNames[numEndFills] = {
    "Off",
    "Tape stop (last bar)",
    "+12 then -12 (last bar)",
    "Roll 1/32 (last bar)",
    "Stutter 1/16 (last 2 beats)",
    "Reverse (last beat)",
    "Break (mute last beat)",
};

/** The row of an action code, or -1 for code 0 and codes outside 0..12. */
constexpr int chopActionRow (int code) noexcept
{
    return (code >= 0 && code < numChopActions) ? chopActionRows[code] : -1;
}

/** Fills a chop pattern deterministically from a style, a bar count and a seed.

    Overwrites all of out: bars (below 1 becomes 1, above maxChopBars becomes maxChopBars),
    style (stored as given), seed and
    16 steps per bar. Styles outside 1..22 give empty steps. The same three inputs
    always give the same steps and thresholds, which is what lets presets store only a
    style and a seed. Allocates; call it on the message thread, never while rendering.
*/
void generateChops (int style, int bars, unsigned int seed, ChopPattern& out);

} // namespace ql
