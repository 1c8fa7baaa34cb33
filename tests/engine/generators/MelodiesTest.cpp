/*
 * Checks the fixed melody and step-sequence preset tables behind ql::midiMelody and
 * ql::seqPattern. The melody tests compare a few presets note by note. They then check the bar
 * count, note count and note ordering of every preset, and confirm that any index outside the
 * table falls back to the Octave Bounce melody. The sequence tests compare chosen rows, check that
 * out-of-range indices clamp to the first or last row, and look up entries in both name tables.
 */
#include "engine/Melodies.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace
{
// Expected note: start and length are in the pattern's own units, four to a bar, and note is
// compared as a plain value.
struct N
{
    double start, length;
    int note;
};

// Uses ASSERT on the size so the per-note loop never indexes past either list. Fields are compared
// exactly with EXPECT_EQ, not within a tolerance, so expected values must match the table's
// literals.
void expectNotes (const ql::NotePattern& p, int bars, const std::vector<N>& notes, const std::string& what)
{
    EXPECT_EQ (p.bars, bars) << what;
    ASSERT_EQ (p.notes.size(), notes.size()) << what;
    for (size_t i = 0; i < notes.size(); ++i)
    {
        EXPECT_EQ (p.notes[i].start, notes[i].start) << what << " note " << i;
        EXPECT_EQ (p.notes[i].length, notes[i].length) << what << " note " << i;
        EXPECT_EQ (p.notes[i].note, notes[i].note) << what << " note " << i;
    }
}

// Eight notes of length 0.25, one every half unit, alternating two values. It is shared because
// unknown indices must also produce it.
const std::vector<N> octaveBounce {
    { 0, 0.25, 0 }, { 0.5, 0.25, 12 }, { 1, 0.25, 0 }, { 1.5, 0.25, 12 },
    { 2, 0.25, 0 }, { 2.5, 0.25, 12 }, { 3, 0.25, 0 }, { 3.5, 0.25, 12 },
};
} // namespace

TEST (Melodies, ExactNotes)
{
    expectNotes (ql::midiMelody (0), 1,
                 { { 0, 0.5, 0 }, { 0.75, 0.25, 3 }, { 1.5, 0.5, 7 }, { 2.5, 0.5, 10 }, { 3, 0.5, 7 }, { 3.5, 0.5, 3 } },
                 "Minor Hook");
    expectNotes (ql::midiMelody (6), 1, { { 0.5, 0.4, 0 }, { 1.5, 0.4, 0 }, { 2.5, 0.4, 0 }, { 3.5, 0.4, 3 } },
                 "Offbeat Bass");
    expectNotes (ql::midiMelody (8), 2,
                 { { 0, 0.5, 0 }, { 1.5, 0.5, 0 }, { 2.5, 0.5, -2 }, { 4, 0.5, 3 }, { 5.5, 0.5, 3 }, { 6.5, 0.5, 5 } },
                 "Deep Chord Hits");

    // Sixteen notes of length 0.25 starting at i * 0.25, so note 15 starts at 3.75 and ends
    // exactly at 4.0, the end of the bar.
    const int trance[16] = { 0, 2, 3, 5, 7, 8, 10, 12, 12, 14, 15, 17, 19, 20, 22, 24 };
    std::vector<N> run;
    for (int i = 0; i < 16; ++i)
        run.push_back ({ i * 0.25, 0.25, trance[i] });
    expectNotes (ql::midiMelody (7), 1, run, "Trance Run");
    expectNotes (ql::midiMelody (9), 1, octaveBounce, "Octave Bounce");
}

TEST (Melodies, ShapeOfEveryMelody)
{
    // Per-preset expectations indexed by melody number. Both arrays hold ten entries, so the loop
    // relies on numMelodies being 10.
    const int bars[10] = { 1, 2, 2, 1, 1, 2, 1, 1, 2, 1 };
    const size_t counts[10] = { 6, 4, 8, 6, 16, 10, 4, 16, 6, 8 };
    for (int m = 0; m < ql::numMelodies; ++m)
    {
        const auto p = ql::midiMelody (m);
        EXPECT_EQ (p.bars, bars[m]) << ql::melodyNames[m];
        EXPECT_EQ (p.notes.size(), counts[m]) << ql::melodyNames[m];
        for (size_t i = 0; i < p.notes.size(); ++i)
        {
            EXPECT_GT (p.notes[i].length, 0.0);
            // Every note must end inside the pattern (4.0 units a bar), and starts must strictly
            // increase, so no two notes share a start.
            EXPECT_LE (p.notes[i].start + p.notes[i].length, 4.0 * p.bars) << m << " " << i;
            if (i > 0)
                EXPECT_GT (p.notes[i].start, p.notes[i - 1].start) << m << " " << i;
        }
    }

    // Long Notes tiles its two bars without gaps.
    const auto longNotes = ql::midiMelody (1);
    // end tracks where the previous note stopped. Each note of melody 1 must start exactly there
    // and last 2.0, and its four notes reach 8.0, the end of two bars.
    double end = 0.0;
    for (const auto& n : longNotes.notes)
    {
        EXPECT_EQ (n.start, end);
        EXPECT_EQ (n.length, 2.0);
        end = n.start + n.length;
    }
    EXPECT_EQ (end, 8.0);
}

TEST (Melodies, UnknownIndexGivesOctaveBounce)
{
    // 9 is the valid index of Octave Bounce itself. -1, 10 and the int extremes lie outside the
    // table and must give the same notes.
    for (int index : { -1, 9, 10, INT_MIN, INT_MAX })
        expectNotes (ql::midiMelody (index), 1, octaveBounce, std::to_string (index));
}

TEST (SeqPatterns, RowsAndClamping)
{
    using Steps = ql::SeqSteps;
    // Rows 0 and 1 are both empty sequences.
    EXPECT_EQ (ql::seqPattern (0), Steps {});
    EXPECT_EQ (ql::seqPattern (1), Steps {});
    EXPECT_EQ (ql::seqPattern (10), (Steps { 0, 7, 12, 7, 3, 7, 12, 7, -2, 5, 10, 5, 0, 7, 12, 15 }));
    EXPECT_EQ (ql::seqPattern (28), (Steps { 0, 12, 7, 12, 0, 12, 7, 12, -4, 8, 3, 8, -2, 10, 5, 10 }));
    EXPECT_EQ (ql::seqPattern (30), (Steps { 24, 22, 19, 17, 15, 12, 10, 7, 5, 3, 0, -2, -5, -7, -9, -12 }));
    EXPECT_EQ (ql::seqPattern (16), (Steps { 0, 0, 0, 12, 0, 0, 7, 0, 0, 0, 0, 12, 0, 0, 15, 0 }));

    // Row 32 is the last row. 40 and INT_MAX clamp down to it and compare equal by value.
    const Steps deepMinor { 0, 3, 7, 10, 7, 3, 0, 10, 0, 3, 7, 10, 14, 10, 7, 3 };
    EXPECT_EQ (ql::seqPattern (32), deepMinor);
    EXPECT_EQ (ql::seqPattern (40), deepMinor);
    EXPECT_EQ (ql::seqPattern (INT_MAX), deepMinor);
    // Compares addresses, so seqPattern hands back a reference into the table, and negative
    // indices clamp to row 0 itself.
    EXPECT_EQ (&ql::seqPattern (-5), &ql::seqPattern (0));
    EXPECT_EQ (&ql::seqPattern (INT_MIN), &ql::seqPattern (0));

    // Only rows 0 and 1 coincide; every other preset is a distinct sequence.
    for (int a = 1; a < ql::numSeqPatterns; ++a)
        for (int b = a + 1; b < ql::numSeqPatterns; ++b)
            EXPECT_NE (ql::seqPattern (a), ql::seqPattern (b)) << a << " " << b;
}

TEST (SeqPatterns, NameTables)
{
    // Index 32 of the sequence names matches the clamped last row above.
    EXPECT_STREQ (ql::seqPatternNames[0], "Off");
    EXPECT_STREQ (ql::seqPatternNames[12], "3-3-2 Rise");
    EXPECT_STREQ (ql::seqPatternNames[27], "Call & Response");
    EXPECT_STREQ (ql::seqPatternNames[32], "Deep Minor Seventh");
    EXPECT_STREQ (ql::melodyNames[0], "Minor Hook");
    EXPECT_STREQ (ql::melodyNames[8], "Deep Chord Hits");
    EXPECT_STREQ (ql::melodyNames[9], "Octave Bounce");
}
