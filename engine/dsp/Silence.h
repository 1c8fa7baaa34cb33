#pragma once

#include <cstdint>
#include <cstring>

namespace ql
{

/** True when every sample is zero (of either sign); null counts as silent. A stage whose state
    is all zero may then put out what its processing would (zeros, in their known sign) and move
    on only what advances regardless, instead of running its filters and lines over the zeros. */
inline bool isSilent (const float* x, int n) noexcept
{
    if (x == nullptr)
        return true;
    bool loud = false;
    for (int i = 0; i < n; ++i)
        loud |= x[i] != 0.0f;
    return ! loud;
}

/** True when every sample is +0, bit for bit (null counts as such). Stages whose arithmetic keeps
    +0 at +0 can then tell their output without working it out. */
inline bool isPositiveZero (const float* x, int n) noexcept
{
    if (x == nullptr)
        return true;
    std::uint32_t bits = 0;
    for (int i = 0; i < n; ++i)
    {
        std::uint32_t w;
        std::memcpy (&w, x + i, sizeof (w));
        bits |= w;
    }
    return bits == 0;
}

} // namespace ql
