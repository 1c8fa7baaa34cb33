// Lane lines as point lists: the fit's exact answers on simple lines, fit-then-render within
// 0.01 on a table of curves, rendering rules, bad numbers, and the per-lane cache.

#include "support/ProcessorTestAccess.h"
#include "LaneKit.h"

#include "engine/LaneShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
using Point = QuillonAudioProcessor::CurvePoint;
using Points = std::vector<Point>;
using lanekit::position;

// Samples f at n evenly spaced positions t = i / (n - 1), so both 0 and 1 are included; with n =
// 1024 the spacing is 1/1023. Every caller here passes n of 2 or more.
std::vector<float> sampled (int n, const std::function<double (double)>& f)
{
    std::vector<float> values ((size_t) n);
    for (int i = 0; i < n; ++i)
        values[(size_t) i] = (float) f ((double) i / (double) (n - 1));
    return values;
}

// The size check is fatal, so the loop below only indexes valid elements. Each field is compared
// within a few float ULPs, and the index is streamed so a failure names the point.
void expectPoints (const Points& actual, const Points& expected)
{
    ASSERT_EQ (actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
    {
        EXPECT_FLOAT_EQ (actual[i].x, expected[i].x) << i;
        EXPECT_FLOAT_EQ (actual[i].y, expected[i].y) << i;
        EXPECT_FLOAT_EQ (actual[i].curve, expected[i].curve) << i;
    }
}

TEST (LanePoints, FitsSimpleLinesExactly)
{
    const auto fit = [] (const std::vector<float>& v) { return QuillonAudioProcessor::fitPoints (v); };

    // A straight ramp from 0 to 1 needs no bend, so the fit is just its two end points with curve
    // 0.
    expectPoints (fit (sampled (1024, [] (double t) { return t; })), { { 0, 0, 0 }, { 1, 1, 0 } });
    // The first bend tried, -1, already fits a flat line exactly.
    expectPoints (fit (std::vector<float> (1024, 0.4f)), { { 0, 0.4f, -1 }, { 1, 0.4f, 0 } });
    // Two samples behave like the flat line: the first bend tried, -1, already passes through both
    // ends.
    expectPoints (fit ({ 0.2f, 0.7f }), { { 0, 0.2f, -1 }, { 1, 0.7f, 0 } });
    // A single sample becomes a flat line at its value, and both curves stay 0.
    expectPoints (fit ({ 0.3f }), { { 0, 0.3f, 0 }, { 1, 0.3f, 0 } });
    // With no samples and no neutral value given, the fit is a flat line at 0.
    expectPoints (fit ({}), { { 0, 0, 0 }, { 1, 0, 0 } });

    // expm1(8t)/expm1(8) runs from 0 to 1 and rises steeply near the end. One segment is expected
    // to cover it, bent all the way to 1.
    const auto exponential = fit (sampled (1024, [] (double t) { return std::expm1 (8.0 * t) / std::expm1 (8.0); }));
    ASSERT_EQ (exponential.size(), 2u);
    EXPECT_FLOAT_EQ (exponential[0].curve, 1.0f);

    // Both samples beside the jump lie equally far from the straight line: the first one splits.
    const auto step = fit (sampled (1024, [] (double t) { return t < 0.5 ? 0.0 : 1.0; }));
    // Sample 511 sits at t ≈ 0.4995 (below the jump, value 0) and sample 512 at t ≈ 0.5005 (value
    // 1). So the fit places a point on each side, at x = 511/1023 and 512/1023.
    expectPoints (step, { { 0, 0, -1 }, { 511.0f / 1023.0f, 0, -1 }, { 512.0f / 1023.0f, 1, -1 }, { 1, 1, 0 } });
    // renderPoints takes the list by non-const reference and may rewrite it (see
    // RenderSortsAndPinsTheCallersList), so a copy keeps step intact.
    auto copy = step;
    EXPECT_EQ (QuillonAudioProcessor::renderPoints (copy, 1024), sampled (1024, [] (double t) { return t < 0.5 ? 0.0 : 1.0; }));
}

// Each curve is fitted, then rendered back at its own sample count, and every sample must come
// back within 0.01.
TEST (LanePoints, FitThenRenderStaysWithinOneHundredth)
{
    // A fixed seed makes the noise curve the same on every run.
    juce::Random random (11);
    const std::vector<float> noise = [&] {
        std::vector<float> v (1024);
        for (auto& x : v)
            x = random.nextFloat();
        return v;
    }();

    struct Curve
    {
        juce::String name;
        std::vector<float> values;
    };
    std::vector<Curve> curves {
        { "sine", sampled (1024, [] (double t) { return 0.5 + 0.45 * std::sin (12.0 * t); }) },
        { "late exponential", sampled (1024, [] (double t) { return std::expm1 (5.0 * t) / std::expm1 (5.0); }) },
        { "saw", sampled (1024, [] (double t) { return std::fmod (4.0 * t, 1.0); }) },
        { "noise", noise },
        { "short", sampled (7, [] (double t) { return t * t; }) },
        { "shaper", sampled (256, [] (double t) { return 1.0 - 0.8 * std::exp (-6.0 * t); }) },
    };
    // Each built-in lane shape is added too, sampled through shapeValue with 4 as its third
    // argument.
    for (int shape = 0; shape < ql::numLaneShapes; ++shape)
        curves.push_back ({ ql::shapeNames[shape], sampled (1024, [shape] (double t) { return ql::shapeValue (shape, (float) t, 4); }) });

    for (const auto& c : curves)
    {
        SCOPED_TRACE (c.name);
        auto points = QuillonAudioProcessor::fitPoints (c.values);
        const auto n = (int) c.values.size();
        // However few points the fit makes, it must keep both ends: x = 0 first and x = 1 last.
        ASSERT_GE (points.size(), 2u);
        EXPECT_EQ (points.front().x, 0.0f);
        EXPECT_EQ (points.back().x, 1.0f);
        for (size_t k = 1; k < points.size(); ++k)
            ASSERT_LT (points[k - 1].x, points[k].x) << "in order, one point per sample";

        // Rendering at the input's own n maps rendered sample i back onto input sample i.
        const auto rendered = QuillonAudioProcessor::renderPoints (points, n);
        float worst = 0.0f;
        for (int i = 0; i < n; ++i)
            worst = std::max (worst, std::abs (rendered[(size_t) i] - c.values[(size_t) i]));
        // The 1e-6 leaves room for float rounding on top of the 0.01 bound.
        EXPECT_LE (worst, 0.01f + 1e-6f);
    }
}

TEST (LanePoints, FitCountsSamplesThatAreNotNumbersAsNeutral)
{
    auto values = sampled (1024, [] (double t) { return t; });
    values[300] = std::nanf ("");
    values[600] = INFINITY;

    // The second argument is the neutral value. Samples 300 (NaN) and 600 (infinity) are fitted as
    // if they were 0.5, while sample 900 stays on the ramp.
    auto points = QuillonAudioProcessor::fitPoints (values, 0.5f);
    auto rendered = QuillonAudioProcessor::renderPoints (points, 1024);
    EXPECT_NEAR (rendered[300], 0.5f, 0.01f);
    EXPECT_NEAR (rendered[600], 0.5f, 0.01f);
    EXPECT_NEAR (rendered[900], position (900), 0.01f);

    // When every sample is NaN, the fit is the flat-line answer of FitsSimpleLinesExactly, placed
    // at the neutral value 1.
    auto allBad = QuillonAudioProcessor::fitPoints (std::vector<float> (1024, std::nanf ("")), 1.0f);
    expectPoints (allBad, { { 0, 1, -1 }, { 1, 1, 0 } });
}

TEST (LanePoints, RenderSortsAndPinsTheCallersList)
{
    // The points are out of order and neither end reaches 0 or 1.
    Points points { { 0.7f, 1.0f, 0 }, { 0.2f, 0.0f, 0 }, { 0.5f, 0.5f, 0 } };
    const auto values = QuillonAudioProcessor::renderPoints (points, 11);
    // After rendering, the caller's own list is sorted by x. Its first and last points are moved
    // to x = 0 and x = 1 (0.2 → 0, 0.7 → 1) and keep their y.
    expectPoints (points, { { 0.0f, 0.0f, 0 }, { 0.5f, 0.5f, 0 }, { 1.0f, 1.0f, 0 } });
    // The 11 samples at x = i/10 lie on the straight line through (0, 0), (0.5, 0.5) and (1, 1).
    for (int i = 0; i < 11; ++i)
        EXPECT_NEAR (values[(size_t) i], (float) i / 10.0f, 1e-6f);

    // Two points at one x make a vertical step there.
    Points step { { 0, 0.2f, 0 }, { 0.5f, 0.2f, 0 }, { 0.5f, 0.9f, 0 }, { 1, 0.9f, 0 } };
    // With 101 samples, sample 49 is at x = 0.49 and sample 51 at 0.51. Sample 50 falls exactly on
    // the step and is not checked.
    const auto stepped = QuillonAudioProcessor::renderPoints (step, 101);
    EXPECT_FLOAT_EQ (stepped[49], 0.2f);
    EXPECT_FLOAT_EQ (stepped[51], 0.9f);

    // Bends beyond -1..1 render as the nearest end; samples are clamped to 0..1.
    Points wide { { 0, 0, 3 }, { 1, 1, 0 } };
    Points one { { 0, 0, 1 }, { 1, 1, 0 } };
    // A bend of 3 must render exactly like a bend of 1.
    EXPECT_EQ (QuillonAudioProcessor::renderPoints (wide, 64), QuillonAudioProcessor::renderPoints (one, 64));
    Points below { { 0, 0, -5 }, { 1, 1, 0 } };
    Points minusOne { { 0, 0, -1 }, { 1, 1, 0 } };
    EXPECT_EQ (QuillonAudioProcessor::renderPoints (below, 64), QuillonAudioProcessor::renderPoints (minusOne, 64));
    // y values of -2 and 3 must still render inside 0..1.
    Points loud { { 0, -2, 0 }, { 1, 3, 0 } };
    for (float v : QuillonAudioProcessor::renderPoints (loud, 64))
        ASSERT_TRUE (v >= 0.0f && v <= 1.0f);
}

TEST (LanePoints, ShortListsRenderFlat)
{
    Points none;
    // Without a third argument, an empty list fills with 0; with 0.5 given, it fills with 0.5.
    EXPECT_EQ (QuillonAudioProcessor::renderPoints (none, 8), std::vector<float> (8, 0.0f));
    EXPECT_EQ (QuillonAudioProcessor::renderPoints (none, 8, 0.5f), std::vector<float> (8, 0.5f));

    Points single { { 0.4f, 0.3f, 0.5f } };
    // One point renders its own y everywhere. Its x, its bend and the 0.5 default are all ignored.
    EXPECT_EQ (QuillonAudioProcessor::renderPoints (single, 8, 0.5f), std::vector<float> (8, 0.3f));

    // Asking for zero samples gives an empty vector; asking for one gives the point's y.
    EXPECT_TRUE (QuillonAudioProcessor::renderPoints (single, 0).empty());
    EXPECT_EQ (QuillonAudioProcessor::renderPoints (single, 1), std::vector<float> (1, 0.3f));
}

TEST (LanePoints, PointsThatAreNotNumbersRenderSafely)
{
    // This covers a NaN x, a NaN y paired with an infinite bend, and a NaN bend on the last point.
    Points points { { 0.3f, 0.2f, 0 }, { std::nanf (""), 0.5f, 0 }, { 0.5f, std::nanf (""), INFINITY }, { 1, 1, std::nanf ("") } };
    const auto values = QuillonAudioProcessor::renderPoints (points, 128, 0.25f);
    for (float v : values)
        ASSERT_TRUE (std::isfinite (v) && v >= 0.0f && v <= 1.0f);
    // Beyond its output, renderPoints also repairs the list in place, leaving every field finite.
    for (const auto& p : points)
        EXPECT_TRUE (std::isfinite (p.x) && std::isfinite (p.y) && std::isfinite (p.curve));
    // The expected value lies on a straight segment from (0.5, 0.25) to (1, 1): x = 64/127 ≈
    // 0.5039 gives about 0.2618. So the NaN y was read as the neutral 0.25.
    EXPECT_FLOAT_EQ (values[64], 0.25f + 0.75f * (64.0f / 127.0f - 0.5f) / 0.5f) << "the bad value read as neutral";
}

struct LanePointList : lanekit::LaneFixture
{
};

TEST_F (LanePointList, SetPointsDrawsTheLaneAndKeepsTheList)
{
    const int counter = p.lanesCounter.load();
    set ("on_reverb", 0.0f);
    // The lane is marked undrawn and given shape 3, so the checks below can see setPoints reset
    // both.
    ProcessorTestAccess::model (p).laneDrawn[ql::laneReverb] = false;
    ProcessorTestAccess::model (p).laneShape[ql::laneReverb] = 3;

    // The points are handed over unsorted.
    p.setPoints (ql::laneReverb, { { 1.0f, 0.2f, 0 }, { 0.0f, 0.8f, 0 } });
    EXPECT_TRUE (p.isLaneOn (ql::laneReverb));
    EXPECT_TRUE (p.laneDrawn[ql::laneReverb].load());
    EXPECT_EQ (p.laneShape[ql::laneReverb], -1);
    // The list is sorted before rendering, so sample 0 takes 0.8 and sample 1023 takes 0.2.
    EXPECT_FLOAT_EQ (p.laneCurve[ql::laneReverb][0].load(), 0.8f);
    EXPECT_FLOAT_EQ (p.laneCurve[ql::laneReverb][1023].load(), 0.2f);
    // lanesCounter stays where it was.
    EXPECT_EQ (p.lanesCounter.load(), counter);

    // The stored list is the sorted one, handed out without a refit.
    expectPoints (p.getPoints (ql::laneReverb), { { 0.0f, 0.8f, 0 }, { 1.0f, 0.2f, 0 } });

    // An empty list changes nothing.
    const auto before = line (ql::laneReverb);
    p.setPoints (ql::laneReverb, {});
    EXPECT_EQ (line (ql::laneReverb), before);

    // Setting points on laneBuild also resets masterShape to -1.
    ProcessorTestAccess::model (p).masterShape = 2;
    p.setPoints (ql::laneBuild, { { 0, 0, 0 }, { 1, 1, 0 } });
    EXPECT_EQ (p.masterShape, -1);

    // Lanes -1 and 15 are both ignored by setPoints, and getPoints returns nothing for them.
    for (int lane : { -1, 15 })
    {
        p.setPoints (lane, { { 0, 0, 0 } });
        EXPECT_TRUE (p.getPoints (lane).empty());
    }
}

TEST_F (LanePointList, GetPointsRefitsAfterOtherEdits)
{
    fill (ql::laneGate, [] (int i) { return 0.2 + 0.6 * position (i); });
    // Clearing pointsValid forces the next getPoints to fit the samples.
    ProcessorTestAccess::model (p).pointsValid[ql::laneGate] = false;

    expectPoints (p.getPoints (ql::laneGate), { { 0, 0.2f, 0 }, { 1, 0.8f, 0 } });
    // getPoints marks its cache valid once it has fitted.
    EXPECT_TRUE (p.pointsValid[ql::laneGate]);

    // Cached: a change to the samples alone is not seen until the flag is cleared.
    fill (ql::laneGate, [] (int) { return 0.5; });
    EXPECT_EQ (p.getPoints (ql::laneGate).size(), 2u);
    EXPECT_FLOAT_EQ (p.getPoints (ql::laneGate)[0].y, 0.2f);

    // After resetLane, getPoints gives a fresh fit: for laneGate, a flat line at 1.
    p.resetLane (ql::laneGate);
    expectPoints (p.getPoints (ql::laneGate), { { 0, 1, -1 }, { 1, 1, 0 } });

    // A lane sample that is not a number is fitted as the lane's neutral value.
    fill (ql::lanePitch, [] (int i) { return i == 0 ? std::nanf ("") : 0.5f; });
    ProcessorTestAccess::model (p).pointsValid[ql::lanePitch] = false;
    expectPoints (p.getPoints (ql::lanePitch), { { 0, 0.5f, -1 }, { 1, 0.5f, 0 } });
}
} // namespace
