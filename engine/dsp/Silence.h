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

/** A ring's count of +0 writes on both sides after `written` more samples were written ending
    just before `writeIndex`: only the samples just written are looked at, not the whole ring. The
    count stops at the ring's length, when the ring holds only +0. */
inline int silentWritesAfter (int silentWrites, const float* left, const float* right, int writeIndex, int written,
                              int length) noexcept
{
    const int looked = written < length ? written : length;
    for (int k = 1; k <= looked; ++k)
    {
        const auto at = (writeIndex - k + length) % length;
        if (! (isPositiveZero (left + at, 1) && isPositiveZero (right + at, 1)))
            return 0;
    }
    const std::int64_t total = (std::int64_t) silentWrites + written;
    return (int) (total < length ? total : length);
}

} // namespace ql
