/*
 * Turns recorded capture events into a NotePattern in two passes. The first pass keeps each finite
 * note-on that starts before the loop's end, measures it up to the next event of the same key, and
 * tracks the lowest key. The second pass rounds each start to the 1/16-beat grid and shifts every
 * key so the C at or below that lowest key is 0.
 */
#include "editor/ClipCapture.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr double tolerance = 0.000001;
constexpr double shortestNote = 1.0 / 32.0;
constexpr double unmatchedLength = 0.25;
constexpr double startGrid = 0.0625;
constexpr int pitchLimit = 24;

struct Taken
{
    double start, length;
    int key;
};
} // namespace

std::optional<ql::NotePattern> ClipCapture::convert (const ql::CaptureEvent* events, int count, int bars)
{
    bars = std::max (1, bars);
    // A null event list counts as no events, so the loop below never reads through it.
    count = events != nullptr ? std::clamp (count, 0, ql::maxCaptureEvents) : 0;
    const double loop = bars * 4.0;

    std::vector<Taken> taken;
    int lowest = 128;
    for (int i = 0; i < count; ++i)
    {
        const auto& e = events[i];
        const double u = e.beat;
        if (! e.on || ! std::isfinite (u) || u >= loop - tolerance)
            continue;

        double end = u + unmatchedLength;
        for (int j = i + 1; j < count; ++j)
            if (events[j].note == e.note)
            {
                end = events[j].beat;
                break;
            }

        const double d = end - u;
        // Example: an on at 3.0 whose next same-key event is at 3.02 gives d = 0.02, raised to
        // 1/32. An unmatched on at 15.9 in a 4-bar loop ends at 16.15 and is cut to 0.1 by the
        // loop's end.
        const double length = d < shortestNote || ! std::isfinite (d) ? shortestNote : std::min (loop - u, d);
        taken.push_back ({ u, length, e.note });
        lowest = std::min (lowest, e.note);
    }

    if (taken.empty())
        return std::nullopt;

    // Pitches count from the C at or below the lowest note.
    const int rootOffset = ((lowest % 12) + 12) % 12 - lowest;

    ql::NotePattern pattern;
    pattern.bars = bars;
    for (const auto& t : taken)
    {
        // Example: a start of 1.03 rounds to 1.0. In a 16-beat loop, 15.99 rounds to 16.0 and is
        // pulled back to 15.96875 so the note stays inside the loop.
        const double start = std::min (std::round (t.start / startGrid) * startGrid, loop - shortestNote);
        // Example: with lowest 62, rootOffset is 2 - 62 = -60, so key 62 becomes 2 and key 100
        // becomes 40, clamped to 24.
        pattern.notes.push_back ({ start, t.length, std::clamp (t.key + rootOffset, -pitchLimit, pitchLimit) });
    }
    return pattern;
}
