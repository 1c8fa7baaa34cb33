#pragma once

// Clean runs of the voice renderer (used by VoiceRender.cpp only): stretches of a voice's chunk
// where no edge can act (see cleanSpan in VoiceRender.cpp), so the shape factor is 1 and only the
// release and the decay move the gain. A run is computed in passes over small arrays: the serial
// parts first (levels, position, grain phases and grain starts), then the reads as whole vectors,
// then the mix. Every pass does, per sample, exactly the arithmetic the one-sample path does, so a
// run gives the same output bit for bit; only the order in which independent samples are worked
// on changes.

#include "engine/VoiceReads.h"

#include <limits>

namespace ql::voicerender
{

/** Scratch arrays of one clean run (at most one control chunk). */
struct RunBuffers
{
    alignas (16) double pos[controlChunkSize];
    alignas (16) float gain[controlChunkSize];
    alignas (16) float l[controlChunkSize];
    alignas (16) float r[controlChunkSize];
    alignas (16) double phase[2][controlChunkSize];  // Warp: phase of grain A and B at each sample
    alignas (16) double anchor[2][controlChunkSize]; // Warp: anchor of grain A and B at each sample
};

/** Gains of the next n clean samples (shape factor 1; release and decay step as in the one-sample
    path), advancing the voice's age and levels. Returns how many samples sound: fewer than n when
    the release or the decay ends the voice. */
inline int cleanGains (Engine::Voice& v, const VoicePlan& c, int n, float* gain) noexcept
{
    const float amp = v.amp;
    float release = v.releaseLevel, decay = v.decayLevel;
    int done = n;

    if (v.decayFactor >= 1.0f && v.age + (double) n <= v.gateSamples)
    {
        // Neither release nor decay moves within the run.
        const float g = amp * release * 1.0f * decay;
        for (int j = 0; j < n; ++j)
            gain[j] = g;
    }
    else
    {
        const double gate = v.gateSamples, attack = v.attackSamples;
        const float decayFactor = v.decayFactor, releaseStep = c.releaseStep;
        const bool decays = decayFactor < 1.0f;
        double age = v.age;

        for (int j = 0; j < n; ++j, age += 1.0)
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

            if (decays && age >= attack)
            {
                decay *= decayFactor;
                if (decay < 1e-4f)
                {
                    done = j;
                    break;
                }
            }

            gain[j] = amp * release * 1.0f * decay;
        }
    }

    v.age += (double) done;
    v.releaseLevel = release;
    v.decayLevel = decay;
    if (done < n)
        v.active = false;
    return done;
}

//==============================================================================
/** Repitch: the source at each position. */
inline void repitchReads (const VoicePlan& c, RunBuffers& b, int n) noexcept
{
    int j = 0;
#if QL_FRAME_READS_SSE2
    for (; j + 4 <= n; j += 4)
    {
        const auto taps = simd::split (_mm_load_pd (b.pos + j), _mm_load_pd (b.pos + j + 2));
        const __m128 l = simd::interpolate (c.srcL, taps);
        _mm_store_ps (b.l + j, l);
        _mm_store_ps (b.r + j, c.mono() ? l : simd::interpolate (c.srcR, taps));
    }
#endif
    for (; j < n; ++j)
    {
        b.l[j] = readAt (c.srcL, b.pos[j]);
        b.r[j] = c.mono() ? b.l[j] : readAt (c.srcR, b.pos[j]);
    }
}

//==============================================================================
/** Warp, serial pass: each grain's phase and anchor at each sample, and the grains' state after the run. */
inline void warpPhases (Engine::Voice& v, const VoicePlan& c, RunBuffers& b, int n) noexcept
{
    double phase[2] { v.grainPhaseA, v.grainPhaseB };
    double anchor[2] { v.grainAnchorA, v.grainAnchorB };

    for (int j = 0; j < n; ++j)
    {
        for (int g = 0; g < 2; ++g)
        {
            b.phase[g][j] = phase[g];
            b.anchor[g][j] = anchor[g];
            phase[g] += c.warpPhaseStep;
            if (phase[g] >= 1.0)
            {
                phase[g] -= 1.0;
                anchor[g] = b.pos[j];
            }
        }
    }

    v.grainPhaseA = phase[0];
    v.grainPhaseB = phase[1];
    v.grainAnchorA = anchor[0];
    v.grainAnchorB = anchor[1];
}

/** Warp: the two windowed grains at each sample, from the phases and anchors of warpPhases. */
inline void warpReads (const VoicePlan& c, RunBuffers& b, int n) noexcept
{
    int j = 0;
#if QL_FRAME_READS_SSE2
    const __m128d reach = _mm_set1_pd (c.warpReach);
    const __m128d lowest = _mm_set1_pd (c.window.lowest), highest = _mm_set1_pd (c.window.highest);
    const __m128d tableScale = _mm_set1_pd ((double) GrainWindow::size);

    for (; j + 4 <= n; j += 4)
    {
        __m128 l = _mm_setzero_ps(), r = _mm_setzero_ps();

        for (int g = 0; g < 2; ++g)
        {
            const __m128d ph01 = _mm_load_pd (b.phase[g] + j), ph23 = _mm_load_pd (b.phase[g] + j + 2);
            const __m128d p01 = _mm_add_pd (_mm_load_pd (b.anchor[g] + j), _mm_mul_pd (ph01, reach));
            const __m128d p23 = _mm_add_pd (_mm_load_pd (b.anchor[g] + j + 2), _mm_mul_pd (ph23, reach));
            const __m128d in01 = _mm_and_pd (_mm_cmpge_pd (p01, lowest), _mm_cmplt_pd (p01, highest));
            const __m128d in23 = _mm_and_pd (_mm_cmpge_pd (p23, lowest), _mm_cmplt_pd (p23, highest));

            // Lanes outside the window read the sample's first frame instead, and count for nothing.
            const auto taps = simd::split (_mm_and_pd (p01, in01), _mm_and_pd (p23, in23));
            const __m128 w = simd::interpolate (grainWindow.data(),
                                                simd::split (_mm_mul_pd (ph01, tableScale), _mm_mul_pd (ph23, tableScale)));
            const __m128 in = simd::mask4 (in01, in23);
            const __m128 gl = simd::interpolate (c.srcL, taps);
            const __m128 gr = c.mono() ? gl : simd::interpolate (c.srcR, taps);
            l = _mm_add_ps (l, _mm_and_ps (_mm_mul_ps (w, gl), in));
            r = _mm_add_ps (r, _mm_and_ps (_mm_mul_ps (w, gr), in));
        }

        _mm_store_ps (b.l + j, l);
        _mm_store_ps (b.r + j, r);
    }
#endif
    for (; j < n; ++j)
    {
        float l = 0.0f, r = 0.0f;
        for (int g = 0; g < 2; ++g)
        {
            const double p = b.anchor[g][j] + b.phase[g][j] * c.warpReach;
            if (c.window.contains (p))
            {
                const float w = grainWindow (b.phase[g][j]);
                const float gl = readAt (c.srcL, p);
                l += w * gl;
                r += w * (c.mono() ? gl : readAt (c.srcR, p));
            }
        }
        b.l[j] = l;
        b.r[j] = r;
    }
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

/** Adds one grain segment into the run's sums. */
inline void addGrainSegment (const Engine::Voice& v, const VoicePlan& c, const GrainSegment& s, RunBuffers& b) noexcept
{
    const bool forward = v.dir > 0.0;
    const double baseRate = v.baseRate;
    int j = s.start;

#if QL_FRAME_READS_SSE2
    const __m128d rate = _mm_set1_pd (baseRate), twoPeriod = _mm_set1_pd (c.twoPeriod);
    const __m128d anchor = _mm_set1_pd (s.anchor);
    const __m128d lowest = _mm_set1_pd (c.window.lowest), highest = _mm_set1_pd (c.window.highest);
    const __m128d tableScale = _mm_set1_pd ((double) GrainWindow::size);

    for (; j + 4 <= s.end; j += 4)
    {
        const double a = s.age + (double) (j - s.start);
        const __m128d t01 = _mm_mul_pd (_mm_set_pd (a + 1.0, a), rate);
        const __m128d t23 = _mm_mul_pd (_mm_set_pd (a + 3.0, a + 2.0), rate);
        const __m128d p01 = forward ? _mm_add_pd (anchor, t01) : _mm_sub_pd (anchor, t01);
        const __m128d p23 = forward ? _mm_add_pd (anchor, t23) : _mm_sub_pd (anchor, t23);
        const __m128d in01 = _mm_and_pd (_mm_cmpge_pd (p01, lowest), _mm_cmplt_pd (p01, highest));
        const __m128d in23 = _mm_and_pd (_mm_cmpge_pd (p23, lowest), _mm_cmplt_pd (p23, highest));

        const auto taps = simd::split (_mm_and_pd (p01, in01), _mm_and_pd (p23, in23));
        const __m128d x01 = _mm_div_pd (t01, twoPeriod), x23 = _mm_div_pd (t23, twoPeriod);
        const __m128 w = simd::interpolate (grainWindow.data(),
                                            simd::split (_mm_mul_pd (x01, tableScale), _mm_mul_pd (x23, tableScale)));
        const __m128 in = simd::mask4 (in01, in23);
        const __m128 gl = simd::interpolate (c.srcL, taps);
        const __m128 gr = c.mono() ? gl : simd::interpolate (c.srcR, taps);
        _mm_storeu_ps (b.l + j, _mm_add_ps (_mm_loadu_ps (b.l + j), _mm_and_ps (_mm_mul_ps (w, gl), in)));
        _mm_storeu_ps (b.r + j, _mm_add_ps (_mm_loadu_ps (b.r + j), _mm_and_ps (_mm_mul_ps (w, gr), in)));
    }
#endif
    for (; j < s.end; ++j)
    {
        const double travel = (s.age + (double) (j - s.start)) * baseRate;
        const double p = forward ? s.anchor + travel : s.anchor - travel;
        if (c.window.contains (p))
        {
            const float w = grainWindow (travel / c.twoPeriod);
            const float gl = readAt (c.srcL, p);
            b.l[j] += w * gl;
            b.r[j] += w * (c.mono() ? gl : readAt (c.srcR, p));
        }
    }
}

/** Formant: the grains of the run. A serial pass follows the grain starts and ends (which slot each
    start takes depends on which have ended); then each grain's stretch is read as a whole, slot by
    slot in ascending order, so every sample sums its grains in the order the one-sample path does. */
inline void formantReads (Engine::Voice& v, const VoicePlan& c, RunBuffers& b, int n) noexcept
{
    const double endAge = c.grainEndAge;
    constexpr int never = std::numeric_limits<int>::max();
    constexpr int maxSegments = Engine::maxFormantGrains + controlChunkSize;
    GrainSegment segments[maxSegments];
    int numSegments = 0;
    int endsAt[Engine::maxFormantGrains];

    // Ends at or after the run's end are never reached within it.
    const auto endOf = [&] (int from, double age)
    {
        const double left = std::max (endAge - age, 0.0);
        return left < (double) (n - from) ? from + (int) left : never;
    };

    for (unsigned on = v.pulseOn; on != 0; on &= on - 1u)
    {
        const int g = lowestBit (on);
        endsAt[g] = endOf (0, v.pulseAge[(size_t) g]);
        segments[numSegments++] = { g, 0, std::min (endsAt[g], n), v.pulseAge[(size_t) g], v.pulseAnchor[(size_t) g] };
    }

    int nextEnd = never;
    for (unsigned on = v.pulseOn; on != 0; on &= on - 1u)
        nextEnd = std::min (nextEnd, endsAt[lowestBit (on)]);

    for (int j = 0; j < n; ++j)
    {
        v.pulseCountdown -= 1.0;
        if (v.pulseCountdown <= 0.0)
        {
            v.pulseCountdown += c.grainSpacing;
            const unsigned before = v.pulseOn;
            startFormantGrain (v, c, b.pos[j]);
            if (const unsigned started = v.pulseOn & ~before; started != 0)
            {
                const int g = lowestBit (started);
                endsAt[g] = endOf (j, 0.0);
                nextEnd = std::min (nextEnd, endsAt[g]);
                segments[numSegments++] = { g, j, std::min (endsAt[g], n), 0.0, v.pulseAnchor[(size_t) g] };
            }
        }

        // A grain whose age has reached its end stops at this sample, after the start test.
        if (j == nextEnd)
        {
            nextEnd = never;
            for (unsigned on = v.pulseOn; on != 0; on &= on - 1u)
            {
                const int g = lowestBit (on);
                if (endsAt[g] == j)
                    v.pulseOn = (std::uint16_t) (v.pulseOn & ~(1u << g));
                else
                    nextEnd = std::min (nextEnd, endsAt[g]);
            }
        }
    }

    for (int j = 0; j < n; ++j)
        b.l[j] = b.r[j] = 0.0f;

    for (int g = 0; g < Engine::maxFormantGrains; ++g)
    {
        for (int s = 0; s < numSegments; ++s)
        {
            const auto& segment = segments[s];
            if (segment.slot != g)
                continue;
            addGrainSegment (v, c, segment, b);
            // The grain's age after the run (only a grain still playing keeps it).
            if (segment.end == n)
                v.pulseAge[(size_t) g] = segment.age + (double) (n - segment.start);
        }
    }

    for (int j = 0; j < n; ++j)
    {
        b.l[j] *= c.grainGain;
        b.r[j] *= c.grainGain;
    }
}

//==============================================================================
/** Renders n clean samples of a voice into the output (see the top of this file). Returns the
    samples rendered, fewer than n when the release or the decay ends the voice. */
template <int mode, bool stereoOut>
inline int cleanRun (Engine::Voice& v, const VoicePlan& c, float* outL, float* outR, int n) noexcept
{
    RunBuffers b;
    n = cleanGains (v, c, n, b.gain);

    double pos = v.pos;
    for (int j = 0; j < n; ++j)
    {
        b.pos[j] = pos;
        pos += c.signedStep;
    }
    v.pos = pos;

    if constexpr (mode == 0)
    {
        repitchReads (c, b, n);
    }
    else if constexpr (mode == 1)
    {
        warpPhases (v, c, b, n);
        warpReads (c, b, n);
    }
    else
    {
        formantReads (v, c, b, n);
    }

    if constexpr (stereoOut)
    {
        for (int j = 0; j < n; ++j)
        {
            outL[j] += b.l[j] * b.gain[j];
            outR[j] += b.r[j] * b.gain[j];
        }
    }
    else
    {
        for (int j = 0; j < n; ++j)
            outL[j] += 0.5f * (b.l[j] + b.r[j]) * b.gain[j];
    }
    return n;
}

} // namespace ql::voicerender
