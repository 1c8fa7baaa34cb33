#pragma once

#include <vector>

namespace ql
{

/** Reads a circular delay line `delaySamples` behind its write index, linearly interpolated.
    The delay may be fractional; it must lie below the line's length. */
inline float readDelayed (const std::vector<float>& line, int writeIndex, double delaySamples) noexcept
{
    const int length = (int) line.size();
    double q = writeIndex - delaySamples;
    while (q < 0.0)
        q += length;
    const int i0 = (int) q;
    const int i1 = i0 + 1 >= length ? 0 : i0 + 1;
    const float frac = (float) (q - i0);
    return line[(size_t) i0] + (line[(size_t) i1] - line[(size_t) i0]) * frac;
}

} // namespace ql
