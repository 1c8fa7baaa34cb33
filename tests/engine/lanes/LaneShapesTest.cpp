/*
 * Checks the lane shape functions and the curve transforms against fixed expectations. shapeValue
 * is sampled at chosen positions, across a dense grid to test its range, and at the start of a
 * build for several bar counts. The name tables and the visible-shape menu are compared entry by
 * entry. transformCurve is driven through the ramp and transformed helpers: transformed copies a
 * vector, applies one operation and returns the copy, so the source is never changed.
 */
#include "engine/LaneShapes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

TEST (LaneShapes, Values)
{
    // Each case gives a shape index, a position x along the lane, a length in bars and the value
    // shapeValue must return within 2e-5; bars is 1 except in some rows for shapes 17, 20 and 21.
    struct Case { int shape; float x; int bars; float expected; };
    // Shape 5 gives 4/7 at x = 0.5 and 1 at x = 1. Shapes 99 and -1 return x unchanged, the same
    // as shape 0 does.
    const Case cases[] = {
        { 0, 0.3f, 1, 0.3f },       { 3, 0.5f, 1, 0.5f },       { 5, 1.0f, 1, 1.0f },  // 8/7 clamped
        { 5, 0.5f, 1, 4.0f / 7.0f }, { 6, 0.5f, 1, 2.0f / 3.0f }, { 7, 0.5f, 1, 0.3f },
        { 8, 0.8f, 1, 0.85f },      { 8, 0.88f, 1, 0.4f },      { 8, 1.0f, 1, 1.0f },
        { 9, 0.3f, 1, 0.12f },      { 9, 0.8f, 1, 0.34f },      { 13, 0.125f, 1, 0.2f },
        { 13, 0.375f, 1, 0.4f },    { 15, 0.35f, 1, 1.0f },     { 15, 0.7f, 1, 1.0f },
        { 16, 0.2f, 1, 1.0f },      { 22, 0.25f, 1, 0.75f },    { 26, 0.25f, 1, 0.5f },
        { 26, 0.62f, 1, 0.94f },    { 26, 0.9f, 1, 1.0f },      { 27, 0.9f, 1, 0.5f },
        { 28, 0.9f, 1, 0.0f },      { 99, 0.4f, 1, 0.4f },      { -1, 0.4f, 1, 0.4f },
        { 11, 0.5f, 1, 0.5f },      // cos(24 pi) = 1
        { 14, 0.5f, 1, 0.5f },      // sin(3 pi) = 0
        // bar-grid shapes: four bars of "On / Off per Bar", low first, x = 1 still in bar 4
        { 17, 0.0f, 4, 0.15f },     { 17, 0.1f, 4, 0.15f },     { 17, 0.3f, 4, 1.0f },
        { 17, 0.6f, 4, 0.15f },     { 17, 0.9f, 4, 1.0f },      { 17, 1.0f, 4, 1.0f },
        { 18, 0.25f, 1, 0.1f },     { 18, 0.75f, 1, 1.0f },
        { 19, 0.74f, 1, 0.1f },     { 19, 0.76f, 1, 1.0f },     { 19, 0.75f, 1, 0.1f }, // nudged into beat 3
        { 20, 0.25f, 1, 0.0f },     { 20, 0.6f, 1, 1.0f },      { 20, 0.1f, 2, 0.0f },
        { 21, 0.0f, 1, 0.0f },      { 21, 0.5f, 1, 0.5f - 0.000025f }, { 21, 0.125f, 2, 0.25f - 0.000025f },
        { 23, 0.0f, 1, 0.0f },      { 23, 0.3f, 1, 1.0f },      { 23, 0.6f, 1, 0.0f },
        { 24, 0.0f, 1, 0.2f },      { 24, 0.125f, 1, 0.45f - 0.00005f }, { 24, 0.375f, 1, 0.75f + 0.00005f },
        { 25, 0.0f, 1, 0.06f },     { 25, 0.75f, 1, 0.825f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (ql::shapeValue (c.shape, c.x, c.bars), c.expected, 2e-5f)
            << "shape " << c.shape << " x " << c.x << " bars " << c.bars;
}

TEST (LaneShapes, BuildStartBelongsToTheFirstBar)
{
    // Position 0 must not wrap into a bar before the build: no one-point spike at the start.
    for (int bars : { 1, 2, 8, 32 })
    {
        // For every bar count, the value at x = 0 must match the x = 0 rows of the Values table: 0
        // for shape 21, 0.2 for shape 24 and 0.15 for shape 17.
        EXPECT_EQ (ql::shapeValue (21, 0.0f, bars), 0.0f);
        EXPECT_EQ (ql::shapeValue (24, 0.0f, bars), 0.2f);
        EXPECT_EQ (ql::shapeValue (17, 0.0f, bars), 0.15f);
    }
}

TEST (LaneShapes, EveryShapeStaysInRange)
{
    // Shape runs from -1 to numLaneShapes inclusive, one index past each end, and bars includes 0.
    // i from -5 to 1028 puts x between about -0.0049 and 1.0049, and every result must still lie
    // in [0, 1]. ASSERT stops at the first failure.
    for (int shape = -1; shape <= ql::numLaneShapes; ++shape)
        for (int bars : { 0, 1, 3, 32 })
            for (int i = -5; i <= 1028; ++i)
            {
                const float v = ql::shapeValue (shape, (float) i / 1023.0f, bars);
                ASSERT_TRUE (v >= 0.0f && v <= 1.0f) << shape << " " << i << " " << bars;
            }
}

TEST (LaneShapes, NamesAndMenu)
{
    // Index 28 is the last shape name, and the transform names begin at index 29 of the same
    // array, as the pointer check below shows.
    EXPECT_STREQ (ql::shapeNames[0], "Linear");
    EXPECT_STREQ (ql::shapeNames[25], "Gate 1/2 Bar Rising");
    EXPECT_STREQ (ql::shapeNames[28], "Flat Zero");
    EXPECT_STREQ (ql::transformNames[0], "Flip Vertical");
    EXPECT_STREQ (ql::transformNames[7], "Stretch to 0 - 100%");
    EXPECT_EQ (ql::transformNames, ql::shapeNames + 29); // one table, transforms after shapes

    // The address is taken twice to show that visibleShapes hands back one shared vector. It holds
    // 28 entries: 0 to 24, then 26 to 28, so shape 25 ("Gate 1/2 Bar Rising") is left out. For
    // example, menu[24] is 24 and menu[25] is 26.
    const auto& menu = ql::visibleShapes();
    EXPECT_EQ (&menu, &ql::visibleShapes());
    ASSERT_EQ (menu.size(), 28u);
    for (size_t i = 0; i < menu.size(); ++i)
        EXPECT_EQ (menu[i], i < 25 ? (int) i : (int) i + 1);
}

//==============================================================================
std::vector<float> ramp (int n)
{
    // Builds n evenly spaced values from 0 to 1 inclusive; with n = 1024 the step is 1/1023.
    // Callers here pass n of 16 or more.
    std::vector<float> v ((size_t) n);
    for (int i = 0; i < n; ++i)
        v[(size_t) i] = (float) i / (float) (n - 1);
    return v;
}

// The vector is taken by value, so the caller's copy is never changed; shift defaults to 0 and is
// only passed on to transformCurve.
std::vector<float> transformed (std::vector<float> v, int op, int shift = 0)
{
    ql::transformCurve (v, op, shift);
    return v;
}

TEST (CurveTransforms, FlipsMirrorAndNoClamping)
{
    const std::vector<float> src { 0.1f, 0.4f, 1.5f };
    // Op 0 maps each v to 1 - v and op 1 reverses the order; the 1.5 becoming -0.5 shows that
    // neither op clamps to [0, 1].
    EXPECT_EQ (transformed (src, 0), (std::vector<float> { 0.9f, 0.6f, -0.5f }));
    EXPECT_EQ (transformed (src, 1), (std::vector<float> { 1.5f, 0.4f, 0.1f }));

    const auto line = ramp (1024);
    // Op 2 turns the 0..1 ramp into a symmetric tent: 0 at both ends, near 1 at index 511, and
    // equal values at i and 1023 - i.
    const auto mirrored = transformed (line, 2);
    EXPECT_EQ (mirrored.front(), 0.0f);
    EXPECT_EQ (mirrored.back(), 0.0f);
    EXPECT_NEAR (mirrored[511], 1.0f, 1e-3f); // the line's end is reached at the middle
    for (size_t i = 0; i < 1024; ++i)
        ASSERT_NEAR (mirrored[i], mirrored[1023 - i], 1e-6f);
}

TEST (CurveTransforms, SpeedChanges)
{
    const auto line = ramp (1024);

    // Op 3 plays the line twice as fast. doubled[256] equals line[512], the halfway value, and
    // index 512 is back near 0, yet the last sample keeps the end value 1.
    const auto doubled = transformed (line, 3);
    EXPECT_EQ (doubled.front(), 0.0f);
    EXPECT_NEAR (doubled.back(), 1.0f, 1e-6f / 1023.0f); // end value, not wrapped to the start
    EXPECT_NEAR (doubled[256], line[512], 1e-6f);
    EXPECT_LT (doubled[512], 0.01f); // second pass starts again

    // Op 4 plays the line at half speed, so halved[512] equals line[256].
    const auto halved = transformed (line, 4);
    EXPECT_EQ (halved.front(), 0.0f);
    EXPECT_NEAR (halved.back(), 0.5f, 1e-6f); // the value halfway along the original line
    EXPECT_NEAR (halved[512], line[256], 1e-6f);
}

TEST (CurveTransforms, ShiftsWrapAndUndoEachOther)
{
    const std::vector<float> src { 1, 2, 3, 4, 5 };
    // Op 5 with shift 1 rotates left by one and op 6 with shift 2 rotates right by two. On five
    // values, shift 7 acts as 7 mod 5 = 2, and shift 0 returns the input as it was.
    EXPECT_EQ (transformed (src, 5, 1), (std::vector<float> { 2, 3, 4, 5, 1 }));
    EXPECT_EQ (transformed (src, 6, 2), (std::vector<float> { 4, 5, 1, 2, 3 }));
    EXPECT_EQ (transformed (src, 5, 7), transformed (src, 5, 2));
    EXPECT_EQ (transformed (src, 5, 0), src);

    const auto line = ramp (1024);
    // Rotating 1024 values left by 32 and then right by 32 gives back the ramp exactly.
    EXPECT_EQ (transformed (transformed (line, 5, 32), 6, 32), line);
}

TEST (CurveTransforms, StretchToFullRange)
{
    // Op 7 maps the minimum 0.2 to 0 and the maximum 0.6 to 1, so 0.4 lands at (0.4 - 0.2) / 0.4 =
    // 0.5.
    const auto stretched = transformed ({ 0.2f, 0.6f, 0.4f }, 7);
    EXPECT_EQ (stretched[0], 0.0f);
    EXPECT_EQ (stretched[1], 1.0f);
    EXPECT_NEAR (stretched[2], 0.5f, 1e-6f);

    // A flat line, and one whose spread is only 0.00005, both come back unchanged from op 7 rather
    // than being stretched.
    for (const auto& flat : { std::vector<float> { 0.3f, 0.3f, 0.3f },
                                           std::vector<float> { 0.5f, 0.50005f, 0.5f } })
        EXPECT_EQ (transformed (flat, 7), flat);
}

TEST (CurveTransforms, ShortLinesAndUnknownOperationsAreUntouched)
{
    // Empty and one-value vectors come back unchanged from every operation below
    // numCurveTransforms, even with shift 1.
    for (const auto& shortLine : { std::vector<float> {}, std::vector<float> { 0.3f } })
        for (int op = 0; op < ql::numCurveTransforms; ++op)
            EXPECT_EQ (transformed (shortLine, op, 1), shortLine);

    const auto line = ramp (16);
    // Indices 8 and -1 name no operation, and a 16-point ramp passes through them untouched.
    EXPECT_EQ (transformed (line, 8), line);
    EXPECT_EQ (transformed (line, -1), line);
}

} // namespace
