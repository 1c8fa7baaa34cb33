#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
 #include <emmintrin.h>
 #define QL_SILENCE_SSE2 1
#else
 #define QL_SILENCE_SSE2 0
#endif

namespace ql
{

/** True when every sample is zero (of either sign); null counts as silent. A stage whose state
    is all zero may then put out what its processing would (zeros, in their known sign) and move
    on only what advances regardless, instead of running its filters and lines over the zeros. */
inline bool isSilent (const float* x, int n) noexcept
{
    if (x == nullptr)
        return true;
    int i = 0;
    bool loud = false;
#if QL_SILENCE_SSE2
    // Four at a time, with the same comparison (a vector compare reads the rounding and
    // denormal modes as the scalar one does).
    const __m128 zero = _mm_setzero_ps();
    __m128 any = zero;
    for (; i + 4 <= n; i += 4)
        any = _mm_or_ps (any, _mm_cmpneq_ps (_mm_loadu_ps (x + i), zero));
    loud = _mm_movemask_ps (any) != 0;
#endif
    for (; i < n; ++i)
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
    int i = 0;
#if QL_SILENCE_SSE2
    __m128i any = _mm_setzero_si128();
    for (; i + 4 <= n; i += 4)
        any = _mm_or_si128 (any, _mm_loadu_si128 (reinterpret_cast<const __m128i*> (x + i)));
    bits = _mm_movemask_epi8 (_mm_cmpeq_epi32 (any, _mm_setzero_si128())) == 0xffff ? 0u : 1u;
#endif
    for (; i < n; ++i)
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
