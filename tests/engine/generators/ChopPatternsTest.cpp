/*
 * Checks the chop pattern generator and its name tables. stepChar turns each step into one
 * character, marking any step with more than one action or a code on the wrong row as '?', so
 * whole bars compare as strings. Positional styles must give the same bars for every seed, seeded
 * styles exact bars and thresholds for given seeds, and every style a pattern rebuilt fully and
 * alike from the same inputs, with bad bar counts clamped and unknown styles left empty.
 */
#include "engine/ChopPatterns.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace
{
using ql::ChopPattern;

/** One char per step: '.' empty, '1'..'9' codes 1..9, 'a' 10, 'b' 11, 'c' 12; '?' a malformed step. */
char stepChar (const ql::ChopStep& step)
{
    // code and row keep the last nonzero row found; actions counts them, so one action means
    // exactly one nonzero row.
    int code = 0, actions = 0, row = -1;
    for (int r = 0; r < ql::numChopRows; ++r)
    {
        if (step.rows[(size_t) r] != 0)
        {
            code = step.rows[(size_t) r];
            row = r;
            ++actions;
        }
    }
    if (actions == 0)
        return '.';
    // chopActionRow gives the row a code belongs to, so a code stored on any other row is
    // malformed.
    if (actions > 1 || ql::chopActionRow (code) != row)
        return '?';
    // Indexing by code stays inside the string for codes up to 12; the test below shows
    // chopActionRow gives -1 for 13 and -1, so such codes return '?' above.
    return "0123456789abc"[code];
}

std::string barCodes (const ChopPattern& p, int bar)
{
    std::string s;
    for (int k = 0; k < 16; ++k)
        s += stepChar (p.steps[(size_t) (bar * 16 + k)]);
    return s;
}

std::vector<std::string> allBars (const ChopPattern& p)
{
    std::vector<std::string> bars;
    for (int b = 0; b < p.bars; ++b)
        bars.push_back (barCodes (p, b));
    return bars;
}

/** Pool-row notation to step chars, typed from the letter table. */
std::string fromLetters (const std::string& letters)
{
    std::string s;
    for (char c : letters)
    {
        // Each pool letter becomes the char of its code; any other char, such as '.', is an empty
        // step.
        switch (c)
        {
            case '8': s += '1'; break;
            case 'r': s += '2'; break;
            case 't': s += '3'; break;
            case 's': s += '4'; break;
            case 'd': s += '5'; break;
            case 'u': s += '6'; break;
            case 'v': s += '7'; break;
            case 'k': s += '8'; break;
            case 'm': s += '9'; break;
            case 'p': s += 'a'; break;
            default:  s += '.'; break;
        }
    }
    return s;
}

ChopPattern generate (int style, int bars, unsigned seed)
{
    ChopPattern p;
    // generateChops fills a pattern passed by reference; this returns it by value.
    ql::generateChops (style, bars, seed, p);
    return p;
}
} // namespace

TEST (ChopPatterns, VocabularyTables)
{
    // Row of each code 0 to 12; code 0, the empty step, has none.
    const int rows[13] = { -1, 0, 0, 0, 0, 1, 1, 2, 3, 3, 4, 3, 3 };
    for (int c = 0; c < 13; ++c)
        EXPECT_EQ (ql::chopActionRow (c), rows[c]) << c;
    EXPECT_EQ (ql::chopActionRow (13), -1);
    EXPECT_EQ (ql::chopActionRow (-1), -1);

    EXPECT_STREQ (ql::chopActionNames[11], "Release (fade out)");
    EXPECT_STREQ (ql::chopActionLabels[0], "");
    EXPECT_STREQ (ql::chopActionLabels[12], "SWELL");
    EXPECT_STREQ (ql::chopRowNames[3], "DECAY / MUTE / RELEASE");
    EXPECT_STREQ (ql::chopStyleNames[0], "None");
    EXPECT_STREQ (ql::chopStyleNames[13], "Melodic Techno Chop");
    EXPECT_STREQ (ql::chopStyleNames[22], "Glitch Groove");
    EXPECT_STREQ (ql::endFillNames[2], "+12 then -12 (last bar)");
    EXPECT_STREQ (ql::endFillNames[6], "Break (mute last beat)");
}

// Positional styles: codes follow from bar position alone, whatever the seed.
TEST (ChopPatterns, PositionalStylesPlaceTheirBars)
{
    struct Case
    {
        int style, bars;
        std::vector<std::string> expected;
    };
    // Style 1 with one bar gives only this roll, since its single bar is also its last.
    const std::string roll = "2222222233334444";
    const std::string empty = "................";
    const Case cases[] = {
        { 1, 8, { empty, "............1111", empty, "............1111", "............2222",
                  "........11112222", "........22223333", roll } },
        { 1, 1, { roll } },
        { 2, 4, { "......55........", "......55......55", "......55........", "......55..665555" } },
        { 3, 4, { "..............77", "..............77", "..............77", "........77777777" } },
        { 6, 4, { empty, "............aaaa", "......55........", "....55..aaaaaaaa" } },
        { 7, 4, { empty, ".8.8.8.8.8.8.877", ".8.8.8.9.8.8.8.8", ".8.8.8.8.8.8.877" } },
        { 8, 2, { empty, "2222222233334466" } },
        { 9, 4, { empty, "........11111111", "....5555........", "........22223333" } },
        { 11, 1, { "..22..22..22..22" } },
        { 11, 4, { "..............22", "..............22", "..22..22..22..22", "..33..33..33..33" } },
        { 12, 8, { empty, empty, empty, "............1111", empty, empty, empty, "5555666655553399" } },
    };

    for (const auto& c : cases)
    {
        // Positional bars must not depend on the seed, one of these above 2^31.
        for (unsigned seed : { 0u, 77u, 4000000000u })
        {
            const auto p = generate (c.style, c.bars, seed);
            EXPECT_EQ (allBars (p), c.expected) << "style " << c.style << " bars " << c.bars << " seed " << seed;
        }
    }
}

TEST (ChopPatterns, RuleThresholdsFollowPositionAndDraw)
{
    for (int style = 1; style <= 12; ++style)
    {
        const auto p = generate (style, 8, 5);
        const auto total = (float) p.steps.size();
        for (size_t i = 0; i < p.steps.size(); ++i)
        {
            const auto& s = p.steps[i];
            if (stepChar (s) == '.')
                continue;
            // A step's placement starts at or before it, so its threshold is at least the positional part.
            EXPECT_GE (s.threshold, 0.55f * (1.0f - (float) i / total) - 1e-6f) << style << " " << i;
            // The positional part is at most 0.55 and the draw adds at most 0.15, so 0.7 is the
            // ceiling.
            EXPECT_LE (s.threshold, 0.7f) << style << " " << i;
        }
    }

    // Style 2, one bar, first placement over steps 6-7: 0.55 * (1 - 6/16) + 0.15 * u with the
    // first draw of seed 3000000000 * 7919 + 2 * 104729 (u = 0.92161399).
    const auto p = generate (2, 1, 3000000000u);
    EXPECT_FLOAT_EQ (p.steps[6].threshold, 0.48199213f);
    // Both steps of one placement share its threshold.
    EXPECT_EQ (p.steps[6].threshold, p.steps[7].threshold);
}

// The seed enters the 64-bit random seed as an unsigned number; a signed reading of a seed
// above 2^31 would give a different cycle and different thresholds.
TEST (ChopPatterns, SeedAboveTwoToThe31IsUnsigned)
{
    const auto p = generate (13, 4, 0x90000001u);
    // The pattern keeps the seed as given.
    EXPECT_EQ (p.seed, 0x90000001u);
    const std::vector<std::string> expected {
        fromLetters ("....rrrr......vv"), fromLetters ("........dd..rrrr"),
        fromLetters ("....rrrr......vv"), fromLetters ("......kk....tttt"),
    };
    EXPECT_EQ (allBars (p), expected);

    // Same style and step as the check above, now with a seed above 2^31: 0.55 * (1 - 6/16) =
    // 0.34375 plus 0.15 * u gives 0.48136595 for this seed's first draw.
    const auto q = generate (2, 1, 0xF0000000u);
    EXPECT_FLOAT_EQ (q.steps[6].threshold, 0.48136595f);
}

TEST (ChopPatterns, RandomStylesExactBars)
{
    // Afro Gate, seed 0: order 0,1,0,2 with one beat of cycle bar 1 replaced by pool row 3.
    const auto afro = generate (16, 4, 0);
    const std::vector<std::string> afroBars {
        fromLetters ("kmmkmmkmkmmkmmkm"), fromLetters ("kmmkmmkmrrrrkmkm"),
        fromLetters ("kmmkmmkmkmmkmmkm"), fromLetters ("kmkmmkmkmmkmkmmk"),
    };
    EXPECT_EQ (allBars (afro), afroBars);

    // Glitch Groove repeats its 4-bar cycle; pool thresholds are always 0.
    const auto groove = generate (22, 8, 12345);
    const std::vector<std::string> cycle {
        fromLetters ("kmkm..kksssstttt"), fromLetters ("rrrr..vv....vvvv"),
        fromLetters ("kmkm....ssss..dd"), fromLetters ("rrrruu....rrvvvv"),
    };
    // Bar b matches cycle bar b mod 4, e.g. bar 6 matches cycle bar 2.
    for (int b = 0; b < 8; ++b)
        EXPECT_EQ (barCodes (groove, b), cycle[(size_t) (b % 4)]) << b;
    for (const auto& s : groove.steps)
        EXPECT_EQ (s.threshold, 0.0f);

    // Glitch Mix, 2 bars, seed 42 (the decay at step 18 brings its extra step-20 placement).
    const auto glitch = generate (5, 2, 42);
    EXPECT_EQ (allBars (glitch), (std::vector<std::string> { "......8.8...3333", "..8.8.3355..55.." }));
    // With 32 steps, step i's positional part is 0.55 * (1 - i/32): 0.446875 for step 6, 0.34375
    // for 12 and 0.06875 for 28, each raised by less than 0.15.
    EXPECT_FLOAT_EQ (glitch.steps[6].threshold, 0.47530633f);
    EXPECT_FLOAT_EQ (glitch.steps[12].threshold, 0.39744848f);
    EXPECT_FLOAT_EQ (glitch.steps[28].threshold, 0.14648765f);
}

TEST (ChopPatterns, GateLabUsesGateForSeedAndCapsLastBar)
{
    // Seed 3 picks gate 3 "xxx.xxx.xxx.x.x." for bars 0 and 1: mutes where it is closed,
    // only decays (or nothing) where it is open.
    const auto p = generate (4, 3, 3);
    const std::string gate = "xxx.xxx.xxx.x.x.";
    for (int b = 0; b < 2; ++b)
    {
        const auto bar = barCodes (p, b);
        for (int s = 0; s < 16; ++s)
        {
            if (gate[(size_t) s] == '.')
                EXPECT_EQ (bar[(size_t) s], '9') << b << " " << s;
            else
                EXPECT_TRUE (bar[(size_t) s] == '.' || bar[(size_t) s] == '8') << b << " " << s;
        }
    }
    // The third bar is the last and takes a fixed ending instead of the gate.
    EXPECT_EQ (barCodes (p, 2), "............3333");

    // A single bar is first and last: it uses the gate, not the last-bar roll.
    const auto one = barCodes (generate (4, 1, 0), 0);
    for (int s = 0; s < 16; ++s)
    {
        // With seed 0 the gate is closed on each odd step, so those mute.
        if (s % 2 == 1)
            EXPECT_EQ (one[(size_t) s], '9') << s;
        else
            EXPECT_TRUE (one[(size_t) s] == '.' || one[(size_t) s] == '8') << s;
    }
}

TEST (ChopPatterns, DeterministicAndFullyOverwritten)
{
    for (int style = 0; style < ql::numChopStyles; ++style)
    {
        for (int bars : { 1, 3, 8 })
        {
            ChopPattern a, b;
            b.bars = 99;
            // b starts with a stale bar count and seven steps each holding several actions, so any
            // field not overwritten would differ from a.
            b.steps.assign (7, ql::ChopStep { { 1, 5, 7, 8, 10 }, 0.9f });
            ql::generateChops (style, bars, 1234, a);
            ql::generateChops (style, bars, 1234, b);

            // bars * 16 steps, whatever the pattern held before.
            ASSERT_EQ (a.steps.size(), (size_t) bars * 16);
            ASSERT_EQ (b.steps.size(), a.steps.size());
            EXPECT_EQ (b.bars, bars);
            EXPECT_EQ (b.style, style);
            for (size_t i = 0; i < a.steps.size(); ++i)
            {
                EXPECT_EQ (a.steps[i].rows, b.steps[i].rows) << style << " " << i;
                EXPECT_EQ (a.steps[i].threshold, b.steps[i].threshold) << style << " " << i;
                // No step may hold more than one action or a code on the wrong row, for any style.
                EXPECT_NE (stepChar (a.steps[i]), '?') << style << " " << i;
            }
        }
    }
}

TEST (ChopPatterns, OutOfRangeInputsGiveEmptyOrClampedPatterns)
{
    // Style numbers outside 0 to 22 give empty steps, yet the style and bar count are stored as
    // given.
    for (int style : { -1, 23, 1000, INT_MIN, INT_MAX })
    {
        const auto p = generate (style, 4, 9);
        EXPECT_EQ (p.style, style);
        EXPECT_EQ (p.bars, 4);
        ASSERT_EQ (p.steps.size(), 64u);
        for (const auto& s : p.steps)
            EXPECT_EQ (stepChar (s), '.');
    }

    // Bar counts below 1 clamp to one bar, the style 1 roll.
    for (int bars : { 0, 1, -5, INT_MIN })
    {
        const auto p = generate (1, bars, 9);
        EXPECT_EQ (p.bars, 1);
        EXPECT_EQ (barCodes (p, 0), "2222222233334444") << bars;
    }

    // INT_MAX bars clamp to maxChopBars, and the step count follows the clamped value.
    const auto huge = generate (3, INT_MAX, 0);
    EXPECT_EQ (huge.bars, ql::maxChopBars);
    EXPECT_EQ (huge.steps.size(), (size_t) ql::maxChopBars * 16);
}
