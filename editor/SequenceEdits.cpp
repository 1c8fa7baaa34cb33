/*
 * Pure functions that take copies of the note pattern, step values or hits and return edited
 * copies. They shift note starts, rotate the steps in use, lengthen or shorten the loop, convert
 * between loop bars and Bars box items, and turn notes into hits and back. The file-local loopOf
 * gives the loop length in beats, four per bar, with fewer than one bar treated as one.
 */
#include "editor/SequenceEdits.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double sixteenth = 0.25;
constexpr double tolerance = 0.000001;
constexpr double shortestNote = 1.0 / 32.0;
constexpr double longestNote = 4.0;
constexpr int loopBars[] { 1, 2, 4, 8 };

// For example, 0 bars gives 4 beats and 2 bars gives 8.
double loopOf (int bars) noexcept { return std::max (1, bars) * 4.0; }
} // namespace

ql::NotePattern SequenceEdits::shiftNotes (const ql::NotePattern& pattern, int direction)
{
    auto moved = pattern;
    const double loop = loopOf (pattern.bars);
    for (auto& n : moved.notes)
        n.start = std::fmod (n.start + direction * sixteenth + loop, loop);
    return moved;
}

std::vector<int> SequenceEdits::rotateSteps (std::vector<int> steps, int used, int direction)
{
    const int n = std::clamp (used, 1, (int) steps.size());
    if (steps.empty())
        return steps;

    std::vector<int> rotated (steps.begin(), steps.begin() + n);
    for (int i = 0; i < n; ++i)
        rotated[(size_t) (((i + direction) % n + n) % n)] = steps[(size_t) i];
    std::copy (rotated.begin(), rotated.end(), steps.begin());
    return steps;
}

ql::NotePattern SequenceEdits::withBars (const ql::NotePattern& pattern, int bars)
{
    auto out = pattern;
    const int before = std::max (1, pattern.bars);
    // Going from 2 to 8 bars copies the notes at +8, +16 and +24 beats. Integer division means 2
    // to 3 bars adds no copy, and a shorter loop adds none.
    for (int e = 1; e < bars / before; ++e)
        for (const auto& n : pattern.notes)
            out.notes.push_back ({ n.start + e * before * 4.0, n.length, n.note });
    out.bars = bars;
    return out;
}

int SequenceEdits::barsItem (int bars) noexcept
{
    // 3 bars maps to item 1 (2 bars) and 5 to item 2 (4 bars).
    if (bars > 7)
        return 3;
    if (bars > 3)
        return 2;
    return bars >= 2 ? 1 : 0;
}

int SequenceEdits::barsOfItem (int item) noexcept { return loopBars[std::clamp (item, 0, 3)]; }

std::vector<ql::Hit> SequenceEdits::hitsFromNotes (const ql::NotePattern& pattern, int buildBars)
{
    std::vector<ql::Hit> hits;
    // The tolerance drops a start that lands exactly on the build's end. With a one-bar loop over
    // 4 bars, c takes the values 0, 4, 8 and 12.
    const double end = std::max (1, buildBars) * 4.0 - tolerance;
    const double loop = loopOf (pattern.bars);
    for (double c = 0.0; c < end; c += loop)
        for (const auto& n : pattern.notes)
            if (const double t = n.start + c; std::isfinite (t) && t < end)
            {
                ql::Hit h;
                h.time = t;
                hits.push_back (h);
            }
    return hits;
}

std::optional<ql::NotePattern> SequenceEdits::notesFromHits (const std::vector<ql::Hit>& hits, const ql::NotePattern* pattern)
{
    const int bars = pattern != nullptr ? pattern->bars : 1;
    const double loop = loopOf (bars);

    std::vector<double> times;
    // Hits at or past the loop's end are left out; non-finite times are skipped.
    for (const auto& h : hits)
        if (std::isfinite (h.time) && h.time < loop - tolerance)
            times.push_back (h.time);
    std::sort (times.begin(), times.end());
    std::vector<double> kept;
    for (double t : times)
        if (kept.empty() || t - kept.back() > tolerance)
            kept.push_back (t);

    if (kept.empty())
        return std::nullopt;

    int pitch = pattern != nullptr && ! pattern->notes.empty() ? pattern->notes.front().note : 0;
    ql::NotePattern out;
    out.bars = bars;
    for (size_t i = 0; i < kept.size(); ++i)
    {
        const double t = kept[i];
        const double next = i + 1 < kept.size() ? kept[i + 1] : loop;
        if (pattern != nullptr)
            for (const auto& n : pattern->notes)
                if (n.start <= t + tolerance)
                    pitch = n.note;
        // The length runs to the next hit: hits at 0 and 1 in a 4-beat loop last 1 and 3 beats. A
        // 0.01 gap becomes 1/32, and a gap over 4 beats becomes 4.
        out.notes.push_back ({ t, std::max (shortestNote, std::min (longestNote, next - t)), pitch });
    }
    return out;
}
