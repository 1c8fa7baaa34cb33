/*
 * Builds a chop pattern of 16 steps per bar from a style, a bar count and a seed. generateChops
 * sizes and clears the pattern, seeds one juce::Random from seed and style, and hands it to one of
 * two writers. Styles 13..22 use writePoolStyle, which builds a 4-bar cycle from letter rows and
 * tiles it over the pattern. Styles 1..12 use RuleWriter, which writes bar by bar from fixed
 * rules. Both writers take their random draws in a fixed order, so the same inputs give the same
 * pattern, and each written step holds one action code on its row plus a threshold.
 */
#include "engine/ChopPatterns.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdint>

namespace ql
{
namespace
{
// Each step is a sixteenth, so bar b starts at step 16 * b.
constexpr int stepsPerBar = 16;
// Styles from here to lastStyle read the pool table; lower styles are rule-built.
constexpr int firstPoolStyle = 13;
constexpr int lastStyle = 22;

// Four pool rows per pool style (13..22), one letter per 1/16 step.
constexpr const char* pools[40] = {
    "....rrrr......vv", "........dd..rrrr", "..kk..kk....vvvv", "....8888....tttt", // 13
    "rrrr....rrrr..vv", "....tttt....rrrr", "rrrrrrrr....vvvv", "..rr..rr..tttt..", // 14
    "k..k..k.....rr..", "....dd..k..k..vv", "k..k..k...rr..mm", "..vv..k..k..rrrr", // 15
    "kmmkmmkmkmmkmmkm", "kmmkmmkmkmkmkmkm", "kmkmmkmkmmkmkmmk", "kmmkmmkmrrrrkmkm", // 16
    "rrrr....m.m.rrrr", "....dd......tttt", "rr..rr..rr..vvvv", "....8888..m.tttt", // 17
    "..r...r...r...tt", "..r...r...tttt..", "..rr..rr..rr..ss", "..t...t...rrrrrr", // 18
    "8888....vvvv....", "....8888....dddd", "8888..kk..kkvvvv", "rrrr....uu..8888", // 19
    "kmkmkmkmkmkmkmkm", "kkmkkmkmkkmkkmkm", "kmkkmkkmkmkkmkkm", "kkkmkkkmkkkmkmkm", // 20
    "dddddddd........", "........dddddddd", "dddd....vvvv....", "dddddddd....pppp", // 21
    "rrrr..vv....tttt", "kmkm....ssss..dd", "....uu..rrrrvvvv", "tttt..kk..rr..mm", // 22
};

// Which pool row plays in each bar of the 4-bar cycle; chosen by seed mod 6.
constexpr int orders[6][4] = {
    { 0, 1, 0, 2 }, { 0, 1, 0, 3 }, { 0, 2, 1, 3 }, { 1, 0, 1, 2 }, { 0, 0, 1, 1 }, { 2, 1, 2, 3 },
};

// Gate Lab rhythms: 'x' open, '.' muted.
constexpr const char* gates[7] = {
    "x.x.x.x.x.x.x.x.", "xx.xx.xx.xx.x.x.", "x..x..x..x..x.x.", "xxx.xxx.xxx.x.x.",
    "x.xxx.xxx.xxx.xx", "xx..xx..xx..xxxx", "x.x.xx.xx.x.xx.x",
};

// Indexed by nextInt (10), so code 3 (listed twice) has a 2 in 10 chance and each other listed
// code has 1 in 10.
constexpr int glitchMixCodes[10] = { 2, 3, 3, 5, 7, 8, 9, 6, 1, 4 };

/** Action code of a pool letter, 0 for an empty step. */
int codeForLetter (char letter) noexcept
{
    // Any other character, '.' included, gives 0 and leaves the step untouched.
    switch (letter)
    {
        case '8': return 1;
        case 'r': return 2;
        case 't': return 3;
        case 's': return 4;
        case 'd': return 5;
        case 'u': return 6;
        case 'v': return 7;
        case 'k': return 8;
        case 'm': return 9;
        case 'p': return 10;
        default:  return 0;
    }
}

// Clears every row first, so a later write to the same step replaces an earlier one instead of
// stacking. A code with no row leaves the step empty but still sets its threshold.
void setSingleAction (ChopStep& step, int code, float threshold) noexcept
{
    for (int r = 0; r < numChopRows; ++r)
        step.rows[r] = 0;

    const int row = chopActionRow (code);
    if (row >= 0)
        step.rows[row] = static_cast<std::uint8_t> (code);

    step.threshold = threshold;
}

/** Writes the rule-built styles; owns the random source so the draw order lives in one place. */
class RuleWriter
{
public:
    RuleWriter (ChopPattern& p, juce::Random& r) : pattern (p), rng (r), total ((int) p.steps.size()) {}

    /** Code c over absolute steps [from, to); always consumes one draw, even when nothing is written. */
    void place (int code, int from, int to)
    {
        const float u = rng.nextFloat();
        const int lo = std::max (0, from);
        const int hi = std::min (to, total);
        if (lo >= hi)
            return;

        // Early steps need more Chop amount to act; the pattern opens up towards its end.
        const float v = 0.55f * (1.0f - (float) from / (float) total) + 0.15f * u;
        // With 64 steps and u = 0.5, a run from step 0 gets 0.625 and a run from step 48 gets
        // 0.2125; every step of one run shares that threshold.
        for (int s = lo; s < hi; ++s)
            setSingleAction (pattern.steps[(size_t) s], code, v);
    }

    /** Code c over steps first..last (inclusive) of the bar starting at barStart. */
    void steps (int barStart, int first, int last, int code) { place (code, barStart + first, barStart + last + 1); }

    // One bar of four beats with codes 2, 2, 3, 4 (Repeat 1/16, 1/16, 1/32, 1/64): the repeats get
    // faster towards the bar end.
    void barRoll (int barStart)
    {
        steps (barStart, 0, 3, 2);
        steps (barStart, 4, 7, 2);
        steps (barStart, 8, 11, 3);
        steps (barStart, 12, 15, 4);
    }

    // Bars must be written in order 0..n-1 because they share the random source. Example: n = 8, b
    // = 6 gives B = 96, pos = 0.75, not last, even.
    void writeBar (int style, int b, int n, unsigned int seed)
    {
        const int B = stepsPerBar * b;
        const float pos = (float) b / (float) n;
        const bool last = b == n - 1;
        const bool odd = (b % 2) == 1;

        switch (style)
        {
            // With 8 bars, bars 0..3 only stutter on odd bars, bars 4..5 repeat the last beat, bar
            // 6 repeats the last two beats and bar 7 rolls. With 1 bar, that bar is last and only
            // rolls.
            case 1: // Stutter Climb
                if (last)
                    barRoll (B);
                else if (pos < 0.5f)
                {
                    if (odd)
                        steps (B, 12, 15, 1);
                }
                else if (pos < 0.75f)
                {
                    steps (B, 12, 15, 2);
                    if (odd)
                        steps (B, 8, 11, 1);
                }
                else
                {
                    steps (B, 8, 11, 2);
                    steps (B, 12, 15, 3);
                }
                break;

            case 2: // Pitch Drops
                steps (B, 6, 7, 5);
                if (odd)
                    steps (B, 14, 15, 5);
                if (pos >= 0.75f)
                    steps (B, 10, 11, 6);
                if (last)
                    steps (B, 12, 15, 5);
                break;

            case 3: // Reverse Tails
                steps (B, 14, 15, 7);
                if (b % 4 == 3)
                    steps (B, 12, 15, 7);
                if (last)
                    steps (B, 8, 15, 7);
                break;

            case 4: // Gate Lab
                // A one-bar pattern gets the gate rhythm rather than the ending.
                if (last && n >= 2)
                {
                    steps (B, 12, 15, 3);
                }
                else
                {
                    // The rhythm changes every two bars, shifted by the seed: seed 5 and bar 4
                    // give (2 + 5) % 7 = 0.
                    const auto gateIndex = ((std::uint32_t) (b / 2) + (std::uint32_t) seed) % 7u;
                    const char* g = gates[gateIndex];
                    for (int s = 0; s < stepsPerBar; ++s)
                    {
                        // Muted steps get Mute (9); open steps get Short Decay (8) with an 18%
                        // chance. Only open steps take a draw.
                        if (g[s] == '.')
                            steps (B, s, s, 9);
                        else if (rng.nextFloat() < 0.18f)
                            steps (B, s, s, 8);
                    }
                }
                break;

            case 5: // Glitch Mix
            {
                // With 4 bars the chance per beat is 0.15 in bar 0 and 0.475 in bar 2; the last
                // bar uses 0.95.
                const float chance = last ? 0.95f : 0.15f + 0.65f * pos;
                for (int q = 0; q < 4; ++q)
                {
                    if (rng.nextFloat() >= chance)
                        continue;

                    constexpr int offsets[3] = { 0, 0, 2 };
                    // The offset is 0 with a 2 in 3 chance. Codes 8 and 9 last one step and 5 and
                    // 6 two; others fill the beat from its start or its second half.
                    const int o = offsets[rng.nextInt (3)];
                    const int c = glitchMixCodes[rng.nextInt (10)];
                    const int length = (c == 8 || c == 9) ? 1
                                     : (c == 5 || c == 6) ? 2
                                     : (o == 0 ? 4 : 2);
                    // Example: q = 2, o = 2 starts at B + 10.
                    const int start = B + 4 * q + o;
                    place (c, start, start + length);
                    // The extra Short Decay takes one more draw.
                    if (c == 8)
                        place (8, start + 2, start + 3);
                }
                break;
            }

            case 6: // Tape Wobble
                if (odd)
                    steps (B, 12, 15, 10);
                if (! odd && pos >= 0.25f)
                    steps (B, 6, 7, 5);
                if (last)
                {
                    steps (B, 4, 5, 5);
                    steps (B, 8, 15, 10);
                }
                break;

            case 7: // Decay Chops
                // Odd steps 1..15 get Short Decay, but on odd bars the later Reverse write
                // replaces step 15.
                if (last || pos >= 0.25f)
                    for (int s = 1; s < stepsPerBar; s += 2)
                        steps (B, s, s, 8);
                if (odd)
                    steps (B, 14, 15, 7);
                if (b % 4 == 2)
                    steps (B, 7, 7, 9);
                break;

            case 8: // Fill End
                if (last)
                {
                    barRoll (B);
                    steps (B, 14, 15, 6);
                }
                break;

            case 9: // Half Stutter
                if (odd)
                    steps (B, 8, 15, 1);
                if (! odd && pos >= 0.5f)
                    steps (B, 4, 7, 5);
                if (last)
                {
                    steps (B, 8, 11, 2);
                    steps (B, 12, 15, 3);
                }
                break;

            case 10: // Vocal Chop
                if (last)
                {
                    barRoll (B);
                    break;
                }
                // One draw per bar that is not last; the default branch is draw 5.
                switch (rng.nextInt (6))
                {
                    case 0: steps (B, 4, 7, 2); break;
                    case 1: steps (B, 10, 11, 5); steps (B, 14, 15, 7); break;
                    case 2: for (int s : { 0, 2, 4, 6 }) steps (B, s, s, 8); break;
                    case 3: steps (B, 12, 15, 3); break;
                    case 4: for (int s : { 3, 7, 11 }) steps (B, s, s, 9); break;
                    default: steps (B, 8, 9, 6); steps (B, 12, 15, 2); break;
                }
                break;

            case 11: // Offbeat Repeat
                if (last || pos >= 0.5f)
                {
                    // Code 2 while pos lies in [0.5, 0.75), then 3; a one-bar pattern reaches here
                    // as last with pos 0, so it gets 2.
                    const int k = pos >= 0.75f ? 3 : 2;
                    for (int s : { 2, 6, 10, 14 })
                        steps (B, s, s + 1, k);
                }
                else
                {
                    steps (B, 14, 15, 2);
                }
                break;

            case 12: // Drop Switch
                if (last)
                {
                    steps (B, 0, 3, 5);
                    steps (B, 4, 7, 6);
                    steps (B, 8, 11, 5);
                    steps (B, 12, 13, 3);
                    steps (B, 14, 15, 9);
                }
                else if (b % 4 == 3)
                {
                    steps (B, 12, 15, 1);
                }
                break;

            default:
                break;
        }
    }

private:
    ChopPattern& pattern;
    juce::Random& rng;
    const int total;
};

void writePoolStyle (int style, unsigned int seed, ChopPattern& out, juce::Random& rng)
{
    // Four consecutive pool rows per style: style 13 reads rows 0..3, style 22 rows 36..39. Needs
    // style in 13..22.
    const char* const* rows = pools + 4 * (style - firstPoolStyle);
    // Example: seed 10 gives 10 % 6 = 4, so bars play rows 0, 0, 1, 1.
    const int* order = orders[seed % 6u];

    // The whole 4-bar cycle is drawn first, so a short pattern consumes the same draws.
    char cycle[4][stepsPerBar];
    for (int k = 0; k < 4; ++k)
    {
        std::copy (rows[order[k]], rows[order[k]] + stepsPerBar, cycle[k]);
        // Each beat of each cycle bar is replaced, with a 20% chance, by the same beat of a random
        // row of the style (possibly its own row). nextInt is drawn only on a replacement.
        for (int j = 0; j < 4; ++j)
        {
            if (rng.nextFloat() < 0.2f)
            {
                const char* source = rows[rng.nextInt (4)];
                std::copy (source + 4 * j, source + 4 * j + 4, cycle[k] + 4 * j);
            }
        }
    }

    for (size_t i = 0; i < out.steps.size(); ++i)
    {
        // Tiles the 4-bar cycle: step 70 is bar 4, so it reads cycle[0][6].
        const char letter = cycle[(i / stepsPerBar) % 4][i % stepsPerBar];
        const int code = codeForLetter (letter);
        // Pool steps get threshold 0, unlike the position-scaled thresholds of RuleWriter::place;
        // empty letters leave the default step.
        if (code != 0)
            setSingleAction (out.steps[i], code, 0.0f);
    }
}
} // namespace

void generateChops (int style, int bars, unsigned int seed, ChopPattern& out)
{
    // The cap keeps 16 * bars from overflowing and the step list from exhausting memory.
    const int n = bars < 2 ? 1 : std::min (bars, maxChopBars);
    out.bars = n;
    out.style = style;
    out.seed = seed;
    // Every step is reset here, so an out-of-range style returns a cleared pattern of the right
    // length.
    out.steps.assign ((size_t) (n * stepsPerBar), ChopStep {});

    if (style < 1 || style > lastStyle)
        return;

    // Styles 1..22 keep style * 104729 well inside 32 bits.
    const auto seed64 = (juce::int64) (std::uint32_t) seed * 7919 + (juce::int64) (std::int32_t) (style * 104729);
    juce::Random rng (seed64);

    if (style >= firstPoolStyle)
    {
        writePoolStyle (style, seed, out, rng);
        return;
    }

    RuleWriter writer (out, rng);
    // Bars go in order because every draw comes from the one shared rng.
    for (int b = 0; b < n; ++b)
        writer.writeBar (style, b, n, seed);
}

} // namespace ql
