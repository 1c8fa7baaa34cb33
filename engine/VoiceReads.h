#pragma once

// The voice renderer's reading side (used by VoiceRender.cpp and VoiceRuns.h only): the grain
// window and the one-sample read of each playback mode (the bounds grains read within and a
// voice's constants are in VoicePlan.h).

#include "engine/Engine.h"
#include "engine/dsp/FrameReads.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ql::voicerender
{

/** The grain window sin²(πx) for x in [0, 1], as cos²(πu) with u = x - 1/2 and the cosine's
    series up to its t¹² term: on |πu| <= π/2 that is within 1e-8 of the cosine, so float rounding
    (about 1e-7) is all that is left, far below anything audible in a window shape. A polynomial
    rather than a table because four lanes of it need no gather. The one-lane and four-lane forms
    do the same operations in the same order, so they agree to the bit. */
namespace window
{
    // The series' coefficients in u² (π^2k / (2k)! with alternating signs).
    constexpr double pi2 = 9.869604401089358;
    constexpr float k1 = (float) (-pi2 / 2.0), k2 = (float) (pi2 * pi2 / 24.0), k3 = (float) (-pi2 * pi2 * pi2 / 720.0),
                    k4 = (float) (pi2 * pi2 * pi2 * pi2 / 40320.0), k5 = (float) (-pi2 * pi2 * pi2 * pi2 * pi2 / 3628800.0),
                    k6 = (float) (pi2 * pi2 * pi2 * pi2 * pi2 * pi2 / 479001600.0);
} // namespace window

/** The window at offset u = x - 1/2 from its middle. The series is summed in pairs of terms
    (u², u⁴, u⁸ apart) rather than one term after another, which shortens its chain of dependent
    operations to about half. */
QL_LOOP_INLINE float grainWindowAround (float u) noexcept
{
    using namespace window;
    const float z = u * u, z2 = z * z, z4 = z2 * z2;
    const float r0 = (1.0f + z * k1) + z2 * (k2 + z * k3);
    const float r1 = (k4 + z * k5) + z2 * k6;
    const float c = r0 + z4 * r1;
    return c * c;
}

QL_LOOP_INLINE float grainWindow (double x) noexcept
{
    return grainWindowAround ((float) (x - 0.5));
}

#if QL_FRAME_READS_SSE2
/** grainWindowAround of four offsets. */
QL_LOOP_INLINE __m128 grainWindowAround4 (__m128 u) noexcept
{
    using namespace window;
    const auto k = [] (float x) { return _mm_set1_ps (x); };
    const __m128 z = _mm_mul_ps (u, u), z2 = _mm_mul_ps (z, z), z4 = _mm_mul_ps (z2, z2);
    const __m128 r0 = _mm_add_ps (_mm_add_ps (k (1.0f), _mm_mul_ps (z, k (k1))),
                                  _mm_mul_ps (z2, _mm_add_ps (k (k2), _mm_mul_ps (z, k (k3)))));
    const __m128 r1 = _mm_add_ps (_mm_add_ps (k (k4), _mm_mul_ps (z, k (k5))), _mm_mul_ps (z2, k (k6)));
    const __m128 c = _mm_add_ps (r0, _mm_mul_ps (z4, r1));
    return _mm_mul_ps (c, c);
}

/** The window at four positions x held in two pairs, x - 1/2 taken in double as the one-lane
    form takes it. */
QL_LOOP_INLINE __m128 grainWindow4 (__m128d x01, __m128d x23) noexcept
{
    const __m128d half = _mm_set1_pd (0.5);
    return grainWindowAround4 (_mm_movelh_ps (_mm_cvtpd_ps (_mm_sub_pd (x01, half)),
                                              _mm_cvtpd_ps (_mm_sub_pd (x23, half))));
}

/** The window at whole ages 0 to count - 1 (count a multiple of 4), at offset age × per - 1/2
    from its middle, each as grainWindowAround4 computes it for that age. */
inline void fillGrainWindowByAge (float* table, int count, float per) noexcept
{
    const __m128 step = _mm_set1_ps (per), half = _mm_set1_ps (0.5f), four = _mm_set1_ps (4.0f);
    __m128 ages = _mm_set_ps (3.0f, 2.0f, 1.0f, 0.0f);
    for (int a = 0; a < count; a += 4, ages = _mm_add_ps (ages, four))
        _mm_storeu_ps (table + a, grainWindowAround4 (_mm_sub_ps (_mm_mul_ps (ages, step), half)));
}
#endif

/** ceil(x) of a finite x without the library call. */
inline double ceilOf (double x) noexcept
{
    if (! (std::abs (x) < 4.0e15))
        return x; // already a whole number
    const auto whole = (double) (std::int64_t) x; // truncated towards zero
    return whole < x ? whole + 1.0 : whole;
}

/** Index of the lowest set bit of a non-zero word. */
inline int lowestBit (unsigned bits) noexcept
{
    return __builtin_ctz (bits);
}

/** Starts a Formant grain in the first free slot, if any, at play position pos. */
inline void startFormantGrain (Engine::Voice& v, const VoicePlan& c, double pos) noexcept
{
    constexpr unsigned allGrains = (1u << Engine::maxFormantGrains) - 1u;
    const unsigned on = v.pulseOn;
    if (on == allGrains)
        return;

    const int g = lowestBit (~on & (on + 1u));
    v.pulseOn = (std::uint16_t) (on | (1u << g));
    v.pulseAge[(size_t) g] = 0.0;
    // Anchors sit on the period grid of the window (one period behind the grid point at or
    // before the play position): consecutive grains then repeat the same cycle, so their spacing
    // sets the pitch. Anchors that follow the play position continuously would line every grain
    // up with the source and leave the pitch unchanged.
    const double travelled = v.dir > 0.0 ? pos - v.windowStart : v.windowEnd - 1.0 - pos;
    const double anchor = std::floor (travelled / c.period) * c.period - c.period;
    v.pulseAnchor[(size_t) g] = v.dir > 0.0 ? v.windowStart + anchor : v.windowEnd - 1.0 - anchor;
}

/** Reads the voice's stereo frame at position pos by its mode and advances the Warp and Formant
    grain state by one sample. d is the distance from the window's reading start; the loop
    crossfade is looked at only `withEdges` (clean runs never reach it). */
template <int mode, bool withEdges>
inline void readFrame (Engine::Voice& v, const VoicePlan& c, double pos, double d, float& l, float& r) noexcept
{
    const bool mono = c.mono();

    if constexpr (mode == 0)
    {
        l = readAt (c.srcL, pos);
        r = mono ? l : readAt (c.srcR, pos);

        if constexpr (withEdges)
        {
            if (c.loops && d > c.span - c.fadeX)
            {
                // Equal-power crossfade into the samples after the window's reading start.
                const double e = d - (c.span - c.fadeX);
                const double p2 = v.dir > 0.0 ? v.windowStart + e : v.windowEnd - 1.0 - e;
                float l2 = 0.0f, r2 = 0.0f;
                if (c.window.contains (p2))
                {
                    l2 = readAt (c.srcL, p2);
                    r2 = readAt (c.srcR, p2);
                }
                const double theta = (e / c.fadeX) * juce::MathConstants<double>::halfPi;
                const auto cs = (float) std::cos (theta);
                const auto sn = (float) std::sin (theta);
                l = l * cs + l2 * sn;
                r = r * cs + r2 * sn;
            }
        }
    }
    else if constexpr (mode == 1)
    {
        // Two overlapping grains carry the pitch while the position moves at the source rate.
        l = r = 0.0f;
        const auto grain = [&] (double phase, double anchor)
        {
            const double p = anchor + phase * c.warpReach;
            if (c.window.contains (p))
            {
                const float w = grainWindow (phase);
                const float gl = readAt (c.srcL, p);
                l += w * gl;
                r += w * (mono ? gl : readAt (c.srcR, p));
            }
        };

        grain (v.grainPhaseA, v.grainAnchorA);
        grain (v.grainPhaseB, v.grainAnchorB);

        v.grainPhaseA += c.warpPhaseStep;
        if (v.grainPhaseA >= 1.0)
        {
            v.grainPhaseA -= 1.0;
            v.grainAnchorA = pos;
        }

        v.grainPhaseB += c.warpPhaseStep;
        if (v.grainPhaseB >= 1.0)
        {
            v.grainPhaseB -= 1.0;
            v.grainAnchorB = pos;
        }
    }
    else
    {
        // Pitch-synchronous grains one source period apart keep the formants in place.
        v.pulseCountdown -= 1.0;
        if (v.pulseCountdown <= 0.0)
        {
            v.pulseCountdown += c.grainSpacing;
            startFormantGrain (v, c, pos);
        }

        l = r = 0.0f;
        const bool forward = v.dir > 0.0;
        for (unsigned on = v.pulseOn; on != 0; on &= on - 1u)
        {
            const auto g = (size_t) lowestBit (on);
            const double travel = v.pulseAge[g] * v.baseRate; // source samples the grain has read
            const double x = travel / c.twoPeriod;

            if (x >= 1.0)
            {
                v.pulseOn = (std::uint16_t) (v.pulseOn & ~(1u << g));
                continue;
            }

            const double p = v.pulseAnchor[g] + (forward ? travel : -travel);
            if (c.window.contains (p))
            {
                const float w = grainWindow (x);
                const float gl = readAt (c.srcL, p);
                l += w * gl;
                r += w * (mono ? gl : readAt (c.srcR, p));
            }

            v.pulseAge[g] += 1.0;
        }

        l *= c.grainGain;
        r *= c.grainGain;
    }
}

} // namespace ql::voicerender
