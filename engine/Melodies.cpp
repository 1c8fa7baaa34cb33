#include "engine/Melodies.h"

#include <algorithm>
#include <initializer_list>

namespace ql
{
namespace
{
constexpr SeqSteps seqPatterns[numSeqPatterns] = {
    { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 },            // Off
    { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 },            // Fixed Note
    { 0, 12, 0, 12, 0, 12, 0, 12, 0, 12, 0, 12, 0, 12, 0, 12 },    // Octave Bounce
    { 0, 3, 7, 12, 0, 3, 7, 12, 0, 3, 7, 12, 0, 3, 7, 12 },        // Minor Arp Up
    { 12, 7, 3, 0, 12, 7, 3, 0, 12, 7, 3, 0, 12, 7, 3, 0 },        // Minor Arp Down
    { 0, 3, 7, 10, 12, 10, 7, 3, 0, 3, 7, 10, 12, 10, 7, 3 },      // Pendulum
    { 0, 12, 7, 12, 0, 12, 8, 12, 0, 12, 7, 12, 0, 15, 12, 10 },   // Pedal Arp
    { 0, 7, 0, 7, 12, 7, 0, 7, 0, 7, 0, 7, 12, 7, 0, 7 },          // Fifths
    { 0, 7, 3, 7, 0, 7, 5, 3, 0, 7, 3, 7, 10, 7, 5, 3 },           // Afro Steps
    { 0, 3, 5, 7, 10, 12, 15, 12, 10, 7, 5, 3, 0, 3, 5, 7 },       // Rising Thirds
    { 0, 7, 12, 7, 3, 7, 12, 7, -2, 5, 10, 5, 0, 7, 12, 15 },      // Trance Arp
    { 0, 0, 12, 0, 0, 10, 0, 0, 12, 0, 0, 7, 0, 0, 10, 0 },        // Dark Rolling
    { 0, 0, 0, 3, 0, 0, 7, 0, 12, 0, 0, 10, 0, 0, 7, 0 },          // 3-3-2 Rise
    { 12, 0, 0, 10, 0, 0, 7, 0, 5, 0, 0, 3, 0, 0, 0, 0 },          // 3-3-2 Fall
    { 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 10, 0 },           // 3-3-2 Call
    { 0, 0, 0, 5, 0, 0, 9, 0, 7, 0, 0, 5, 0, 0, 2, 0 },            // 3-3-2 Dorian
    { 0, 0, 0, 12, 0, 0, 7, 0, 0, 0, 0, 12, 0, 0, 15, 0 },         // 3-3-2 Octave Hook
    { 0, 0, 7, 0, 3, 0, 7, 10, 0, 0, 7, 0, 12, 10, 7, 3 },         // Minor Pluck
    { 0, 12, 0, 12, 3, 15, 3, 15, 5, 17, 5, 17, 7, 19, 7, 19 },    // Octave Climb
    { 0, 0, 0, 10, 0, 0, 7, 0, 0, 0, 0, 10, 0, 0, 12, 0 },         // Tech Stab Hook
    { 0, 7, 12, 15, 0, 7, 12, 15, -2, 5, 10, 14, -2, 5, 10, 14 },  // Melodic Techno Arp
    { 0, 3, 7, 0, 3, 7, 0, 3, 7, 0, 3, 7, 12, 15, 19, 24 },        // Progressive Rise
    { 0, 1, 0, 7, 0, 1, 0, 5, 0, 1, 0, 7, 8, 7, 5, 1 },            // Phrygian
    { 0, 1, 4, 5, 7, 5, 4, 1, 0, 1, 4, 5, 7, 8, 7, 5 },            // Arabic Hook
    { 0, 0, 3, 0, 5, 0, 3, 0, 7, 0, 5, 0, 3, 0, 0, 0 },            // Afro House Hook
    { 0, 5, 7, 12, 0, 5, 7, 12, 0, 5, 7, 14, 0, 5, 7, 12 },        // Sus Pluck
    { 0, 4, 7, 12, 0, 4, 7, 12, 2, 5, 9, 14, 4, 7, 11, 16 },       // Major Lift
    { 0, 0, 3, 5, 0, 0, 0, 0, 7, 0, 5, 3, 0, 0, 0, 0 },            // Call & Response
    { 0, 12, 7, 12, 0, 12, 7, 12, -4, 8, 3, 8, -2, 10, 5, 10 },    // Trance Gate Arp
    { 0, 0, 12, 0, 0, 12, 0, 10, 0, 0, 12, 0, 0, 12, 15, 12 },     // Bassline Octaves
    { 24, 22, 19, 17, 15, 12, 10, 7, 5, 3, 0, -2, -5, -7, -9, -12 }, // Descending Run
    { 0, 3, 5, 7, 10, 12, 10, 7, 5, 3, 0, 3, 5, 7, 10, 15 },       // Pentatonic Run
    { 0, 3, 7, 10, 7, 3, 0, 10, 0, 3, 7, 10, 14, 10, 7, 3 },       // Deep Minor Seventh
};

NotePattern makePattern (int bars, std::initializer_list<Note> notes)
{
    NotePattern p;
    p.bars = bars;
    p.notes.assign (notes.begin(), notes.end());
    return p;
}

/** Notes of equal length on a regular grid, one per value. */
NotePattern makeGrid (double spacing, double length, std::initializer_list<int> values)
{
    NotePattern p;
    p.bars = 1;
    double start = 0.0;
    for (int v : values)
    {
        p.notes.push_back ({ start, length, v });
        start += spacing;
    }
    return p;
}
} // namespace

NotePattern midiMelody (int index)
{
    switch (index)
    {
        case 0: // Minor Hook
            return makePattern (1, { { 0, 0.5, 0 }, { 0.75, 0.25, 3 }, { 1.5, 0.5, 7 },
                                     { 2.5, 0.5, 10 }, { 3, 0.5, 7 }, { 3.5, 0.5, 3 } });
        case 1: // Long Notes (2 bars)
            return makePattern (2, { { 0, 2, 0 }, { 2, 2, 3 }, { 4, 2, 7 }, { 6, 2, 5 } });
        case 2: // Afro Call (2 bars)
            return makePattern (2, { { 0, 0.75, 0 }, { 0.75, 0.75, 3 }, { 1.5, 0.5, 5 }, { 3, 0.5, 3 },
                                     { 4, 0.75, 7 }, { 4.75, 0.75, 5 }, { 5.5, 0.5, 3 }, { 7, 0.5, 0 } });
        case 3: // Techno Stabs
            return makePattern (1, { { 0, 0.25, 0 }, { 0.75, 0.25, 0 }, { 1.5, 0.25, 10 },
                                     { 2.25, 0.25, 7 }, { 3, 0.25, 0 }, { 3.5, 0.25, 12 } });
        case 4: // Rising Arp
            return makeGrid (0.25, 0.25, { 0, 3, 7, 12, 0, 3, 7, 12, 12, 15, 19, 24, 12, 15, 19, 24 });
        case 5: // Melodic Lead (2 bars)
            return makePattern (2, { { 0, 0.5, 12 }, { 0.5, 0.5, 15 }, { 1, 1, 14 }, { 2, 0.5, 10 },
                                     { 2.5, 1.5, 12 }, { 4, 0.5, 7 }, { 4.5, 0.5, 10 }, { 5, 1, 12 },
                                     { 6, 0.5, 15 }, { 6.5, 1.5, 14 } });
        case 6: // Offbeat Bass
            return makePattern (1, { { 0.5, 0.4, 0 }, { 1.5, 0.4, 0 }, { 2.5, 0.4, 0 }, { 3.5, 0.4, 3 } });
        case 7: // Trance Run
            return makeGrid (0.25, 0.25, { 0, 2, 3, 5, 7, 8, 10, 12, 12, 14, 15, 17, 19, 20, 22, 24 });
        case 8: // Deep Chord Hits
            return makePattern (2, { { 0, 0.5, 0 }, { 1.5, 0.5, 0 }, { 2.5, 0.5, -2 },
                                     { 4, 0.5, 3 }, { 5.5, 0.5, 3 }, { 6.5, 0.5, 5 } });
        default: // Octave Bounce, also the answer for every unknown index
            return makeGrid (0.5, 0.25, { 0, 12, 0, 12, 0, 12, 0, 12 });
    }
}

const SeqSteps& seqPattern (int n)
{
    return seqPatterns[std::clamp (n, 0, numSeqPatterns - 1)];
}

} // namespace ql
