/*
 * Checks three hit builders. ql::generatePattern turns a pattern recipe and a length in beats
 * (four per bar here) into a hit list. ql::finaliseHits sorts a list, drops unusable and
 * near-duplicate times, and fills in lengths and velocities. ql::generateRateHits places evenly
 * spaced hits from rate knobs, drawn lanes and lane LFOs. The recipe tests check exact times,
 * counts and list invariants, and the finalise tests trace single rules with small lists. The
 * RateHits fixture reuses one Settings and Lanes pair, changing only what each test sets.
 */
#include "engine/Engine.h"
#include "engine/HitPatterns.h"
#include "engine/Lfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

// Runs a recipe over bars of four beats each into a fresh list.
std::vector<ql::Hit> makePattern (ql::Pattern p, int bars)
{
    std::vector<ql::Hit> hits;
    ql::generatePattern (p, 4.0 * bars, hits);
    return hits;
}

// Keeps only the times, so whole lists can be compared with EXPECT_EQ.
std::vector<double> timesOf (const std::vector<ql::Hit>& hits)
{
    std::vector<double> t;
    for (const auto& h : hits)
        t.push_back (h.time);
    return t;
}

// The count is asserted first, so the loop never indexes past hits.
void expectTimes (const std::vector<ql::Hit>& hits, const std::vector<double>& expected, double tol)
{
    ASSERT_EQ (hits.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (hits[i].time, expected[i], tol) << "hit " << i;
}

using P = ql::Pattern;

TEST (HitPatterns, OneBarHitTimes)
{
    struct Case { P pattern; int bars; std::vector<double> times; };
    // rollAccelerate halves its gaps (1, 0.5, 0.25, 0.125). bouncingBall's gaps shrink by 0.72
    // each time (1.6, 1.152, 0.8294), and reverseBounce uses the same gaps in reverse order.
    // longBounce shrinks by 0.78 (1.4, 1.092, 0.8518). Four-digit values rely on the 5.1e-5
    // tolerance, just over half the last printed digit.
    const Case cases[] = {
        { P::rollAccelerate, 1, { 0, 1, 1.5, 2, 2.25, 2.5, 2.75, 3, 3.25, 3.5, 3.625, 3.75, 3.875 } },
        { P::swing16, 1, { 0, 0.2917, 0.5, 0.7917, 1, 1.2917, 1.5, 1.7917, 2, 2.2917, 2.5, 2.7917, 3, 3.2917,
                           3.5, 3.625, 3.75, 3.875 } },
        { P::exponentialRush, 1, { 0, 2, 2.5, 2.8536, 3.1303, 3.3587, 3.5536, 3.724, 3.8753 } },
        { P::bouncingBall, 1, { 0, 1.6, 2.752, 3.5814 } },
        { P::reverseBounce, 1, { 0, 0.8294, 1.9814, 3.5814 } },
        { P::longBounce, 1, { 0, 1.4, 2.492, 3.3438 } },
        { P::tresilloBuild, 1, { 0, 0.75, 1.5, 2, 2.75, 3, 3.25, 3.5, 3.75, 3.875 } },
        { P::steadyClave, 1, { 0, 1.5, 3 } },
        { P::steadyClave, 2, { 0, 1.5, 3, 5, 6 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (ql::patternNames[(size_t) c.pattern]);
        expectTimes (makePattern (c.pattern, c.bars), c.times, 5.1e-5);
    }
}

TEST (HitPatterns, HitCounts)
{
    struct Case { P pattern; int bars; size_t count; };
    // Mostly four-bar counts. tripletRoll at 32 bars gives 624, exactly eight times its 78 at four
    // bars, while longBounce gives 4 at two bars but 20 at four.
    const Case cases[] = {
        { P::rollAccelerate, 4, 52 }, { P::rollAndBreak, 4, 50 },  { P::straight16, 4, 64 },
        { P::tripletRoll, 4, 78 },    { P::tresilloBuild, 4, 38 }, { P::offbeatBuild, 4, 36 },
        { P::gallop, 4, 64 },         { P::echoTunnel, 4, 10 },    { P::swing16, 4, 72 },
        { P::claveBuild, 4, 33 },     { P::bouncingBall, 4, 32 },  { P::quarterPump, 4, 26 },
        { P::halfTimeLift, 4, 38 },   { P::doubleBounce, 4, 64 },  { P::reverseBounce, 4, 32 },
        { P::longBounce, 4, 20 },     { P::fillBreak, 4, 36 },     { P::straight8, 4, 40 },
        { P::steady8, 4, 32 },        { P::steady4, 4, 16 },       { P::steadyOffbeat, 4, 16 },
        { P::steady332, 4, 24 },      { P::steadyClave, 4, 10 },   { P::exponentialRush, 4, 42 },
        { P::longBounce, 2, 4 },      { P::tripletRoll, 32, 624 }, { P::rollAccelerate, 1, 13 },
        { P::swing16, 1, 18 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (makePattern (c.pattern, c.bars).size(), c.count)
            << ql::patternNames[(size_t) c.pattern] << ", " << c.bars << " bars";
}

TEST (HitPatterns, RollAndBreakDropsLastBeatOfOddBars)
{
    // In rollAndBreak, the last-beat hits of bar 1 (beats 7.0 and 7.5) are absent, while beat 3.0
    // of bar 0 remains exactly once.
    const auto times = timesOf (makePattern (P::rollAndBreak, 4));
    for (double gone : { 7.0, 7.5 })
        EXPECT_EQ (std::count (times.begin(), times.end(), gone), 0) << gone;
    EXPECT_EQ (std::count (times.begin(), times.end(), 3.0), 1); // bar 0 is even: kept
}

TEST (HitPatterns, EveryRecipeGivesAFinalisedList)
{
    // Every index below ratePatternIndex is a recipe, and each one runs at six lengths.
    for (int p = 0; p < ql::ratePatternIndex; ++p)
    {
        for (int bars : { 1, 2, 4, 8, 16, 32 })
        {
            SCOPED_TRACE (std::string (ql::patternNames[(size_t) p]) + ", bars " + std::to_string (bars));
            const double T = 4.0 * bars;
            const auto hits = makePattern (static_cast<P> (p), bars);
            ASSERT_FALSE (hits.empty());
            // No recipe may exceed generatedReserve hits at any of these lengths, up to 32 bars.
            EXPECT_LE (hits.size(), (size_t) ql::Engine::generatedReserve) << "the engine's list would grow while playing";
            const bool offbeat = p == static_cast<int> (P::offbeatBuild) || p == static_cast<int> (P::steadyOffbeat);
            // Only the two offbeat recipes start at 0.5. The last hit's length must carry it
            // exactly to T.
            EXPECT_EQ (hits.front().time, offbeat ? 0.5 : 0.0);
            EXPECT_NEAR (hits.back().time + hits.back().length, T, 1e-9);

            // Recipes from steady8 onward in the enum use only the flat velocities 0.91 and 0.85.
            // Earlier ones are shaped within [0.6, 1].
            const bool flat = p >= static_cast<int> (P::steady8);
            for (size_t i = 0; i < hits.size(); ++i)
            {
                const auto& h = hits[i];
                EXPECT_LT (h.time, T);
                // Each length is at least 0.001 beats, and neighbouring hits are at least 1e-4
                // beats apart.
                EXPECT_GE (h.length, 0.001);
                if (i > 0)
                {
                    EXPECT_GE (h.time - hits[i - 1].time, 1e-4);
                }
                if (flat)
                {
                    EXPECT_TRUE (h.velocity == 0.91f || h.velocity == 0.85f);
                }
                else
                {
                    EXPECT_TRUE (h.velocity >= 0.6f && h.velocity <= 1.0f);
                }
                // Recipes leave duration at 0 and set no pitch.
                EXPECT_EQ (h.duration, 0.0);
                EXPECT_FALSE (h.hasPitch);
            }
        }
    }
}

TEST (HitPatterns, RatePatternAndBadInputGiveEmptyLists)
{
    // The output starts non-empty, to show that the call clears it.
    std::vector<ql::Hit> hits (3);
    ql::generatePattern (P::ratePattern, 16.0, hits);
    EXPECT_TRUE (hits.empty());

    // Plain ints are accepted directly; -1, 25 and 1000 name no recipe.
    for (int p : { -1, 25, 1000 })
    {
        hits.resize (2);
        ql::generatePattern (p, 16.0, hits);
        EXPECT_TRUE (hits.empty()) << p;
    }

    // Zero, negative, NaN, infinite and very large (1e12) lengths all give an empty list.
    for (double T : { 0.0, -4.0, std::nan (""), (double) INFINITY, 1.0e12 })
    {
        hits.resize (2);
        ql::generatePattern (P::straight16, T, hits);
        EXPECT_TRUE (hits.empty()) << T;
    }
}

//==============================================================================
ql::Hit hitAt (double t, float pitch = 0.0f)
{
    // Only time and pitch are set; every other field keeps the Hit default.
    ql::Hit h;
    h.time = t;
    h.pitch = pitch;
    return h;
}

TEST (FinaliseHits, Velocities)
{
    struct Case { double time; bool flat; float velocity; };
    // From these numbers, a shaped velocity is 0.6 + 0.35 × time/T, plus 0.06 on a whole beat: at
    // 0.25 of 4 beats, 0.6 + 0.021875. Flat mode gives 0.91 on whole beats and 0.85 elsewhere, and
    // 2.00001 is too far off to count as a whole beat.
    const Case cases[] = {
        { 0.0, false, 0.66f },       // 0.6 plus the whole-beat accent
        { 0.25, false, 0.621875f },
        { 2.0, false, 0.835f },      // 0.6 + 0.35 x 0.5 + 0.06
        { 1.0000005, false, 0.7475f }, // within 1e-6 of a whole beat still counts
        { 0.5, true, 0.85f },
        { 2.0, true, 0.91f },
        { 2.00001, true, 0.85f },
    };

    for (const auto& c : cases)
    {
        std::vector<ql::Hit> hits { hitAt (c.time) };
        ql::finaliseHits (hits, 4.0, c.flat);
        EXPECT_NEAR (hits[0].velocity, c.velocity, 1e-6) << c.time << (c.flat ? " flat" : " shaped");
    }

    // A shaped velocity never exceeds 1, even for hits the list says lie past its end.
    std::vector<ql::Hit> late { hitAt (7.0) };
    ql::finaliseHits (late, 4.0, false);
    EXPECT_EQ (late[0].velocity, 1.0f);
}

TEST (FinaliseHits, NearDuplicatesAreThinnedAgainstTheKeptHit)
{
    struct Case { std::vector<double> in; std::vector<double> out; };
    // A time within 1e-4 of the last kept hit is dropped, and the distance is measured from that
    // kept hit. So 1.00012 survives even though it is only 6e-5 from the dropped 1.00006. Unsorted
    // input is sorted, and an exact repeat is removed.
    const Case cases[] = {
        { { 1.0, 1.00005 }, { 1.0 } },
        { { 1.0, 1.00006, 1.00012 }, { 1.0, 1.00012 } },
        { { 2.0, 1.0, 3.0, 1.0 }, { 1.0, 2.0, 3.0 } },
        { { 1.0, 1.00011 }, { 1.0, 1.00011 } },
        { { 2.0, std::nan (""), 1.0, (double) INFINITY }, { 1.0, 2.0 } }, // unusable times are dropped
    };

    for (const auto& c : cases)
    {
        std::vector<ql::Hit> hits;
        for (double t : c.in)
            hits.push_back (hitAt (t));
        ql::finaliseHits (hits, 4.0, true);
        EXPECT_EQ (timesOf (hits), c.out);
    }
}

TEST (FinaliseHits, EqualTimesKeepTheirOrderAndOwnFields)
{
    // Equal times keep their input order, so the first 2.0 hit survives with its own pitch,
    // duration and hasPitch, and the later one is dropped.
    std::vector<ql::Hit> hits { hitAt (2.0, 7.0f), hitAt (1.0, 3.0f), hitAt (2.0, -5.0f) };
    hits[0].duration = 0.5;
    hits[0].hasPitch = true;

    ql::finaliseHits (hits, 4.0, false);

    ASSERT_EQ (hits.size(), 2u);
    EXPECT_EQ (hits[0].pitch, 3.0f);
    EXPECT_EQ (hits[1].pitch, 7.0f); // the first of the equal pair survives
    EXPECT_EQ (hits[1].duration, 0.5);
    EXPECT_TRUE (hits[1].hasPitch);
}

TEST (FinaliseHits, Lengths)
{
    // Each length is the gap to the next hit, and the last hit runs to T. The 0.0005 left before T
    // is raised to the 0.001 minimum, so that hit ends 0.0005 past T.
    std::vector<ql::Hit> hits { hitAt (0.0), hitAt (1.5), hitAt (4.0 - 0.0005) };
    ql::finaliseHits (hits, 4.0, true);
    EXPECT_DOUBLE_EQ (hits[0].length, 1.5);
    EXPECT_DOUBLE_EQ (hits[1].length, 4.0 - 0.0005 - 1.5);
    EXPECT_DOUBLE_EQ (hits[2].length, 0.001);

    std::vector<ql::Hit> empty;
    ql::finaliseHits (empty, 4.0, true);
    EXPECT_TRUE (empty.empty());
}

//==============================================================================
struct RateHits : ::testing::Test
{
    ql::Settings settings;
    ql::Lanes lanes;

    // Sets both ends of the rate range to r, so the rate stays the same at every position.
    void setRate (float r, bool sync)
    {
        settings.hitFrom = settings.hitTo = r;
        settings.hitSync = sync;
    }

    // Sets the bar count, then generates into a fresh list.
    std::vector<ql::Hit> make (int bars, double bpm)
    {
        settings.bars = bars;
        std::vector<ql::Hit> hits;
        ql::generateRateHits (settings, lanes, bpm, hits);
        return hits;
    }

    static void expectEvenSpacing (const std::vector<ql::Hit>& hits, double step)
    {
        // Needs at least two hits, and every step must match within 1e-9 beats.
        ASSERT_GE (hits.size(), 2u);
        for (size_t i = 1; i < hits.size(); ++i)
            ASSERT_NEAR (hits[i].time - hits[i - 1].time, step, 1e-9) << "hit " << i;
    }
};

TEST_F (RateHits, FreeRateSpacing)
{
    // 30 Hz at 120 bpm, which is 2 beats a second, gives 15 hits a beat: steps of 1/15 and 60 hits
    // in a four-beat bar. 0.5 Hz gives one hit every 4 beats, so two in two bars.
    setRate (1.0f, false); // 30 Hz
    auto hits = make (1, 120.0);
    EXPECT_EQ (hits.size(), 60u);
    expectEvenSpacing (hits, 1.0 / 15.0);

    setRate (0.0f, false); // 0.5 Hz
    hits = make (2, 120.0);
    EXPECT_EQ (timesOf (hits), (std::vector<double> { 0.0, 4.0 }));

    for (const auto& h : hits)
        EXPECT_EQ (h.velocity, 0.91f);
}

TEST_F (RateHits, SyncedSpacingIgnoresTempo)
{
    // Synced spacing is counted in beats, so 60 and 180 bpm give identical times. The synced range
    // runs from one hit a bar at 0 to 16 a beat at 1.
    setRate (0.5f, true); // 4.5 rounds to even: 3 cycles a beat
    const auto slow = make (1, 60.0);
    EXPECT_EQ (slow.size(), 12u);
    expectEvenSpacing (slow, 1.0 / 3.0);
    EXPECT_EQ (timesOf (make (1, 180.0)), timesOf (slow));

    setRate (0.0f, true);
    EXPECT_EQ (make (4, 120.0).size(), 4u); // 1 bar apart
    setRate (1.0f, true);
    EXPECT_EQ (make (1, 120.0).size(), 64u); // 1/16 beat apart
}

TEST_F (RateHits, SpacingFloorAndCap)
{
    setRate (1.0f, false);
    // Free spacing is floored at 1/64 beat, giving 256 hits per bar. Over 128 beats the list is
    // cut at maxRateHits; with 1/64 steps from 0, the last hit at 4095/64 implies 4096 hits, and
    // that last length is stretched to reach 128.
    auto hits = make (1, 20.0); // 30 Hz at 20 bpm would be 1/90 beat
    EXPECT_EQ (hits.size(), 256u);
    expectEvenSpacing (hits, 1.0 / 64.0);

    hits = make (32, 20.0); // 8192 steps of 1/64 would be needed
    ASSERT_EQ (hits.size(), (size_t) ql::maxRateHits);
    EXPECT_DOUBLE_EQ (hits.back().time, 4095.0 / 64.0);
    EXPECT_DOUBLE_EQ (hits.back().time + hits.back().length, 128.0);
}

TEST_F (RateHits, DrawnLaneOverridesKnobs)
{
    // The drawn lane at 1 wins over knobs set to 0, giving the densest synced spacing: 64 in a
    // bar.
    setRate (0.0f, true);
    lanes.drawn[ql::laneHitRate] = true;
    lanes.curves[ql::laneHitRate].fill (1.0f);
    const auto hits = make (1, 120.0);
    EXPECT_EQ (hits.size(), 64u);
}

TEST_F (RateHits, KnobsFollowPositionOrBuildAmount)
{
    // From 0 to 1 over eight bars, the first gap is 4 beats and the last is 1/16 beat.
    settings.hitFrom = 0.0f;
    settings.hitTo = 1.0f;
    settings.hitSync = true;

    // Master line off: the rate rises with the position, from 4-beat spacing to dense hits.
    auto hits = make (8, 120.0);
    EXPECT_EQ (hits[1].time - hits[0].time, 4.0);
    const size_t n = hits.size();
    EXPECT_DOUBLE_EQ (hits[n - 1].time - hits[n - 2].time, 1.0 / 16.0);

    // Master line on with the host build knob at full: densest from the start.
    lanes.masterOn = true;
    // With macroMode, the build knob supplies the master amount directly.
    settings.macroMode = true;
    settings.build = 1.0f;
    hits = make (1, 120.0);
    EXPECT_EQ (hits.size(), 64u);

    // Master line on, following a Dry/Wet line held at 0: sparsest throughout.
    settings.macroMode = false;
    // A Dry/Wet line of 0 keeps the sparsest spacing: two hits over eight beats.
    lanes.curves[ql::laneBuild].fill (0.0f);
    hits = make (2, 120.0);
    EXPECT_EQ (hits.size(), 2u);
}

TEST_F (RateHits, LaneLfosMoveTheRate)
{
    // The lane LFO is set on the hit-rate lane itself.
    setRate (0.5f, true);
    auto& lfo = settings.laneLfos[ql::laneHitRate];
    lfo.on = true;
    lfo.depth = 1.0f;
    lfo.shape = ql::lfoSawDown;
    lfo.rate = 0.0f; // one cycle a bar, starting at the top: r = 0.5 + 0.5 = 1
    const auto hits = make (1, 120.0);
    ASSERT_GE (hits.size(), 2u);
    EXPECT_DOUBLE_EQ (hits[1].time, 1.0 / 16.0);

    // The Dry/Wet LFO scales the build amount the master line follows: at depth 1 on a
    // "Saw Up" start it is 0, so the first step is the slowest.
    lfo.on = false;
    settings.hitFrom = 0.0f;
    settings.hitTo = 1.0f;
    lanes.masterOn = true;
    lanes.curves[ql::laneBuild].fill (1.0f);
    auto& buildLfo = settings.laneLfos[ql::laneBuild];
    buildLfo.on = true;
    buildLfo.depth = 1.0f;
    buildLfo.shape = ql::lfoSawUp;
    // Two bars: the second hit at 4.0 shows the slowest spacing at the start.
    const auto scaled = make (2, 120.0);
    ASSERT_GE (scaled.size(), 2u);
    EXPECT_DOUBLE_EQ (scaled[1].time, 4.0);
}

} // namespace
