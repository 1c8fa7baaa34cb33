#pragma once

namespace ql
{

/** Reads a circular delay line of `length` floats `delaySamples` behind its write index,
    linearly interpolated. The delay may be fractional; it must lie in [0, length). */
inline float readDelayed (const float* line, int length, int writeIndex, double delaySamples) noexcept
{
    double q = writeIndex - delaySamples;
    while (q < 0.0)
        q += length;
    int i0 = (int) q;
    if (i0 >= length)
    {
        // A position a hair below zero rounds up to the length itself when wrapped: that is
        // the line's first sample.
        i0 -= length;
        q -= length;
    }
    const int i1 = i0 + 1 >= length ? 0 : i0 + 1;
    const float frac = (float) (q - i0);
    return line[i0] + (line[i1] - line[i0]) * frac;
}

} // namespace ql
