#pragma once

// Clean runs of the voice renderer (used by VoiceRender.cpp only): stretches of a voice's chunk
// that reach no loop wrap, window end or sample end (see runLength in VoiceRender.cpp). Within a
// run the gain moves only by the release, the decay and the shape factor (fades, attack, tail),
// each computed as the one-sample path computes it. A run reads four samples at a time: the
// serial parts (levels, position, grain phases and grain starts) step sample by sample, the reads
// and the gains run as vectors. Positions, grain phases and the timing of grain starts and ends
// follow the one-sample path to the bit; Repitch runs give its output bit for bit, while Warp and
// Formant runs take shortcuts in the grain windows, the grains' read positions (fixed point
// where a grain stays inside the window) and the order of the grain sums that keep each output
// sample within about 1e-6 of it.

#include "engine/VoiceReads.h"

#include <limits>
#include <type_traits>

namespace ql::voicerender
{

// A loop kept out of its caller, so that the caller's values do not crowd its registers.
#if defined(__GNUC__) || defined(__clang__)
 #define QL_RUN_OUTLINE __attribute__ ((noinline))
#elif defined(_MSC_VER)
 #define QL_RUN_OUTLINE __declspec (noinline)
#else
 #define QL_RUN_OUTLINE inline
#endif

/** Scratch arrays of one clean run (at most one control chunk). */
struct RunBuffers
{
    alignas (16) float gain[controlChunkSize];
    alignas (16) double position[controlChunkSize]; // Formant, for gains that read it: the play position
    alignas (16) float l[controlChunkSize];         // Formant: the grain sums
    alignas (16) float r[controlChunkSize];
};

/** std::min (x, 1.0) and std::min (a, b) as plain selections, which the compiler turns into vector
    minimum instructions (for the numbers a run meets they give the same values). */
inline double atMostOne (double x) noexcept { return x < 1.0 ? x : 1.0; }
inline float lesser (float a, float b) noexcept { return b < a ? b : a; }

/** The shape factor over one run (start fade, end fade, attack and tail), sample by sample as the
    one-sample path computes it: the same divisions in the same precision and order, from the
    sample's age and play position. A part that cannot move within the run (its fade is over, or
    its end lies further away than the run reaches) is left out: it would multiply by exactly 1. */
struct ShapeFactor
{
    /** Which parts of the factor can move within a run. */
    struct Parts
    {
        bool startFading = false, endFading = false, attacking = false, tailFading = false;

        bool any() const noexcept { return startFading || endFading || attacking || tailFading; }
    };

    /** The parts that can move within the voice's next n samples: worked out on their own, since
        most runs move none and need no factor made. */
    static Parts moving (const Engine::Voice& v, const VoicePlan& c, int n) noexcept
    {
        Parts m;
        m.startFading = startFadesAt (v, c);
        m.attacking = attacksAt (v);
        if (! c.loops)
        {
            const double least = leastRemaining (v, c, n);
            m.endFading = endFadesAt (v, c, least);
            m.tailFading = tailFadesAt (v, c, least);
        }
        return m;
    }

    /** Whether no part moves within the next n samples (moving (v, c, n).any() is false), tested
        one part after another. */
    static bool still (const Engine::Voice& v, const VoicePlan& c, int n) noexcept
    {
        if (startFadesAt (v, c) || attacksAt (v))
            return false;
        if (c.loops)
            return true;
        const double least = leastRemaining (v, c, n);
        return ! endFadesAt (v, c, least) && ! tailFadesAt (v, c, least);
    }

    static bool startFadesAt (const Engine::Voice& v, const VoicePlan& c) noexcept { return v.fadeIn && v.age < c.startFade; }
    static bool attacksAt (const Engine::Voice& v) noexcept { return v.attackSamples > 1.0 && v.age < v.attackSamples; }

    /** The least the remaining distance gets within the next n samples, less a margin for the
        rounding of the running position. */
    static double leastRemaining (const Engine::Voice& v, const VoicePlan& c, int n) noexcept
    {
        const double remaining = v.dir > 0.0 ? (v.windowEnd - 1.0) - v.pos : v.pos - v.windowStart;
        return remaining - (double) n * c.stepMagnitude - 2.0;
    }

    static bool endFadesAt (const Engine::Voice& v, const VoicePlan& c, double least) noexcept
    {
        return v.fadeOut && ! (least >= c.endFade);
    }

    static bool tailFadesAt (const Engine::Voice& v, const VoicePlan& c, double least) noexcept
    {
        return v.tailSamples > 0.0 && ! (least >= v.tailSamples * c.stepMagnitude);
    }

    ShapeFactor (const Engine::Voice& v, const VoicePlan& c, const Parts& parts) noexcept
        : age0 (v.age), forward (v.dir > 0.0), end (v.windowEnd - 1.0), start (v.windowStart),
          startFade (c.startFade), endFade (c.endFade), attack (v.attackSamples), step (c.stepMagnitude),
          tail (v.tailSamples), startFading (parts.startFading), endFading (parts.endFading),
          attacking (parts.attacking), tailFading (parts.tailFading)
    {
    }

    double remainingAt (double pos) const noexcept { return forward ? end - pos : pos - start; }

    /** Sample j of the run, at play position pos. */
    QL_LOOP_INLINE float at (int j, double pos) const noexcept
    {
        const double age = age0 + (double) j, remaining = remainingAt (pos);
        float f = 1.0f;
        if (startFading)
            f = (float) atMostOne (age / startFade);
        if (endFading)
            f = lesser (lesser (f, (float) (remaining / endFade)), 1.0f);
        if (attacking)
            f *= (float) atMostOne (age / attack);
        if (tailFading)
            f *= (float) atMostOne ((remaining / step) / tail);
        return f;
    }

#if QL_FRAME_READS_SSE2
    /** Samples j to j + 3, at play positions p01 and p23: at() lane by lane, the divisions two to a
        vector. */
    QL_LOOP_INLINE __m128 four (int j, __m128d p01, __m128d p23) const noexcept
    {
        const __m128d one = _mm_set1_pd (1.0), first = _mm_set1_pd (age0);
        const __m128d age01 = _mm_add_pd (first, _mm_set_pd ((double) (j + 1), (double) j));
        const __m128d age23 = _mm_add_pd (first, _mm_set_pd ((double) (j + 3), (double) (j + 2)));
        const __m128d rem01 = forward ? _mm_sub_pd (_mm_set1_pd (end), p01) : _mm_sub_pd (p01, _mm_set1_pd (start));
        const __m128d rem23 = forward ? _mm_sub_pd (_mm_set1_pd (end), p23) : _mm_sub_pd (p23, _mm_set1_pd (start));
        const auto floats = [] (__m128d x01, __m128d x23) { return _mm_movelh_ps (_mm_cvtpd_ps (x01), _mm_cvtpd_ps (x23)); };
        // _mm_min_pd (x, 1) is atMostOne (x); _mm_min_ps (b, a) is lesser (a, b).
        const auto ratios = [&] (__m128d x01, __m128d x23, double by)
        {
            const __m128d d = _mm_set1_pd (by);
            return floats (_mm_min_pd (_mm_div_pd (x01, d), one), _mm_min_pd (_mm_div_pd (x23, d), one));
        };

        __m128 f = _mm_set1_ps (1.0f);
        if (startFading)
            f = ratios (age01, age23, startFade);
        if (endFading)
        {
            const __m128d d = _mm_set1_pd (endFade);
            const __m128 e = floats (_mm_div_pd (rem01, d), _mm_div_pd (rem23, d));
            f = _mm_min_ps (_mm_set1_ps (1.0f), _mm_min_ps (e, f));
        }
        if (attacking)
            f = _mm_mul_ps (f, ratios (age01, age23, attack));
        if (tailFading)
        {
            const __m128d s = _mm_set1_pd (step);
            f = _mm_mul_ps (f, ratios (_mm_div_pd (rem01, s), _mm_div_pd (rem23, s), tail));
        }
        return f;
    }
#endif

    double age0;
    bool forward;
    double end, start, startFade, endFade, attack, step, tail;
    bool startFading, endFading, attacking, tailFading;
};

/** The release and the decay stepping sample by sample, as the one-sample path steps them. */
struct SteppedLevels
{
    float amp, release, decay, releaseStep, decayFactor;
    double age, gate, attack;
    // For runs of n samples that cross neither the gate nor the end of the attack, whether every
    // sample steps the release, and every sample the decay; such runs step without tests.
    bool plain, releasing, decaying;

    SteppedLevels (const Engine::Voice& v, const VoicePlan& c, int n) noexcept
        : amp (v.amp), release (v.releaseLevel), decay (v.decayLevel), releaseStep (c.releaseStep),
          decayFactor (v.decayFactor), age (v.age), gate (v.gateSamples), attack (v.attackSamples)
    {
        const double last = age + (double) (n - 1);
        releasing = age >= gate;
        decaying = decayFactor < 1.0f && age >= attack;
        plain = releasing == (last >= gate) && decaying == (decayFactor < 1.0f && last >= attack);
    }

    /** Advances one sample; amp × release level into `level`, the decay level into `decayed`. */
    QL_LOOP_INLINE void next (float& level, float& decayed) noexcept
    {
        if (age >= gate)
            release -= releaseStep;
        if (decayFactor < 1.0f && age >= attack)
            decay *= decayFactor;
        age += 1.0;
        level = amp * release;
        decayed = decay;
    }

#if QL_FRAME_READS_SSE2
    /** Advances four samples, as four calls of next() would. */
    QL_LOOP_INLINE void nextFour (__m128& level, __m128& decayed) noexcept
    {
        if (! plain)
        {
            float l0, l1, l2, l3, d0, d1, d2, d3;
            next (l0, d0);
            next (l1, d1);
            next (l2, d2);
            next (l3, d3);
            level = _mm_set_ps (l3, l2, l1, l0);
            decayed = _mm_set_ps (d3, d2, d1, d0);
            return;
        }

        age += 4.0;
        if (releasing)
        {
            const float r0 = release - releaseStep, r1 = r0 - releaseStep, r2 = r1 - releaseStep;
            release = r2 - releaseStep;
            level = _mm_mul_ps (_mm_set1_ps (amp), _mm_set_ps (release, r2, r1, r0));
        }
        else
        {
            level = _mm_set1_ps (amp * release);
        }
        if (decaying)
        {
            const float d0 = decay * decayFactor, d1 = d0 * decayFactor, d2 = d1 * decayFactor;
            decay = d2 * decayFactor;
            decayed = _mm_set_ps (decay, d2, d1, d0);
        }
        else
        {
            decayed = _mm_set1_ps (decay);
        }
    }
#endif

    void store (Engine::Voice& v) const noexcept
    {
        v.releaseLevel = release;
        v.decayLevel = decay;
        v.age = age;
    }

    /** Whether neither the release nor the decay can end the voice within the next n samples
        (checked with a margin). */
    static bool hold (const Engine::Voice& v, const VoicePlan& c, int n) noexcept
    {
        if (v.age + (double) n > v.gateSamples && ! (v.releaseLevel - (float) (n + 1) * c.releaseStep * 1.001f > 1.0e-6f))
            return false;
        // (1 - n (1 - f)) is below f^n: a lower bound of where the decay gets to.
        if (v.decayFactor < 1.0f && ! (v.decayLevel * (1.0f - (float) (n + 1) * (1.0f - v.decayFactor)) > 1.001e-4f))
            return false;
        return true;
    }
};

// Gains of a run. Each gives sample j's gain by at (j, pos) and four samples' by four (j, p01, p23),
// taking their play positions; usesPosition says whether it reads them (Formant then keeps them).

/** Gains of the next n samples of a run for the rare case in which its release or its decay may
    end the voice, advancing the voice's age and levels and ending it as the one-sample path does.
    Returns how many samples sound: fewer than n when the voice ends. */
inline int runGains (Engine::Voice& v, const VoicePlan& c, const ShapeFactor& shape, int n, RunBuffers& b) noexcept
{
    const float amp = v.amp, decayFactor = v.decayFactor, releaseStep = c.releaseStep;
    const double gate = v.gateSamples, attack = v.attackSamples, step = c.signedStep;
    float release = v.releaseLevel, decay = v.decayLevel;
    double age = v.age, pos = v.pos;
    int done = n;

    for (int j = 0; j < n; ++j, age += 1.0, pos += step)
    {
        if (age >= gate)
        {
            release -= releaseStep;
            if (release <= 0.0f)
            {
                done = j;
                break;
            }
        }
        if (decayFactor < 1.0f && age >= attack)
        {
            decay *= decayFactor;
            if (decay < 1e-4f)
            {
                done = j;
                break;
            }
        }
        b.gain[j] = amp * release * shape.at (j, pos) * decay;
    }

    v.age += (double) done;
    v.releaseLevel = release;
    v.decayLevel = decay;
    if (done < n)
        v.active = false;
    return done;
}

/** The gains of a run as runGains laid them out. */
struct ArrayGains
{
    static constexpr bool usesPosition = false;
    const float* gain;

    QL_LOOP_INLINE float at (int j, double) noexcept { return gain[j]; }
#if QL_FRAME_READS_SSE2
    QL_LOOP_INLINE __m128 four (int j, __m128d, __m128d) noexcept { return _mm_load_ps (gain + j); }
#endif
};

/** The one gain of a run in which nothing moves the gain. */
struct ConstantGains
{
    static constexpr bool usesPosition = false;
    float gain;

    QL_LOOP_INLINE float at (int, double) const noexcept { return gain; }
#if QL_FRAME_READS_SSE2
    QL_LOOP_INLINE __m128 four (int, __m128d, __m128d) const noexcept { return _mm_set1_ps (gain); }
#endif
};

/** The gains of a run whose shape factor stays 1 and which its levels do not end: the release and
    decay step inside the read loop, where their serial arithmetic overlaps the reads. */
struct SteppedGains
{
    static constexpr bool usesPosition = false;
    SteppedLevels levels;

    QL_LOOP_INLINE float at (int, double) noexcept
    {
        float level, decay;
        levels.next (level, decay);
        return level * decay; // the one-sample path's factor 1 changes no bit
    }
#if QL_FRAME_READS_SSE2
    QL_LOOP_INLINE __m128 four (int, __m128d, __m128d) noexcept
    {
        __m128 level, decay;
        levels.nextFour (level, decay);
        return _mm_mul_ps (level, decay);
    }
#endif
};

/** The gains of a run whose shape factor moves (fades, attack, tail) and which its levels do not
    end: the levels step as in SteppedGains, and the shape factor is worked out beside the reads
    from the positions the read loop already holds. */
struct ShapedGains
{
    static constexpr bool usesPosition = true;
    SteppedLevels levels;
    const ShapeFactor& shape;

    QL_LOOP_INLINE float at (int j, double pos) noexcept
    {
        float level, decay;
        levels.next (level, decay);
        return level * shape.at (j, pos) * decay;
    }
#if QL_FRAME_READS_SSE2
    QL_LOOP_INLINE __m128 four (int j, __m128d p01, __m128d p23) noexcept
    {
        __m128 level, decay;
        levels.nextFour (level, decay);
        return _mm_mul_ps (_mm_mul_ps (level, shape.four (j, p01, p23)), decay);
    }
#endif
};

/** The gains as a loop holds them: a constant gain as a copy, which stays in a register (the
    loop's stores into the output could change the caller's, for all the compiler knows); the
    others, which step, as the caller's own. */
template <typename Gains>
using LoopGains = std::conditional_t<std::is_same_v<Gains, ConstantGains>, ConstantGains, Gains&>;

/** Adds frames times their gains into the output (a one-channel output takes the mean). */
template <bool stereoOut>
QL_LOOP_INLINE void addFrame (float* outL, float* outR, int j, float l, float r, float gain) noexcept
{
    if constexpr (stereoOut)
    {
        outL[j] += l * gain;
        outR[j] += r * gain;
    }
    else
    {
        outL[j] += 0.5f * (l + r) * gain;
    }
}

#if QL_FRAME_READS_SSE2
template <bool stereoOut>
QL_LOOP_INLINE void addFrames (float* outL, float* outR, int j, __m128 l, __m128 r, __m128 gain) noexcept
{
    if constexpr (stereoOut)
    {
        _mm_storeu_ps (outL + j, _mm_add_ps (_mm_loadu_ps (outL + j), _mm_mul_ps (l, gain)));
        _mm_storeu_ps (outR + j, _mm_add_ps (_mm_loadu_ps (outR + j), _mm_mul_ps (r, gain)));
    }
    else
    {
        const __m128 mean = _mm_mul_ps (_mm_set1_ps (0.5f), _mm_add_ps (l, r));
        _mm_storeu_ps (outL + j, _mm_add_ps (_mm_loadu_ps (outL + j), _mm_mul_ps (mean, gain)));
    }
}
#endif

//==============================================================================
/** Repitch: the source read at the running position. The position advances sample by sample
    as in the one-sample path; the reads of four samples then run as one vector. */
template <bool stereoOut, typename Gains>
inline void repitchRun (Engine::Voice& v, const VoicePlan& c, Gains& gain, float* outL, float* outR, int n) noexcept
{
    const double step = c.signedStep;
    double pos = v.pos;
    int j = 0;
#if QL_FRAME_READS_SSE2
    // Locals the compiler can keep in registers across the output stores.
    const float* const srcL = c.srcL;
    const float* const srcR = c.srcR;
    for (; j + 4 <= n; j += 4)
    {
        const double p0 = pos, p1 = p0 + step, p2 = p1 + step, p3 = p2 + step;
        pos = p3 + step;
        const __m128d p01 = _mm_set_pd (p1, p0), p23 = _mm_set_pd (p3, p2);
        const auto taps = simd::split (p01, p23);
        const __m128 l = simd::interpolate (srcL, taps);
        addFrames<stereoOut> (outL, outR, j, l, srcR == srcL ? l : simd::interpolate (srcR, taps), gain.four (j, p01, p23));
    }
#endif
    for (; j < n; ++j, pos += step)
    {
        const float l = readAt (c.srcL, pos);
        addFrame<stereoOut> (outL, outR, j, l, c.mono() ? l : readAt (c.srcR, pos), gain.at (j, pos));
    }
    v.pos = pos;
}

/** Warp: the two windowed grains. Position, phases and anchors advance sample by sample as in
    the one-sample path (four steps at a time, the rare phase wrap on a slower path); the reads of
    the four samples then run as vectors. */
#if QL_FRAME_READS_SSE2
/** Four samples of one grain read at positions p01/p23 and weighted by its window w. Masked:
    reads outside the sample's window take its first frame instead and count for nothing. */
template <bool masked>
QL_LOOP_INLINE void weightedGrainReads (const VoicePlan& c, __m128d p01, __m128d p23, __m128 w, __m128& wl, __m128& wr) noexcept
{
    if constexpr (masked)
    {
        const __m128d lowest = _mm_set1_pd (c.window.lowest), highest = _mm_set1_pd (c.window.highest);
        const __m128d in01 = _mm_and_pd (_mm_cmpge_pd (p01, lowest), _mm_cmplt_pd (p01, highest));
        const __m128d in23 = _mm_and_pd (_mm_cmpge_pd (p23, lowest), _mm_cmplt_pd (p23, highest));
        const auto taps = simd::split (_mm_and_pd (p01, in01), _mm_and_pd (p23, in23));
        const __m128 in = simd::mask4 (in01, in23);
        const __m128 gl = simd::interpolate (c.srcL, taps);
        const __m128 gr = c.mono() ? gl : simd::interpolate (c.srcR, taps);
        wl = _mm_and_ps (_mm_mul_ps (w, gl), in);
        wr = _mm_and_ps (_mm_mul_ps (w, gr), in);
    }
    else
    {
        const auto taps = simd::split (p01, p23);
        const __m128 gl = simd::interpolate (c.srcL, taps);
        wl = _mm_mul_ps (w, gl);
        wr = c.mono() ? wl : _mm_mul_ps (w, simd::interpolate (c.srcR, taps));
    }
}

/** Four samples of one grain read at the stepped positions and weighted by its window w. */
QL_LOOP_INLINE void weightedTapReads (const float* srcL, const float* srcR, const simd::Taps4& taps, __m128 w, __m128& wl,
                                      __m128& wr) noexcept
{
    wl = _mm_mul_ps (w, simd::interpolate (srcL, taps));
    wr = srcR == srcL ? wl : _mm_mul_ps (w, simd::interpolate (srcR, taps));
}

QL_LOOP_INLINE void steppedGrainReads (const float* srcL, const float* srcR, simd::SteppedTaps& stepped, __m128i fourSteps,
                                       __m128 w, __m128& wl, __m128& wr) noexcept
{
    weightedTapReads (srcL, srcR, stepped.next (fourSteps), w, wl, wr);
}

/** The offsets of four samples' phases from the first's, in float. */
inline __m128 warpPhaseRamp (double phaseStep) noexcept
{
    return _mm_mul_ps (_mm_set_ps (3.0f, 2.0f, 1.0f, 0.0f), _mm_set1_ps ((float) phaseStep));
}

/** Warp's common case, groups of four samples in which both grains read inside the window and
    neither wraps, from sample j on for as long as that lasts: the position and both phases step as
    in the one-sample path (the phases side by side), the read positions step in fixed point
    (simd::SteppedTaps) and the windows come from a float ramp of the phases. Returns where it
    stopped: at the first group in which a grain wraps, untouched, or at the last whole group.
    Without `wrapTested` the caller has made sure that neither grain wraps before n. */
template <bool stereoOut, bool halfApart, typename Gains, bool wrapTested = true>
QL_RUN_OUTLINE int warpPlainGroups (const VoicePlan& c, Gains& gains, float* outL, float* outR, int j, int n, double& position,
                                    double* phase, const double* anchor) noexcept
{
    LoopGains<Gains> gain = gains;
    const float* const srcL = c.srcL;
    const float* const srcR = c.srcR;
    const double step = c.signedStep;
    const __m128d phaseSteps = _mm_set1_pd (c.warpPhaseStep), ones = _mm_set1_pd (1.0), halves = _mm_set1_pd (0.5);
    const __m128 ramp = warpPhaseRamp (c.warpPhaseStep);
    const auto positionStep = simd::SteppedTaps::fixedStep (c.warpPhaseStep * c.warpReach);
    const __m128i fourSteps = _mm_set1_epi64x (4 * positionStep);

    __m128d phases = _mm_set_pd (phase[1], phase[0]);
    // Both grains step alike, so the second reads at a fixed offset from the first.
    simd::SteppedTaps a;
    const double fromA = anchor[0] + phase[0] * c.warpReach;
    a.start (fromA, positionStep);
    const __m128i toB = _mm_set1_epi64x (simd::SteppedTaps::fixed (anchor[1] + phase[1] * c.warpReach)
                                         - simd::SteppedTaps::fixed (fromA));
    double pos = position;

    for (; j + 4 <= n; j += 4)
    {
        const __m128d f1 = _mm_add_pd (phases, phaseSteps), f2 = _mm_add_pd (f1, phaseSteps);
        const __m128d f4 = _mm_add_pd (_mm_add_pd (f2, phaseSteps), phaseSteps);
        if (wrapTested && _mm_movemask_pd (_mm_cmplt_pd (f4, ones)) != 3)
            break;

        const double q0 = pos, q1 = q0 + step, q2 = q1 + step, q3 = q2 + step;
        pos = q3 + step;
        const __m128 u = _mm_cvtpd_ps (_mm_sub_pd (phases, halves));
        phases = f4;
        const __m128 w0 = grainWindowAround4 (_mm_add_ps (_mm_shuffle_ps (u, u, _MM_SHUFFLE (0, 0, 0, 0)), ramp));
        const __m128 w1 = halfApart ? _mm_sub_ps (_mm_set1_ps (1.0f), w0)
                                    : grainWindowAround4 (_mm_add_ps (_mm_shuffle_ps (u, u, _MM_SHUFFLE (1, 1, 1, 1)), ramp));
        __m128 la, ra, lb, rb;
        // (Indices through memory: this loop has more values than registers.)
        weightedTapReads (srcL, srcR, a.offset<true> (toB), w1, lb, rb);
        weightedTapReads (srcL, srcR, a.next<true> (fourSteps), w0, la, ra);
        addFrames<stereoOut> (outL, outR, j, _mm_add_ps (la, lb), _mm_add_ps (ra, rb),
                              gain.four (j, _mm_set_pd (q1, q0), _mm_set_pd (q3, q2)));
    }

    position = pos;
    phase[0] = _mm_cvtsd_f64 (phases);
    phase[1] = _mm_cvtsd_f64 (_mm_unpackhi_pd (phases, phases));
    return j;
}
#endif

/** Grains half a cycle apart (as voices start them) have windows that sum to one, so the second
    window is one less the first. */
inline bool warpHalfApart (const double* phase) noexcept
{
    const double gap = std::abs (phase[1] - phase[0]);
    return std::abs (gap - 0.5) < 1.0e-9;
}

/** Warp over samples j to n of a run, from the voice's position, phases and anchors: every case
    (grain wraps, grains reading across the window's edges, the samples after the last whole group). */
template <bool stereoOut, typename Gains>
QL_RUN_OUTLINE void warpRunFrom (Engine::Voice& v, const VoicePlan& c, Gains& gain, float* outL, float* outR, int j,
                                 int n) noexcept
{
    const double step = c.signedStep, phaseStep = c.warpPhaseStep;
    double pos = v.pos;
    double phase[2] { v.grainPhaseA, v.grainPhaseB };
    double anchor[2] { v.grainAnchorA, v.grainAnchorB };

    // One sample of grain g: the phase and anchor it reads with, then the advance.
    const auto advance = [&] (int g, double at, double& ph, double& an)
    {
        ph = phase[g];
        an = anchor[g];
        phase[g] += phaseStep;
        if (phase[g] >= 1.0)
        {
            phase[g] -= 1.0;
            anchor[g] = at;
        }
    };

#if QL_FRAME_READS_SSE2
    const __m128d reach = _mm_set1_pd (c.warpReach);

    // Whether every read of a grain from its anchor lies in the window: then its lanes need no mask.
    const auto holds = [&] (double from) { return c.window.contains (from) && c.window.contains (from + c.warpReach); };
    bool inside[2] { holds (anchor[0]), holds (anchor[1]) };
    const bool halfApart = warpHalfApart (phase);

    // A grain that reads inside the window without a wrap steps its read positions in fixed point
    // (simd::SteppedTaps), set up again from its phase after every wrap or masked stretch, and
    // takes its window over the four samples from a ramp of the phase in float.
    const __m128 ramp = warpPhaseRamp (phaseStep);
    const auto positionStep = simd::SteppedTaps::fixedStep (phaseStep * c.warpReach);
    const __m128i fourSteps = _mm_set1_epi64x (4 * positionStep);

    for (; j + 4 <= n; j += 4)
    {
        if (inside[0] && inside[1])
        {
            j = halfApart ? warpPlainGroups<stereoOut, true> (c, gain, outL, outR, j, n, pos, phase, anchor)
                          : warpPlainGroups<stereoOut, false> (c, gain, outL, outR, j, n, pos, phase, anchor);
            if (j + 4 > n)
                break;
        }

        const double q0 = pos, q1 = q0 + step, q2 = q1 + step, q3 = q2 + step;
        pos = q3 + step;

        // Grain g over the four samples: its first phase, and whether it reads plainly (no wrap,
        // inside the window); otherwise its per-lane phases and anchors for the masked reads.
        __m128d ph01[2], ph23[2], an01[2], an23[2];
        double first[2];
        bool plain[2];
        for (int g = 0; g < 2; ++g)
        {
            const double f0 = phase[g], f1 = f0 + phaseStep, f2 = f1 + phaseStep, f3 = f2 + phaseStep;
            const double f4 = f3 + phaseStep;
            first[g] = f0;
            if (f4 < 1.0)
            {
                // No wrap within the four samples (the phase only rises).
                plain[g] = inside[g];
                ph01[g] = _mm_set_pd (f1, f0);
                ph23[g] = _mm_set_pd (f3, f2);
                an01[g] = an23[g] = _mm_set1_pd (anchor[g]);
                phase[g] = f4;
            }
            else
            {
                double ph[4], an[4];
                advance (g, q0, ph[0], an[0]);
                advance (g, q1, ph[1], an[1]);
                advance (g, q2, ph[2], an[2]);
                advance (g, q3, ph[3], an[3]);
                ph01[g] = _mm_set_pd (ph[1], ph[0]);
                ph23[g] = _mm_set_pd (ph[3], ph[2]);
                an01[g] = _mm_set_pd (an[1], an[0]);
                an23[g] = _mm_set_pd (an[3], an[2]);
                inside[g] = holds (anchor[g]);
                plain[g] = false;
            }
        }

        const auto windowOf = [&] (int g)
        {
            return plain[g] ? grainWindowAround4 (_mm_add_ps (_mm_set1_ps ((float) (first[g] - 0.5)), ramp))
                            : grainWindow4 (ph01[g], ph23[g]);
        };
        const auto read = [&] (int g, __m128 w, __m128& wl, __m128& wr)
        {
            if (plain[g])
            {
                simd::SteppedTaps stepped;
                stepped.start (anchor[g] + first[g] * c.warpReach, positionStep);
                steppedGrainReads (c.srcL, c.srcR, stepped, fourSteps, w, wl, wr);
            }
            else
            {
                weightedGrainReads<true> (c, _mm_add_pd (an01[g], _mm_mul_pd (ph01[g], reach)),
                                          _mm_add_pd (an23[g], _mm_mul_pd (ph23[g], reach)), w, wl, wr);
            }
        };

        const __m128 w0 = windowOf (0);
        const __m128 w1 = halfApart ? _mm_sub_ps (_mm_set1_ps (1.0f), w0) : windowOf (1);
        __m128 la, ra, lb, rb;
        read (0, w0, la, ra);
        read (1, w1, lb, rb);
        addFrames<stereoOut> (outL, outR, j, _mm_add_ps (la, lb), _mm_add_ps (ra, rb),
                              gain.four (j, _mm_set_pd (q1, q0), _mm_set_pd (q3, q2)));
    }
#endif
    for (; j < n; ++j, pos += step)
    {
        float l = 0.0f, r = 0.0f;
        for (int g = 0; g < 2; ++g)
        {
            double ph, an;
            advance (g, pos, ph, an);
            const double p = an + ph * c.warpReach;
            if (c.window.contains (p))
            {
                const float w = grainWindow (ph);
                const float gl = readAt (c.srcL, p);
                l += w * gl;
                r += w * (c.mono() ? gl : readAt (c.srcR, p));
            }
        }
        addFrame<stereoOut> (outL, outR, j, l, r, gain.at (j, pos));
    }

    v.pos = pos;
    v.grainPhaseA = phase[0];
    v.grainPhaseB = phase[1];
    v.grainAnchorA = anchor[0];
    v.grainAnchorB = anchor[1];
}

template <bool stereoOut, typename Gains>
QL_LOOP_INLINE void warpRun (Engine::Voice& v, const VoicePlan& c, Gains& gain, float* outL, float* outR, int n) noexcept
{
    int j = 0;
#if QL_FRAME_READS_SSE2
    // Most runs lie wholly in plain groups (both grains inside the window, neither wrapping): they
    // go there straight from here, and only a run that leaves them takes the general path.
    const double anchorA = v.grainAnchorA, anchorB = v.grainAnchorB;
    if (c.window.contains (anchorA) && c.window.contains (anchorA + c.warpReach) && c.window.contains (anchorB)
        && c.window.contains (anchorB + c.warpReach))
    {
        double pos = v.pos;
        double phase[2] { v.grainPhaseA, v.grainPhaseB };
        const double anchor[2] { anchorA, anchorB };
        // Neither phase can reach 1 within the run when even this much more stays short of it (the
        // margin far above the rounding of n additions): the groups then need not test for wraps.
        const double reach = (double) n * c.warpPhaseStep;
        const bool noWrap = phase[0] + reach < 1.0 - 1.0e-9 && phase[1] + reach < 1.0 - 1.0e-9;
        if (! warpHalfApart (phase))
            j = warpPlainGroups<stereoOut, false> (c, gain, outL, outR, 0, n, pos, phase, anchor);
        else if (noWrap)
            j = warpPlainGroups<stereoOut, true, Gains, false> (c, gain, outL, outR, 0, n, pos, phase, anchor);
        else
            j = warpPlainGroups<stereoOut, true> (c, gain, outL, outR, 0, n, pos, phase, anchor);
        v.pos = pos;
        v.grainPhaseA = phase[0];
        v.grainPhaseB = phase[1];
        if (j == n)
            return;
    }
#endif
    warpRunFrom<stereoOut> (v, c, gain, outL, outR, j, n);
}

//==============================================================================
/** Formant: the age at which a grain ends, the smallest whole age a with a × baseRate / (2P) >= 1
    (the test the one-sample path makes); infinite for grains too long to ever end. */
inline double formantEndAge (double baseRate, double twoPeriod) noexcept
{
    const double estimate = twoPeriod / baseRate;
    if (! (estimate < 1.0e12))
        return std::numeric_limits<double>::infinity();

    auto age = (double) (std::int64_t) estimate;
    while (age > 0.0 && ((age - 1.0) * baseRate) / twoPeriod >= 1.0)
        age -= 1.0;
    while ((age * baseRate) / twoPeriod < 1.0)
        age += 1.0;
    return age;
}

/** One grain over samples [start, end) of a run, from age `age` on. */
struct GrainSegment
{
    int slot, start, end;
    double age, anchor;
};

/** Where a Formant run's grains add up: the run's own sums (l and r), or `direct`ly into the
    output, each window scaled by the grain gain times the run's one gain (a one-channel output
    takes the mean of the two reads). */
template <bool direct, bool stereoOut>
struct GrainSums
{
    float* l;
    float* r;
    float scale;

    QL_LOOP_INLINE float weight (float w) const noexcept { return direct ? w * scale : w; }
    QL_LOOP_INLINE void add (int j, float wl, float wr) const noexcept
    {
        if constexpr (direct && ! stereoOut)
        {
            l[j] += 0.5f * (wl + wr);
        }
        else
        {
            l[j] += wl;
            r[j] += wr;
        }
    }
#if QL_FRAME_READS_SSE2
    QL_LOOP_INLINE __m128 weight (__m128 w) const noexcept { return direct ? _mm_mul_ps (w, _mm_set1_ps (scale)) : w; }
    QL_LOOP_INLINE void add (int j, __m128 wl, __m128 wr) const noexcept
    {
        if constexpr (direct && ! stereoOut)
        {
            _mm_storeu_ps (l + j, _mm_add_ps (_mm_loadu_ps (l + j), _mm_mul_ps (_mm_set1_ps (0.5f), _mm_add_ps (wl, wr))));
        }
        else
        {
            _mm_storeu_ps (l + j, _mm_add_ps (_mm_loadu_ps (l + j), wl));
            _mm_storeu_ps (r + j, _mm_add_ps (_mm_loadu_ps (r + j), wr));
        }
    }
#endif
};

#if QL_FRAME_READS_SSE2
/** Four samples of a grain at travels t01, t23 added into the sums at j; `masked` for a
    stretch that may read outside the window, whose lanes there read the sample's first frame
    instead and count for nothing. */
template <bool masked, typename Sums>
QL_LOOP_INLINE void addGrainFour (const VoicePlan& c, __m128d anchor, bool forward, __m128d t01, __m128d t23, __m128 w,
                                  const Sums& sums, int j) noexcept
{
    const __m128d p01 = forward ? _mm_add_pd (anchor, t01) : _mm_sub_pd (anchor, t01);
    const __m128d p23 = forward ? _mm_add_pd (anchor, t23) : _mm_sub_pd (anchor, t23);
    __m128 wl, wr;
    weightedGrainReads<masked> (c, p01, p23, sums.weight (w), wl, wr);
    sums.add (j, wl, wr);
}
#endif

/** Adds one grain segment into the sums. */
template <typename Sums>
inline void addGrainSegment (const Engine::Voice& v, const VoicePlan& c, const GrainSegment& s, const Sums& sums) noexcept
{
    const bool forward = v.dir > 0.0;
    const double baseRate = v.baseRate;
    int j = s.start;

#if QL_FRAME_READS_SSE2
    if (s.end - j >= 4)
    {
        // The travel runs up four samples at a time; the grain's reads move one way only, so the
        // window holds all of them when it holds the first and the last.
        const int groups = (s.end - j) / 4;
        const double lastTravel = (s.age + (double) (4 * groups)) * baseRate;
        const bool inside = c.window.contains (forward ? s.anchor + s.age * baseRate : s.anchor - s.age * baseRate)
                            && c.window.contains (forward ? s.anchor + lastTravel : s.anchor - lastTravel);

        // The window's offset from its middle runs in float: ages are whole numbers (exact in
        // float), and its rounding stays near 1e-7 of a window, as the window's own does. Worked
        // out only where the table below does not reach.
        const auto windowAround = [&] (__m128 ages)
        {
            const __m128 perAge = _mm_set1_ps ((float) (baseRate * c.perTwoPeriods));
            return grainWindowAround4 (_mm_sub_ps (_mm_mul_ps (ages, perAge), _mm_set1_ps (0.5f)));
        };
        const auto firstAges = [&] { return _mm_add_ps (_mm_set1_ps ((float) s.age), _mm_set_ps (3.0f, 2.0f, 1.0f, 0.0f)); };
        const __m128 fourAges = _mm_set1_ps (4.0f);
        // The sample's window table holds the same windows, when it reaches this far.
        const float* tabled = s.age + (double) (4 * groups) <= (double) c.windowAges ? c.windowByAge + (int) s.age : nullptr;

        if (inside)
        {
            // Wholly inside the window: the reads step in fixed point (simd::SteppedTaps).
            const auto fixedRate = simd::SteppedTaps::fixedStep (baseRate);
            const auto stepFixed = forward ? fixedRate : -fixedRate;
            const __m128i fourFixed = _mm_set1_epi64x (4 * stepFixed);
            simd::SteppedTaps stepped;
            stepped.start (forward ? s.anchor + s.age * baseRate : s.anchor - s.age * baseRate, stepFixed);
            // Locals the compiler can keep in registers across the stores into the sums.
            const float* const srcL = c.srcL;
            const float* const srcR = c.srcR;
            const Sums at { sums.l + j, sums.r + j, sums.scale };
            // The right channel passed in, so that a tabled loop knows whether it reads one.
            const auto add = [&] (const float* right, int g, __m128 w)
            {
                __m128 wl, wr;
                steppedGrainReads (srcL, right, stepped, fourFixed, at.weight (w), wl, wr);
                at.add (4 * g, wl, wr);
            };
            if (tabled != nullptr && srcR != srcL)
            {
                for (int g = 0; g < groups; ++g)
                    add (srcR, g, _mm_loadu_ps (tabled + 4 * g));
            }
            else if (tabled != nullptr)
            {
                for (int g = 0; g < groups; ++g)
                    add (srcL, g, _mm_loadu_ps (tabled + 4 * g));
            }
            else
            {
                __m128 ages = firstAges();
                for (int g = 0; g < groups; ++g, ages = _mm_add_ps (ages, fourAges))
                    add (srcR, g, windowAround (ages));
            }
            j += 4 * groups;
        }
        else
        {
            const __m128d rate = _mm_set1_pd (baseRate), fourSteps = _mm_set1_pd (4.0 * baseRate);
            const __m128d anchor = _mm_set1_pd (s.anchor);
            __m128d t01 = _mm_mul_pd (_mm_set_pd (s.age + 1.0, s.age), rate);
            __m128d t23 = _mm_mul_pd (_mm_set_pd (s.age + 3.0, s.age + 2.0), rate);
            __m128 ages = firstAges();
            for (int g = 0; g < groups; ++g, j += 4)
            {
                const __m128 w = tabled != nullptr ? _mm_loadu_ps (tabled + 4 * g) : windowAround (ages);
                addGrainFour<true> (c, anchor, forward, t01, t23, w, sums, j);
                t01 = _mm_add_pd (t01, fourSteps);
                t23 = _mm_add_pd (t23, fourSteps);
                ages = _mm_add_ps (ages, fourAges);
            }
        }
    }
#endif
    for (; j < s.end; ++j)
    {
        const double travel = (s.age + (double) (j - s.start)) * baseRate;
        const double p = forward ? s.anchor + travel : s.anchor - travel;
        if (c.window.contains (p))
        {
            const float w = sums.weight (grainWindow (travel * c.perTwoPeriods));
            const float gl = readAt (c.srcL, p);
            sums.add (j, w * gl, w * (c.mono() ? gl : readAt (c.srcR, p)));
        }
    }
}

/** Formant: the grains of the run, mixed into the output. A serial pass follows the position,
    the grain starts and the grain ends (which slot a start takes depends on which grains have
    ended); then each grain's stretch is read as a whole, slot by slot in ascending order, so every
    sample sums its grains in the order the one-sample path does. */
template <bool stereoOut, typename Gains>
inline void formantRun (Engine::Voice& v, const VoicePlan& c, Gains& gain, RunBuffers& b, float* outL, float* outR,
                        int n) noexcept
{
    constexpr int never = std::numeric_limits<int>::max();
    constexpr int maxSegments = Engine::maxFormantGrains + controlChunkSize;
    const double endAge = c.grainEndAge;
    GrainSegment segments[maxSegments];
    int numSegments = 0;
    int endsAt[Engine::maxFormantGrains];

    // The sample at which a grain of this age stops: none within the run when that lies beyond it.
    const auto endOf = [&] (int from, double age)
    {
        const double left = std::max (endAge - age, 0.0);
        return left < (double) (n - from) ? from + (int) left : never;
    };

    int nextEnd = never;
    for (unsigned on = v.pulseOn; on != 0; on &= on - 1u)
    {
        const int g = lowestBit (on);
        endsAt[g] = endOf (0, v.pulseAge[(size_t) g]);
        nextEnd = std::min (nextEnd, endsAt[g]);
        segments[numSegments++] = { g, 0, std::min (endsAt[g], n), v.pulseAge[(size_t) g], v.pulseAnchor[(size_t) g] };
    }

    // From event to event: grain starts and grain ends. Counting down by whole samples from a
    // value above 1 is exact, so a stretch of k samples without a start takes k off at once and
    // leaves the countdown where k single steps leave it; the step that reaches zero is taken alone.
    const double step = c.signedStep;
    double pos = v.pos, countdown = v.pulseCountdown;
    int posAt = 0;
    const auto advance = [&]
    {
        if constexpr (Gains::usesPosition)
            b.position[posAt] = pos;
        pos += step;
    };
    for (int j = 0;;)
    {
        const auto left = (double) (n - j);
        int startAt = never;
        if (countdown <= 1.0)
            startAt = j;
        else if (countdown <= left)
            startAt = j + (int) ceilOf (countdown) - 1;

        const int event = std::min (startAt, nextEnd);
        if (event >= n)
        {
            countdown -= left;
            break;
        }

        if (event == startAt)
        {
            countdown -= (double) (startAt - j);
            countdown -= 1.0;
            countdown += c.grainSpacing;
            const unsigned before = v.pulseOn;
            for (; posAt < event; ++posAt)
                advance();
            startFormantGrain (v, c, pos);
            if (const unsigned started = v.pulseOn & ~before; started != 0)
            {
                const int g = lowestBit (started);
                endsAt[g] = endOf (event, 0.0);
                nextEnd = std::min (nextEnd, endsAt[g]);
                // Kept in slot order (stable), the order in which each sample sums its grains.
                int at = numSegments++;
                for (; at > 0 && segments[at - 1].slot > g; --at)
                    segments[at] = segments[at - 1];
                segments[at] = { g, event, std::min (endsAt[g], n), 0.0, v.pulseAnchor[(size_t) g] };
            }
        }
        else
        {
            countdown -= (double) (event + 1 - j);
        }

        // A grain whose age has reached its end stops at this sample, after the start test.
        if (event == nextEnd)
        {
            nextEnd = never;
            for (unsigned on = v.pulseOn; on != 0; on &= on - 1u)
            {
                const int g = lowestBit (on);
                if (endsAt[g] == event)
                    v.pulseOn = (std::uint16_t) (v.pulseOn & ~(1u << g));
                else
                    nextEnd = std::min (nextEnd, endsAt[g]);
            }
        }
        j = event + 1;
    }
    if constexpr (! Gains::usesPosition)
    {
        // The rest of the run's steps, four to a round (the same additions in the same order).
        for (; posAt + 4 <= n; posAt += 4)
            pos = (((pos + step) + step) + step) + step;
    }
    for (; posAt < n; ++posAt)
        advance();
    v.pos = pos;
    v.pulseCountdown = countdown;

    const auto addSegments = [&] (const auto& sums)
    {
        for (int s = 0; s < numSegments; ++s)
        {
            const auto& segment = segments[s];
            addGrainSegment (v, c, segment, sums);
            // The grain's age after the run (only a grain still playing keeps it).
            if (segment.end == n)
                v.pulseAge[(size_t) segment.slot] = segment.age + (double) (n - segment.start);
        }
    };

    if constexpr (std::is_same_v<Gains, ConstantGains>)
    {
        // One gain for the whole run: the grains add straight into the output.
        addSegments (GrainSums<true, stereoOut> { outL, outR, c.grainGain * gain.gain });
        return;
    }

    // The whole arrays, a fixed size the compiler clears with a few vector stores.
    std::fill_n (b.l, controlChunkSize, 0.0f);
    std::fill_n (b.r, controlChunkSize, 0.0f);
    addSegments (GrainSums<false, true> { b.l, b.r, 1.0f });

    // Positions are kept only for gains that read them.
    const auto positionAt = [&b] (int k) { return Gains::usesPosition ? b.position[k] : 0.0; };
    int j = 0;
#if QL_FRAME_READS_SSE2
    const auto positionsAt = [&b] (int k) { return Gains::usesPosition ? _mm_load_pd (b.position + k) : _mm_setzero_pd(); };
    const __m128 grainGain = _mm_set1_ps (c.grainGain);
    for (; j + 4 <= n; j += 4)
        addFrames<stereoOut> (outL, outR, j, _mm_mul_ps (_mm_load_ps (b.l + j), grainGain),
                              _mm_mul_ps (_mm_load_ps (b.r + j), grainGain),
                              gain.four (j, positionsAt (j), positionsAt (j + 2)));
#endif
    for (; j < n; ++j)
        addFrame<stereoOut> (outL, outR, j, b.l[j] * c.grainGain, b.r[j] * c.grainGain, gain.at (j, positionAt (j)));
}

//==============================================================================
/** A clean run of n samples in the voice's mode with the given gains. */
template <int mode, bool stereoOut, typename Gains>
QL_LOOP_INLINE void playRun (Engine::Voice& v, const VoicePlan& c, Gains& gains, RunBuffers& b, float* outL, float* outR,
                             int n) noexcept
{
    if constexpr (mode == 0)
        repitchRun<stereoOut> (v, c, gains, outL, outR, n);
    else if constexpr (mode == 1)
        warpRun<stereoOut> (v, c, gains, outL, outR, n);
    else
        formantRun<stereoOut> (v, c, gains, b, outL, outR, n);
}

/** A clean run of n samples whose gain nothing moves: the common case. */
template <int mode, bool stereoOut>
QL_LOOP_INLINE void steadyRun (Engine::Voice& v, const VoicePlan& c, float* outL, float* outR, int n) noexcept
{
    RunBuffers b;
    ConstantGains gains { v.amp * v.releaseLevel * 1.0f * v.decayLevel }; // the general gain, its shape factor 1
    playRun<mode, stereoOut> (v, c, gains, b, outL, outR, n);
    v.age += (double) n;
}

/** The age up to which each of the voice's chunks is, as runLength and cleanRun would find, one
    clean run at one constant gain, for as long as the gate stays ahead of it (checked by the
    caller, since a note-off moves the gate); minus infinity when nothing can be said. Warp and
    Formant only, whose read step never changes. Every edge a chunk checks (the ends of the
    window and the sample, the loop wrap, the end fade and the tail) lies a distance ahead that
    shrinks by one step per sample, and the fades that start a voice, once over, stay over. The
    spare sample and factor cover the rounding of the running position many times over. */
inline double steadyUntil (const Engine::Voice& v, const VoicePlan& c) noexcept
{
    constexpr double never = -std::numeric_limits<double>::infinity();
    if (v.decayFactor < 1.0f || ShapeFactor::startFadesAt (v, c) || ShapeFactor::attacksAt (v)
        || ! (v.pos >= 0.0 && v.pos < c.lastFrame) || v.startDelay > 0)
        return never;

    constexpr double margin = 2.0; // runLength's
    const bool forward = v.dir > 0.0;
    const double remaining = forward ? v.windowEnd - 1.0 - v.pos : v.pos - v.windowStart;
    // (A loop wraps where the window ends: its wrap is no nearer than that.)
    double room = std::min (remaining - margin, forward ? c.lastFrame - margin - v.pos : v.pos - margin);
    if (! c.loops)
    {
        if (v.fadeOut)
            room = std::min (room, remaining - margin - c.endFade);
        if (v.tailSamples > 0.0)
            room = std::min (room, remaining - margin - v.tailSamples * c.stepMagnitude);
    }
    const double until = v.age + (room - 1.0) / (c.stepMagnitude * 1.000001);
    return until == until ? until : never;
}

/** Renders n clean samples of a voice into the output (see the top of this file). Returns the
    samples rendered, fewer than n when the release or the decay ends the voice. Inlined into the
    chunk's loop: a steady voice passes its tests once per chunk, and a call costs about as much. */
template <int mode, bool stereoOut>
QL_LOOP_INLINE int cleanRun (Engine::Voice& v, const VoicePlan& c, float* outL, float* outR, int n) noexcept
{
    RunBuffers b;

    // Neither release nor decay moves within the run, so neither ends the voice in it.
    const bool levelsStill = v.decayFactor >= 1.0f && v.age + (double) n <= v.gateSamples;
    if (levelsStill && ShapeFactor::still (v, c, n))
    {
        // Nothing moves the gain: the common case, tested first.
        steadyRun<mode, stereoOut> (v, c, outL, outR, n);
        return n;
    }

    const auto moving = ShapeFactor::moving (v, c, n);
    if (levelsStill || SteppedLevels::hold (v, c, n))
    {
        if (moving.any())
        {
            const ShapeFactor shape (v, c, moving);
            ShapedGains gains { SteppedLevels (v, c, n), shape };
            playRun<mode, stereoOut> (v, c, gains, b, outL, outR, n);
            gains.levels.store (v);
            return n;
        }

        SteppedGains gains { SteppedLevels (v, c, n) };
        playRun<mode, stereoOut> (v, c, gains, b, outL, outR, n);
        gains.levels.store (v);
        return n;
    }

    n = runGains (v, c, ShapeFactor (v, c, moving), n, b);
    ArrayGains gains { b.gain };
    playRun<mode, stereoOut> (v, c, gains, b, outL, outR, n);
    return n;
}

} // namespace ql::voicerender
