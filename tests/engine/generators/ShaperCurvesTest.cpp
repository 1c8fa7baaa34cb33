/*
 * Checks ql::shaperCurves, which fills three bands of 256 gain values for a preset index, and the
 * ql::shaperPresets table that describes each preset. The tests probe landmark points of the
 * sidechain, gate, ramp and tremolo shapes. They also check that every value lies in [0, 1], which
 * bands stay flat at 1, that unknown presets give all-flat bands, and that the raw-array and
 * std::array overloads agree. The last test checks the fields of all 22 preset rows.
 */
#include "engine/ShaperCurves.h"
#include "engine/ShaperPresets.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace
{
// Holds one preset's curves. The constructor first fills all 768 values with -7, so any value
// shaperCurves leaves unwritten fails the range and flatness checks.
struct Curves
{
    float v[3][256];

    explicit Curves (int preset)
    {
        for (auto& band : v)
            for (auto& x : band)
                x = -7.0f; // every value must be overwritten
        ql::shaperCurves (preset, v);
    }

    // True only when every value of the band is exactly 1.0f; the -7 fill or any shaped value
    // makes it false.
    bool flat (int band) const
    {
        for (float x : v[band])
            if (x != 1.0f)
                return false;
        return true;
    }
};
} // namespace

TEST (ShaperCurves, PumpLandmarks)
{
    const Curves c (0);
    // Band 0 of preset 0 starts at 0, rises strictly over the first 128 points and then holds 1.
    // Point 64 is the same power applied to 0.5: 0.5^0.55 ≈ 0.683.
    EXPECT_EQ (c.v[0][0], 0.0f);
    EXPECT_NEAR (c.v[0][1], 0.0693f, 1e-4f); // (1/128)^0.55
    EXPECT_NEAR (c.v[0][64], 0.6830f, 1e-4f);
    for (int k = 128; k < 256; ++k)
        EXPECT_EQ (c.v[0][k], 1.0f) << k;
    for (int k = 1; k < 128; ++k)
        EXPECT_GT (c.v[0][k], c.v[0][k - 1]) << k;
}

TEST (ShaperCurves, BreakpointEdges)
{
    const Curves offbeat (14);
    // Preset 14 is exactly 0 through point 115 and exactly 1 from 134 to 230. Its last point is
    // 10/256 = 0.0390625, so the curve has fallen again by the end of the period.
    for (int k = 0; k <= 115; ++k)
        EXPECT_EQ (offbeat.v[0][k], 0.0f) << k;
    for (int k = 134; k <= 230; ++k)
        EXPECT_EQ (offbeat.v[0][k], 1.0f) << k;
    EXPECT_NEAR (offbeat.v[0][255], 0.0390625f, 1e-5f);

    // Hard Duck holds 0 through the point at x = 0.25 (it opens the flat-to-rise segment at t = 0).
    const Curves duck (2);
    // Point 64 is exactly x = 64/256 = 0.25 and still 0, point 65 has begun to rise, and point 93
    // has reached 1.
    EXPECT_EQ (duck.v[0][64], 0.0f);
    EXPECT_GT (duck.v[0][65], 0.0f);
    EXPECT_EQ (duck.v[0][93], 1.0f);

    // Slow Swell: slow start (exponent 2), then a straight fall to 0 at the period's end.
    const Curves swell (21);
    EXPECT_EQ (swell.v[0][0], 0.0f);
    // Point 109 is x ≈ 0.426, below 0.85, so it lies on the squared rise: (0.426/0.85)^2 ≈ 0.251.
    // Point 255 is x ≈ 0.996, on the straight fall: 1 - 0.146/0.15 ≈ 0.026.
    EXPECT_NEAR (swell.v[0][109], (109.0f / 256.0f / 0.85f) * (109.0f / 256.0f / 0.85f), 1e-5f);
    EXPECT_NEAR (swell.v[0][255], 1.0f - (255.0f / 256.0f - 0.85f) / 0.15f, 1e-5f);
}

TEST (ShaperCurves, GateEdges)
{
    const Curves trance2 (16); // "xxx.xx.xxxx.xx.x": closed cells 3, 6, 11, 14
    for (int cell : { 3, 6, 11, 14 })
    {
        // Cells are 16 points wide. The last point before a closed cell is 0.78125, the cell and
        // one point past it are 0, and the next point is fully back at 1.
        EXPECT_FLOAT_EQ (trance2.v[0][cell * 16 - 1], 0.78125f) << cell;
        for (int k = cell * 16; k < cell * 16 + 16; ++k)
            EXPECT_EQ (trance2.v[0][k], 0.0f) << k;
        EXPECT_EQ (trance2.v[0][cell * 16 + 16], 0.0f) << cell;
        EXPECT_EQ (trance2.v[0][cell * 16 + 17], 1.0f) << cell;
    }
    EXPECT_EQ (trance2.v[0][16], 1.0f); // open runs have no dip between cells
    EXPECT_EQ (trance2.v[0][0], 1.0f);  // the cell before the first is the open last cell

    const Curves stutter (17); // "x.x.x.x.": 32 points a cell, wrapping from the closed last cell
    // At 32 points a cell, the closed last cell wraps into point 0. The open cell reaches 1 by
    // point 2, then falls through 0.78125 and 0.390625 to 0 at point 32, where the next closed
    // cell starts.
    EXPECT_EQ (stutter.v[0][0], 0.0f);
    EXPECT_NEAR (stutter.v[0][1], 0.5208f, 1e-4f);
    EXPECT_EQ (stutter.v[0][2], 1.0f);
    EXPECT_FLOAT_EQ (stutter.v[0][30], 0.78125f);
    EXPECT_FLOAT_EQ (stutter.v[0][31], 0.390625f);
    EXPECT_EQ (stutter.v[0][32], 0.0f);

    const Curves afro (18); // "x..x..x.": the open cells open and close inside one cell
    // Points 0, 16 and 40 probe closed, open and closed spots of preset 18.
    EXPECT_EQ (afro.v[0][0], 0.0f);
    EXPECT_EQ (afro.v[0][16], 1.0f);
    EXPECT_EQ (afro.v[0][40], 0.0f);
}

TEST (ShaperCurves, RampsAndTremolo)
{
    // Preset 12 is a linear crossfade: band 0 falls as 1 - k/256 and band 1 rises as k/256. Both
    // cross at 0.5 when k = 128, and band 1 tops out at 255/256, never quite 1.
    const Curves ramps (12);
    for (int k = 0; k < 256; ++k)
    {
        EXPECT_FLOAT_EQ (ramps.v[0][k], 1.0f - (float) k / 256.0f) << k;
        EXPECT_FLOAT_EQ (ramps.v[1][k], (float) k / 256.0f) << k;
    }

    const Curves trem (19);
    // Preset 19 falls from 1 at point 0 through 0.5 at 64 to about 0 at 128, and is 0.5 again at
    // 192. The memcmp shows preset 20 writes byte-identical curves.
    EXPECT_EQ (trem.v[0][0], 1.0f);
    EXPECT_NEAR (trem.v[0][128], 0.0f, 1e-6f);
    EXPECT_NEAR (trem.v[0][192], 0.5f, 1e-6f);
    EXPECT_NEAR (trem.v[0][64], 0.5f, 1e-6f);
    EXPECT_EQ (std::memcmp (trem.v, Curves (20).v, sizeof (trem.v)), 0);
}

TEST (ShaperCurves, UntouchedBandsAndRange)
{
    // Covers all 22 known presets. ASSERT stops at the first out-of-range value, which also
    // catches any -7 left behind.
    for (int preset = 0; preset < 22; ++preset)
    {
        const Curves c (preset);
        for (const auto& band : c.v)
            for (float x : band)
                ASSERT_TRUE (x >= 0.0f && x <= 1.0f) << preset << " " << x;

        // Band 0 is shaped for every preset except 13. Band 1 is shaped only for presets 9, 11, 12
        // and 13, and band 2 only for 11 and 13.
        const bool multiBand = preset == 9 || preset == 11 || preset == 12 || preset == 13;
        EXPECT_EQ (c.flat (0), preset == 13) << preset;
        EXPECT_EQ (c.flat (1), ! multiBand) << preset;
        EXPECT_EQ (c.flat (2), preset != 11 && preset != 13) << preset;
    }
}

TEST (ShaperCurves, UnknownPresetGivesFlatCurves)
{
    // Negative, past-the-end and extreme indices must overwrite every value of all three bands
    // with 1.
    for (int preset : { -1, 22, 1000, INT_MIN })
    {
        const Curves c (preset);
        EXPECT_TRUE (c.flat (0) && c.flat (1) && c.flat (2)) << preset;
    }
}

TEST (ShaperCurves, ArrayOverloadMatches)
{
    // Preset 11 shapes all three bands, so this comparison exercises every band of the std::array
    // overload.
    std::array<std::array<float, 256>, 3> arrays {};
    ql::shaperCurves (11, arrays);
    const Curves c (11);
    for (int b = 0; b < 3; ++b)
        for (int k = 0; k < 256; ++k)
            ASSERT_EQ (arrays[(size_t) b][(size_t) k], c.v[b][k]) << b << " " << k;
}

TEST (ShaperPresets, TableRows)
{
    // shaperPresets returns the same table object on each call, as the address check shows.
    const auto& rows = ql::shaperPresets();
    ASSERT_EQ (rows.size(), 22u);
    EXPECT_EQ (&rows, &ql::shaperPresets());

    const char* names[22] = {
        "Classic Pump", "Soft Pump", "Hard Duck", "Kick Duck Short", "Long Pump 1/2", "Pump 1/8",
        "Triplet Pump", "Swing Pump", "Half-Time Pump", "Korva SC (Low + Mid)", "Low Only Duck",
        "Bass Duck, Mids Breathe", "Low to High (2 bars)", "Highs Pump Only", "Offbeat Gate",
        "Trance Gate 1", "Trance Gate 2", "Stutter Gate 1/32", "Afro Gate 3-3-2", "Tremolo 1/8",
        "Tremolo 1/16", "Slow Swell 1 Bar",
    };
    // Expected scLen and depth[0] per row, in table order.
    const int scLen[22] = { 2, 2, 2, 2, 3, 1, 6, 3, 3, 2, 2, 2, 5, 2, 2, 4, 4, 2, 3, 1, 0, 4 };
    const float lowDepth[22] = { 1, 0.7f, 1, 1, 1, 0.8f, 0.8f, 0.9f, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 0.6f, 0.5f, 0.7f };

    for (int i = 0; i < 22; ++i)
    {
        const auto& r = rows[(size_t) i];
        // Rows 0 to 8 are Sidechain, 9 to 13 Multiband, 14 to 18 Gate and 19 to 21 Tremolo, and
        // only the Multiband rows set multi.
        const char* category = i < 9 ? "Sidechain" : i < 14 ? "Multiband" : i < 19 ? "Gate" : "Tremolo";
        EXPECT_STREQ (r.category, category) << i;
        EXPECT_STREQ (r.name, names[i]) << i;
        EXPECT_EQ (r.scLen, scLen[i]) << i;
        EXPECT_EQ (r.multi, i >= 9 && i <= 13) << i;
        EXPECT_EQ (r.depth[0], lowDepth[i]) << i;
        // Outside the Multiband rows, the band edges are 150 and 2500 and bands 1 and 2 keep depth
        // 1.
        if (i < 9 || i > 13)
        {
            EXPECT_EQ (r.bandLow, 150.0f) << i;
            EXPECT_EQ (r.bandHigh, 2500.0f) << i;
            EXPECT_EQ (r.depth[1], 1.0f) << i;
            EXPECT_EQ (r.depth[2], 1.0f) << i;
        }
    }

    // Band edges and the depths of bands 1 and 2 for rows 9 to 13, in order.
    struct Multi { float low, high, d1, d2; };
    const Multi multi[5] = { { 110, 2500, 1, 0 }, { 150, 2500, 0, 0 }, { 140, 3000, 0.5f, 0.2f },
                             { 160, 2500, 1, 0 }, { 200, 3500, 0.3f, 1 } };
    for (int i = 0; i < 5; ++i)
    {
        const auto& r = rows[(size_t) (9 + i)];
        EXPECT_EQ (r.bandLow, multi[i].low) << i;
        EXPECT_EQ (r.bandHigh, multi[i].high) << i;
        EXPECT_EQ (r.depth[1], multi[i].d1) << i;
        EXPECT_EQ (r.depth[2], multi[i].d2) << i;
    }
}
