#pragma once

// Linear interpolation of sample frames and table values, one position at a time and four at a
// time. The four-wide form computes exactly what the one-wide form computes for each position
// (the same operations in the same precision, lane by lane), so the two can be mixed freely.
// simd::SteppedTaps, positions stepped in fixed point, is the one exception: close, not exact.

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
        alignas (16) std::int32_t index[4];
        __m128 frac;
    };

    /** Two whole numbers held in the low 64 bits of a vector, as array indices: one move out of
        the vector for both (cheaper than a shuffle and a move for each). */
    QL_LOOP_INLINE void indexPair (__m128i pair, std::int32_t& first, std::int32_t& second) noexcept
    {
        const auto both = _mm_cvtsi128_si64 (pair);
        first = (std::int32_t) both;
        second = (std::int32_t) (both >> 32);
    }

    /** Sets the four integer parts from one vector, moved out of it (indexPair), or `viaMemory`
        stored: each read then loads its index as part of its address, which pays where a loop
        has more values than registers (the empty asm keeps the compiler from turning the store
        back into moves). */
    template <bool viaMemory>
    QL_LOOP_INLINE void setIndices (Taps4& t, __m128i whole) noexcept
    {
        if constexpr (viaMemory)
        {
            // Stored apart from t, which then stays in registers (the fraction is not stored too).
            alignas (16) std::int32_t stored[4];
            _mm_store_si128 (reinterpret_cast<__m128i*> (stored), whole);
#if defined(__GNUC__) || defined(__clang__)
            asm ("" : "+m" (stored));
#endif
            for (int k = 0; k < 4; ++k)
                t.index[k] = stored[k];
        }
        else
        {
            indexPair (whole, t.index[0], t.index[1]);
            indexPair (_mm_unpackhi_epi64 (whole, whole), t.index[2], t.index[3]);
        }
    }

    /** Splits four positions held in two pairs (p0, p1) and (p2, p3). */
    QL_LOOP_INLINE Taps4 split (__m128d p01, __m128d p23) noexcept
    {
        const __m128i i01 = _mm_cvttpd_epi32 (p01);
        const __m128i i23 = _mm_cvttpd_epi32 (p23);
        Taps4 t;
        t.frac = _mm_movelh_ps (_mm_cvtpd_ps (_mm_sub_pd (p01, _mm_cvtepi32_pd (i01))),
                                _mm_cvtpd_ps (_mm_sub_pd (p23, _mm_cvtepi32_pd (i23))));
        // The same integers moved out of the vector lanes (a cheaper way than truncating again).
        indexPair (i01, t.index[0], t.index[1]);
        indexPair (i23, t.index[2], t.index[3]);
        return t;
    }

    /** data[i] and data[i + 1] in the low half of a register. */
    QL_LOOP_INLINE __m128 tapPair (const float* data, std::int32_t i) noexcept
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

    /** Read positions that advance by a fixed step, four samples at a time, held in 32.32 fixed
        point. Splitting them into whole frames and fractions then takes two shuffles instead of
        the conversions split() needs, which matters where several grains read at once. The
        positions drift from the double sums by about 2^-32 of a frame per sample and the fractions
        keep 24 bits, so reads agree with readAt to about 1e-8 of the signal: for paths that are
        not held to the bit. Positions must lie in [0, 2^31). */
    struct SteppedTaps
    {
        __m128i p01 {}, p23 {};

        /** A step in the fixed point of the positions. */
        static std::int64_t fixedStep (double step) noexcept { return (std::int64_t) (step * 4294967296.0); }

        /** Positions p, p + step, p + 2 step, ... (step from fixedStep). */
        QL_LOOP_INLINE void start (double p, std::int64_t step) noexcept
        {
            const auto b = fixed (p);
            p01 = _mm_set_epi64x (b + step, b);
            p23 = _mm_set_epi64x (b + 3 * step, b + 2 * step);
        }

        /** Splits four fixed-point positions held in two pairs (see setIndices for viaMemory). */
        template <bool viaMemory = false>
        static QL_LOOP_INLINE Taps4 split (__m128i p01, __m128i p23) noexcept
        {
            const __m128 a = _mm_castsi128_ps (p01), b = _mm_castsi128_ps (p23);
            const __m128i whole = _mm_castps_si128 (_mm_shuffle_ps (a, b, _MM_SHUFFLE (3, 1, 3, 1)));
            // The fraction's top 31 bits, as a non-negative integer the conversion can take.
            const __m128i fraction = _mm_srli_epi32 (_mm_castps_si128 (_mm_shuffle_ps (a, b, _MM_SHUFFLE (2, 0, 2, 0))), 1);
            Taps4 t;
            t.frac = _mm_mul_ps (_mm_cvtepi32_ps (fraction), _mm_set1_ps (1.0f / 2147483648.0f));
            setIndices<viaMemory> (t, whole);
            return t;
        }

        /** The next four positions, split; then steps by step4 (four steps, in each lane). */
        template <bool viaMemory = false>
        QL_LOOP_INLINE Taps4 next (__m128i step4) noexcept
        {
            const Taps4 t = split<viaMemory> (p01, p23);
            p01 = _mm_add_epi64 (p01, step4);
            p23 = _mm_add_epi64 (p23, step4);
            return t;
        }

        /** The next four positions moved by a fixed-point offset, split, without stepping. */
        template <bool viaMemory = false>
        QL_LOOP_INLINE Taps4 offset (__m128i by) const noexcept
        {
            return split<viaMemory> (_mm_add_epi64 (p01, by), _mm_add_epi64 (p23, by));
        }

        /** A position in the fixed point of the taps. */
        static std::int64_t fixed (double p) noexcept { return (std::int64_t) (p * 4294967296.0); }
    };

    /** Two double comparison masks (p0, p1) and (p2, p3) as one four-lane float mask. */
    QL_LOOP_INLINE __m128 mask4 (__m128d m01, __m128d m23) noexcept
    {
        return _mm_shuffle_ps (_mm_castpd_ps (m01), _mm_castpd_ps (m23), _MM_SHUFFLE (2, 0, 2, 0));
    }
} // namespace simd
#endif

} // namespace ql
