// Editing the hits: the lists the editors see, storing edited hits for the current pattern and
// length, painting, the long hit, the hit under the mouse and the sequencer's step marks.

#include "support/JuceEnvironment.h"

#include "ModelTestKit.h"

#include "engine/HitPatterns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

namespace
{
using namespace modelkit;

// Non-finite inputs for the cases below; each must either be dropped or replaced by a finite value
// before a hit is stored.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Reference hits for a pattern left unedited, made by the engine's own generator over 4 beats a
// bar, so 8 bars asks for 32.0 beats.
std::vector<ql::Hit> generated (int pattern, int bars)
{
    std::vector<ql::Hit> hits;
    ql::generatePattern (pattern, 4.0 * bars, hits);
    return hits;
}

// A 4-bar build is 16 beats. Hits before 0 or at or past 16 are dropped; the case expects
// 15.9999999 to be dropped as well. A duration running past 16 is cut at 16 (12 + 10 becomes 12 +
// 4). A negative duration becomes 0. A non-finite time or length drops the hit. A non-finite
// duration keeps the hit: infinity at 1.0 is cut to 15, and NaN at 3.0 becomes 0.
TEST (HitOperations, StoredHitsStayInsideTheBuildSortedAndFinite)
{
    // hitAt's second argument sets duration, as the expected durations show; this lambda sets the
    // separate length field instead.
    const auto withLength = [] (double time, double length) {
        auto h = hitAt (time);
        h.length = length;
        return h;
    };

    struct Case
    {
        const char* name;
        std::vector<ql::Hit> hits;
        std::vector<double> times;
        std::vector<double> durations;
    };

    const Case cases[] {
        { "outside the build", hitsAt ({ -0.5, 0.0, 15.9999999, 16.0 }), { 0.0 }, { 0.0 } },
        { "long hit cut at the end", { hitAt (12.0, 10.0) }, { 12.0 }, { 4.0 } },
        { "negative duration", { hitAt (1.0, -2.0) }, { 1.0 }, { 0.0 } },
        { "unsorted", hitsAt ({ 3.0, 1.0, 2.0 }), { 1.0, 2.0, 3.0 }, { 0.0, 0.0, 0.0 } },
        { "not numbers", { hitAt (nan), hitAt (inf), withLength (2.0, nan), withLength (2.5, inf), hitAt (3.0, nan), hitAt (1.0, inf) },
          { 1.0, 3.0 }, { 15.0, 0.0 } },
        { "nothing", {}, {}, {} },
    };

    // A fresh processor for each case, so no stored pattern or counter carries over between cases.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        QuillonAudioProcessor p (Edition::instrument);
        setBuild (p, 4, 0, 3);
        p.setHits (c.hits);

        // Even the empty case stores a custom pattern, tagged with the build's pattern number and
        // bar count.
        ASSERT_NE (p.customPattern, nullptr);
        EXPECT_EQ (p.customPattern->pattern, 3);
        EXPECT_EQ (p.customPattern->bars, 4);
        const auto& stored = p.customPattern->hits;
        expectTimes (timesOf (stored), c.times);

        // Only the pairs both vectors hold are compared. Every stored hit must still come out with
        // a positive, finite length and a finite velocity.
        for (size_t i = 0; i < stored.size() && i < c.durations.size(); ++i)
        {
            EXPECT_DOUBLE_EQ (stored[i].duration, c.durations[i]);
            EXPECT_TRUE (std::isfinite (stored[i].length) && stored[i].length > 0.0);
            EXPECT_TRUE (std::isfinite (stored[i].velocity));
        }
    }
}

// Only the pitch is cleared: the NaN-pitched hit stays, with hasPitch false and pitch 0, while the
// finite pitch 7 is kept as given.
TEST (HitOperations, PitchesThatAreNotNumbersAreDropped)
{
    QuillonAudioProcessor p (Edition::instrument);
    auto h = hitAt (1.0);
    h.pitch = std::numeric_limits<float>::quiet_NaN();
    h.hasPitch = true;
    auto kept = hitAt (2.0);
    kept.pitch = 7.0f;
    kept.hasPitch = true;

    p.setHits ({ h, kept });

    const auto& hits = p.customPattern->hits;
    ASSERT_EQ (hits.size(), 2u);
    EXPECT_FALSE (hits[0].hasPitch);
    EXPECT_EQ (hits[0].pitch, 0.0f);
    EXPECT_TRUE (hits[1].hasPitch);
    EXPECT_EQ (hits[1].pitch, 7.0f);
}

TEST (HitOperations, EditedHitsAreFinishedLikeTheirPatternsGeneratedOnes)
{
    // Patterns 19 to 24 play flat velocities, the others rise along the build.
    for (const auto& [pattern, onBeat, offBeat] : { std::tuple { 3, 0.6f + 0.35f * 0.25f + 0.06f, 0.6f + 0.35f * 1.5f / 4.0f },
                                                    std::tuple { 19, 0.91f, 0.85f } })
    {
        QuillonAudioProcessor p (Edition::instrument);
        setBuild (p, 1, 0, pattern);
        p.setHits (hitsAt ({ 1.0, 1.5 }));

        const auto& hits = p.customPattern->hits;
        ASSERT_EQ (hits.size(), 2u);
        EXPECT_NEAR (hits[0].velocity, onBeat, 1e-6) << pattern;
        EXPECT_NEAR (hits[1].velocity, offBeat, 1e-6) << pattern;
        // Each length runs to the next hit: 1.5 − 1.0 is 0.5.
        EXPECT_DOUBLE_EQ (hits[0].length, 0.5);
        EXPECT_DOUBLE_EQ (hits[1].length, 2.5); // the last one reaches the build's end
    }
}

// Edited hits are keyed by pattern and bar count. Changing either one shows the generated hits,
// and returning to 8 bars of pattern 3 brings the edit back.
TEST (HitOperations, EditedHitsBelongToTheirPatternAndLength)
{
    QuillonAudioProcessor p (Edition::instrument);
    setBuild (p, 8, 0, 3);
    p.setHits (hitsAt ({ 0.0, 5.0 }));
    // hitsCounter counts published hit lists. It is captured here to show that later reads through
    // getHits never bump it.
    const int published = p.hitsCounter.load();

    expectTimes (timesOf (p.getHits()), { 0.0, 5.0 });

    // Same length, different pattern: the edit made for pattern 3 does not apply.
    setBuild (p, 8, 0, 4);
    expectTimes (timesOf (p.getHits()), timesOf (generated (4, 8)));
    // Same pattern, different length: the edit is not applied either.
    setBuild (p, 4, 0, 3);
    expectTimes (timesOf (p.getHits()), timesOf (generated (3, 4)));

    setBuild (p, 8, 0, 3);
    expectTimes (timesOf (p.getHits()), { 0.0, 5.0 });
    EXPECT_EQ (p.hitsCounter.load(), published); // looking changes nothing

    // The rate pattern follows the hit-rate lane as the engine would.
    setBuild (p, 2, 0, ql::ratePatternIndex);
    // Rebuilds what the engine would play for the rate pattern from the processor's settings, its
    // copied lanes and the host tempo.
    ql::Lanes lanes;
    p.copyLanes (lanes);
    std::vector<ql::Hit> rate;
    ql::generateRateHits (p.makeSettings(), lanes, p.hostBpm.load(), rate);
    ASSERT_FALSE (rate.empty());
    expectTimes (timesOf (p.getHits()), timesOf (rate));
}

TEST (HitOperations, PaintingAddsOnFreeGridPointsAndErasesCells)
{
    struct Case
    {
        const char* name;
        std::vector<ql::Hit> before;
        double from, to, step;
        bool add;
        std::vector<double> after;
    };

    const Case cases[] {
        { "backwards drag includes the later cell", {}, 1.1, 0.2, 0.25, true, { 0.0, 0.25, 0.5, 0.75, 1.0 } },
        { "finest grid is 1/32 beat", {}, 0.0, 0.05, 0.001, true, { 0.0, 0.03125 } },
        { "long hit occupies its span", { hitAt (0.5, 1.0) }, 0.0, 1.9, 0.25, true, { 0.0, 0.25, 0.5, 1.5, 1.75 } },
        { "near hit occupies its point", hitsAt ({ 0.3 }), 0.0, 0.5, 0.25, true, { 0.0, 0.3, 0.5 } },
        { "erase one cell", hitsAt ({ 0.25, 0.4, 0.5 }), 0.3, 0.3, 0.25, false, { 0.5 } },
        { "beyond the build", hitsAt ({ 1.0, 2.0 }), 100.0, 100.0, 0.25, true, { 1.0, 2.0 } },
        { "beat not a number", hitsAt ({ 1.0 }), nan, 2.0, 0.25, true, { 1.0 } },
        { "erase with no number", hitsAt ({ 1.0 }), 0.0, 2.0, nan, false, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        QuillonAudioProcessor p (Edition::instrument);
        setBuild (p, 4);
        p.setHits (c.before);
        // Captured so the next check can require exactly one publish per paint call.
        const int published = p.hitsCounter.load();

        p.paintHits (c.from, c.to, c.step, c.add);

        expectTimes (timesOf (p.getHits()), c.after);
        // The counter rises by one even when painting changes nothing, as in the out-of-range and
        // NaN cases.
        EXPECT_EQ (p.hitsCounter.load(), published + 1);
    }
}

TEST (HitOperations, PaintingGeneratedHitsMakesThemEditedHits)
{
    QuillonAudioProcessor p (Edition::instrument);
    setBuild (p, 4, 0, 20); // "Steady 1/4": a hit on every beat
    // No edit exists yet, so the build still plays generated hits.
    ASSERT_EQ (p.customPattern, nullptr);

    // Beat 100 lies outside the build, so no point is painted, yet the generated hits are still
    // copied into a custom pattern.
    p.paintHits (100.0, 100.0, 0.25, true);

    ASSERT_NE (p.customPattern, nullptr);
    expectTimes (timesOf (p.customPattern->hits), timesOf (generated (20, 4)));
}

// A single hit at 0 runs until the drop gap starts. With 4 bars and gap index 3 it runs 15 of 16
// beats. With 1 bar and index 5 it runs 0.25 of 4. With index 0 it runs the whole 8 beats of a
// 2-bar build.
TEST (HitOperations, OneLongHitReachesTheDropGap)
{
    struct Case
    {
        int bars, dropGapIndex;
        double duration;
    };

    for (const auto& c : { Case { 4, 3, 15.0 }, Case { 1, 5, 0.25 }, Case { 2, 0, 8.0 } })
    {
        QuillonAudioProcessor p (Edition::instrument);
        setBuild (p, c.bars, c.dropGapIndex);
        p.oneLongHit();

        const auto hits = p.getHits();
        ASSERT_EQ (hits.size(), 1u);
        EXPECT_EQ (hits[0].time, 0.0);
        EXPECT_DOUBLE_EQ (hits[0].duration, c.duration) << c.bars << " bars";
    }
}

TEST (HitOperations, HitUnderTheMouse)
{
    struct Case
    {
        std::vector<ql::Hit> hits;
        double beat, tolerance;
        int index;
    };

    const Case cases[] {
        { hitsAt ({ 1.75, 2.25 }), 2.0, 0.5, 0 }, // equal distance: the first
        { hitsAt ({ 1.75, 2.25 }), 2.0, 0.2, -1 },
        { hitsAt ({ 1.75, 2.2 }), 2.0, 0.5, 1 },
        { { hitAt (0.5), hitAt (1.0, 2.0) }, 2.0, 0.0, 1 }, // inside a long hit
        { hitsAt ({ 1.0 }), nan, 100.0, -1 },
        { {}, 0.0, 1.0, -1 },
    };

    for (const auto& c : cases)
    {
        QuillonAudioProcessor p (Edition::instrument);
        setBuild (p, 4);
        p.setHits (c.hits);
        EXPECT_EQ (p.hitIndexAt (c.beat, c.tolerance), c.index) << "beat " << c.beat;
    }
}

// A hit marks step (sixteenth index mod steps). On 2 bars, 4.25 is sixteenth 17, and 17 mod 16 is
// 1. Beat 7.5 falls in the drop gap and marks nothing. On a 3-step loop, 0.75 and 1.0 are
// sixteenths 3 and 4, marking steps 0 and 1.
TEST (HitOperations, SequencerStepsThatHoldHits)
{
    struct Case
    {
        int bars, dropGapIndex;
        std::vector<double> hits;
        int steps;
        std::vector<int> marked;
    };

    const Case cases[] {
        { 2, 0, { 0.0, 4.25 }, 16, { 0, 1 } },       // sixteenth 17 folds onto step 1
        { 2, 3, { 0.0, 7.5 }, 16, { 0 } },           // in the one-beat drop gap
        { 1, 0, { 0.75, 1.0 }, 3, { 0, 1 } },        // sixteenths 3 and 4 on a 3-step loop
        { 1, 0, { 0.5 }, 0, { 0 } },                 // no steps means one
        { 1, 0, { 0.5 }, 40, { 2 } },                // at most 16
    };

    for (const auto& c : cases)
    {
        QuillonAudioProcessor p (Edition::instrument);
        setBuild (p, c.bars, c.dropGapIndex);
        p.setHits (hitsAt (c.hits));

        const auto flags = p.stepsWithHits (c.steps);
        // The step count is clamped to 1…16, so 0 steps gives one flag and 40 gives sixteen.
        ASSERT_EQ ((int) flags.size(), std::clamp (c.steps, 1, 16));

        std::vector<int> marked;
        for (size_t i = 0; i < flags.size(); ++i)
            if (flags[i])
                marked.push_back ((int) i);
        EXPECT_EQ (marked, c.marked) << c.steps << " steps";
    }
}
} // namespace
