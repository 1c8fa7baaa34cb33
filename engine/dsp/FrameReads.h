#pragma once

// Linear interpolation of sample frames and table values, one position at a time and four at a
// time. The four-wide form computes exactly what the one-wide form computes for each position
// (the same operations in the same precision, lane by lane), so the two can be mixed freely.

#include <cstdint>

#if defined(__SSE2__) && defined(__x86_64__)
 #include <emmintrin.h>
 #define QL_FRAME_READS_SSE2 1
#else
 #define QL_FRAME_READS_SSE2 0
#endif

// The per-sample helpers must inline into their loops: a call there costs more than their work,
// and the compiler's size limits would leave some of them out of line in the bigger loops.
#if defined(__GNUC__) || defined(__clang__)
 #define QL_LOOP_INLINE inline __attribute__ ((always_inline))
#elif defined(_MSC_VER)
 #define QL_LOOP_INLINE __forceinline
#else
 #define QL_LOOP_INLINE inline
#endif

namespace ql
{

/** Linear interpolation of one channel at position p: the caller guarantees
    0 <= floor(p) and floor(p) + 1 < the channel's length. */
QL_LOOP_INLINE float readAt (const float* data, double p) noexcept
{
    const auto i = (int) p;
    const auto f = (float) (p - i);
    return data[i] + (data[i + 1] - data[i]) * f;
}

#if QL_FRAME_READS_SSE2
namespace simd
{
    /** Four read positions split as readAt splits them: integer parts and fractions. */
    struct Taps4
    {
        std::int64_t index[4];
        __m128 frac;
    };

    /** Splits four positions held in two pairs (p0, p1) and (p2, p3). */
    QL_LOOP_INLINE Taps4 split (__m128d p01, __m128d p23) noexcept
    {
        const __m128i i01 = _mm_cvttpd_epi32 (p01);
        const __m128i i23 = _mm_cvttpd_epi32 (p23);
        Taps4 t;
        t.frac = _mm_movelh_ps (_mm_cvtpd_ps (_mm_sub_pd (p01, _mm_cvtepi32_pd (i01))),
                                _mm_cvtpd_ps (_mm_sub_pd (p23, _mm_cvtepi32_pd (i23))));
        // The same integers moved out of the vector lanes (a cheaper way than truncating again).
        t.index[0] = _mm_cvtsi128_si32 (i01);
        t.index[1] = _mm_cvtsi128_si32 (_mm_shuffle_epi32 (i01, _MM_SHUFFLE (1, 1, 1, 1)));
        t.index[2] = _mm_cvtsi128_si32 (i23);
        t.index[3] = _mm_cvtsi128_si32 (_mm_shuffle_epi32 (i23, _MM_SHUFFLE (1, 1, 1, 1)));
        return t;
    }

    /** data[i] and data[i + 1] in the low half of a register. */
    QL_LOOP_INLINE __m128 tapPair (const float* data, std::int64_t i) noexcept
    {
        return _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (data + i)));
    }

    /** readAt of one channel at the four split positions. */
    QL_LOOP_INLINE __m128 interpolate (const float* data, const Taps4& t) noexcept
    {
        const __m128 t01 = _mm_movelh_ps (tapPair (data, t.index[0]), tapPair (data, t.index[1])); // a0 b0 a1 b1
        const __m128 t23 = _mm_movelh_ps (tapPair (data, t.index[2]), tapPair (data, t.index[3])); // a2 b2 a3 b3
        const __m128 a = _mm_shuffle_ps (t01, t23, _MM_SHUFFLE (2, 0, 2, 0));
        const __m128 b = _mm_shuffle_ps (t01, t23, _MM_SHUFFLE (3, 1, 3, 1));
        return _mm_add_ps (a, _mm_mul_ps (_mm_sub_ps (b, a), t.frac));
    }

    /** Two double comparison masks (p0, p1) and (p2, p3) as one four-lane float mask. */
    QL_LOOP_INLINE __m128 mask4 (__m128d m01, __m128d m23) noexcept
    {
        return _mm_shuffle_ps (_mm_castpd_ps (m01), _mm_castpd_ps (m23), _MM_SHUFFLE (2, 0, 2, 0));
    }
} // namespace simd
#endif

} // namespace ql
