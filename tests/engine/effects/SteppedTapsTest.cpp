// Fixed-point stepped reads (the grain voices' fast path) against the one-position read at the
// double positions they stand for: forward and reverse steps, fractions next to whole frames,
// positions far into a long sample, and a second read at a fixed offset from the first.

#include "engine/dsp/FrameReads.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#if QL_FRAME_READS_SSE2
TEST (SteppedTaps, ReadWhatTheDoublePositionsRead)
{
    // Noise, so that a wrong frame or fraction shows in every read.
    std::vector<float> data (1 << 21);
    std::uint32_t state = 7u;
    for (auto& x : data)
    {
        state = state * 1664525u + 1013904223u;
        x = (float) (state >> 8) / (float) (1u << 24) - 0.5f;
    }

    struct Case
    {
        double start, step, offset;
    };
    const Case cases[] = {
        { 0.0, 1.0, 0.0 },              // whole frames
        { 1000.25, 0.70710678, 17.5 },  // a pitch down
        { 5000.999999, -1.3, -0.000002 }, // reverse, starting next to a whole frame
        { 77.0000001, 2.9999999, 1.0 }, // positions a hair past whole frames
        { 2000000.5, -0.25, -123.75 },  // far into a long sample
        { 300.5, 1.0e-7, 0.5 },         // a step below the fixed point's resolution of a frame
    };

    for (const auto& k : cases)
    {
        ql::simd::SteppedTaps taps;
        const auto step = ql::simd::SteppedTaps::fixedStep (k.step);
        taps.start (k.start, step);
        const __m128i four = _mm_set1_epi64x (4 * step);
        const __m128i by = _mm_set1_epi64x (ql::simd::SteppedTaps::fixed (k.start + k.offset)
                                            - ql::simd::SteppedTaps::fixed (k.start));
        for (int group = 0; group < 16; ++group)
        {
            alignas (16) float moved[4], read[4];
            _mm_store_ps (moved, ql::simd::interpolate (data.data(), taps.offset (by)));
            _mm_store_ps (read, ql::simd::interpolate (data.data(), taps.next (four)));
            for (int lane = 0; lane < 4; ++lane)
            {
                const double p = k.start + (double) (4 * group + lane) * k.step;
                EXPECT_NEAR (read[lane], ql::readAt (data.data(), p), 2.0e-7) << k.start << " step " << k.step << " at " << p;
                EXPECT_NEAR (moved[lane], ql::readAt (data.data(), p + k.offset), 2.0e-7)
                    << k.start << " offset " << k.offset << " at " << p;
            }
        }
    }
}
#endif
