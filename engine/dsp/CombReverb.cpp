#include "engine/dsp/CombReverb.h"
#include "engine/dsp/Silence.h"
#include "engine/dsp/ZeroedLines.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// The comb bank as vectors where the library's guard against denormals is the one written below
// (Intel: add and take away 0.1); elsewhere the plain loop, which gives the same numbers.
#if defined(__SSE2__) && JUCE_INTEL
 #include <emmintrin.h>
 #define QL_COMB_REVERB_SSE2 1
#else
 #define QL_COMB_REVERB_SSE2 0
#endif

namespace ql
{

namespace
{
    // Line lengths at 44.1 kHz, and the right channel's extra length (the library's tunings).
    constexpr std::array<int, 8> combTunings { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 };
    constexpr std::array<int, 4> allPassTunings { 556, 441, 341, 225 };
    constexpr int stereoSpread = 23;

    #if QL_COMB_REVERB_SSE2
    /** Each lane of x across a whole register. */
    inline void spread (__m128 x, __m128* lanes) noexcept
    {
        lanes[0] = _mm_shuffle_ps (x, x, _MM_SHUFFLE (0, 0, 0, 0));
        lanes[1] = _mm_shuffle_ps (x, x, _MM_SHUFFLE (1, 1, 1, 1));
        lanes[2] = _mm_shuffle_ps (x, x, _MM_SHUFFLE (2, 2, 2, 2));
        lanes[3] = _mm_shuffle_ps (x, x, _MM_SHUFFLE (3, 3, 3, 3));
    }
#endif

    /** The next n values of a ramp (stepped on a copy held in registers, then stored back). */
    inline void rampValues (juce::SmoothedValue<float>& ramp, float* values, int n) noexcept
    {
        if (! ramp.isSmoothing())
        {
            std::fill (values, values + n, ramp.getTargetValue());
            return;
        }
        auto local = ramp;
        for (int i = 0; i < n; ++i)
            values[i] = local.getNextValue();
        ramp = local;
    }

    /** The library's guard against denormals (on Intel it rounds the value to a multiple of
        about 7.5e-9 near zero), applied where the library applies it. */
    inline float undenormalised (float x) noexcept
    {
        JUCE_UNDENORMALISE (x);
        return x;
    }
} // namespace

CombReverb::CombReverb()
{
    // The ramps start where the library's constructor leaves them.
    setParameters (Parameters());
    prepare (44100.0);
}

void CombReverb::prepare (double sampleRate)
{
    jassert (sampleRate > 0.0);
    const auto rate = (std::int64_t) sampleRate;
    const auto length = [rate] (int tuning) { return (int) std::max<std::int64_t> (1, (rate * tuning) / 44100); };

    std::array<int, combLanes> combSizes {};
    std::array<int, 2 * numAllPasses> allPassSizes {};
    size_t total = 0;
    for (int i = 0; i < numCombs; ++i)
    {
        combSizes[(size_t) i] = length (combTunings[(size_t) i]);
        combSizes[(size_t) (numCombs + i)] = length (combTunings[(size_t) i] + stereoSpread);
    }
    for (int i = 0; i < numAllPasses; ++i)
    {
        allPassSizes[(size_t) i] = length (allPassTunings[(size_t) i]);
        allPassSizes[(size_t) (numAllPasses + i)] = length (allPassTunings[(size_t) i] + stereoSpread);
    }
    for (auto s : combSizes)
        total += (size_t) s;
    for (auto s : allPassSizes)
        total += (size_t) s;

    clearLine (memory, (int) total);
    float* next = memory.data();
    longestLine = 1;
    for (int k = 0; k < combLanes; ++k)
    {
        comb[(size_t) k] = next;
        combSize[(size_t) k] = combSizes[(size_t) k];
        next += combSizes[(size_t) k];
        longestLine = std::max (longestLine, combSizes[(size_t) k]);
    }
    vectorStretches = true;
    for (auto size : combSizes)
        vectorStretches = vectorStretches && size >= rampBlock;
    for (auto size : allPassSizes)
        vectorStretches = vectorStretches && size >= rampBlock;

    for (int k = 0; k < 2 * numAllPasses; ++k)
    {
        allPass[(size_t) k] = next;
        allPassSize[(size_t) k] = allPassSizes[(size_t) k];
        next += allPassSizes[(size_t) k];
        longestLine = std::max (longestLine, allPassSizes[(size_t) k]);
    }

    constexpr double smoothTime = 0.01;
    for (auto* ramp : { &damping, &feedback, &dryGain, &wetGain1, &wetGain2 })
        ramp->reset (sampleRate, smoothTime);
    idleSteps = 0;

    restartLines(); // the lines were just zeroed
}

void CombReverb::reset() noexcept
{
    clearLines();
}

void CombReverb::clearLines() noexcept
{
    // A line of zeros sounds the same from any read index, so every index starts afresh.
    std::fill (memory.begin(), memory.end(), 0.0f);
    restartLines();
}

void CombReverb::restartLines() noexcept
{
    combIndex.fill (0);
    allPassIndex.fill (0);
    combLast.fill (0.0f);
    idle = true;
    quietSamples = 0;
}

void CombReverb::setParameters (const Parameters& p) noexcept
{
    const float wetScaleFactor = 3.0f;
    const float dryScaleFactor = 2.0f;
    const float wet = p.wetLevel * wetScaleFactor;
    const bool frozen = p.freezeMode >= 0.5f;
    const float targets[] { frozen ? 0.0f : p.damping * 0.4f, frozen ? 1.0f : p.roomSize * 0.28f + 0.7f,
                            p.dryLevel * dryScaleFactor, 0.5f * wet * (1.0f + p.width), 0.5f * wet * (1.0f - p.width) };

    // A new target starts its ramp from the current value: the steps owed come first.
    const std::array<juce::SmoothedValue<float>*, 5> ramps { &damping, &feedback, &dryGain, &wetGain1, &wetGain2 };
    for (size_t k = 0; k < ramps.size() && idleSteps > 0; ++k)
        if (! (targets[k] == ramps[k]->getTargetValue()))
            catchUp();

    gain = frozen ? 0.0f : 0.015f;
    for (size_t k = 0; k < ramps.size(); ++k)
        ramps[k]->setTargetValue (targets[k]);
}

void CombReverb::restAt (const Parameters& p) noexcept
{
    idleSteps = 0; // the ramps are set outright: the steps owed would change nothing
    setParameters (p);
    for (auto* ramp : { &damping, &feedback, &dryGain, &wetGain1, &wetGain2 })
        ramp->setCurrentAndTargetValue (ramp->getTargetValue());
}

void CombReverb::skip (int n) noexcept
{
    // Owed, not taken: an idle reverb reads no ramp, and is mostly set to rest again (restAt)
    // before it would. Past its end a ramp holds still, so the count may stop growing there.
    idleSteps = (int) std::min<std::int64_t> ((std::int64_t) idleSteps + n, 1 << 30);
}

void CombReverb::catchUp() noexcept
{
    // Each ramp steps on its own, on a copy held in registers, and only while it still moves:
    // the same additions as stepping all five sample by sample, without the ones at rest.
    const int n = idleSteps;
    idleSteps = 0;
    for (auto* ramp : { &damping, &feedback, &dryGain, &wetGain1, &wetGain2 })
    {
        if (! ramp->isSmoothing())
            continue;
        auto local = *ramp;
        for (int i = 0; i < n && local.isSmoothing(); ++i)
            local.getNextValue();
        *ramp = local;
    }
}

void CombReverb::processStereo (float* left, float* right, int n) noexcept
{
    const bool silent = isSilent (left, n) && isSilent (right, n);

    if (idle)
    {
        if (silent)
        {
            // Nothing in, nothing stored: the reverb would put out exact zeros.
            std::fill (left, left + n, 0.0f);
            std::fill (right, right + n, 0.0f);
            skip (n);
            return;
        }
        idle = false;
        catchUp();
    }

    if (! silent)
    {
        quietSamples = 0;
        run<false> (left, right, n);
        return;
    }

    // A tail that has died away with a silent input is cleared once every line has been
    // rewritten since the last value above quietLevel, so the reverb can go idle.
    if (run<true> (left, right, n) > quietLevel)
    {
        quietSamples = 0;
    }
    else
    {
        quietSamples += n;
        if (quietSamples > longestLine)
            clearLines();
    }
}

template <bool trackPeak>
float CombReverb::run (float* left, float* right, int n) noexcept
{
    // The state in locals: the output is float like the state, so writing it would otherwise
    // make the compiler reload every value of the state after every sample.
    auto index = combIndex;
    alignas (16) auto last = combLast;
    auto apIndex = allPassIndex;
    const float inputGain = gain;
    float peak = 0.0f;

    for (int start = 0; start < n;)
    {
        // A stretch in which no line wraps: each line is read and written at base + i.
        int count = std::min (rampBlock, n - start);
        for (int k = 0; k < combLanes; ++k)
            count = std::min (count, combSize[(size_t) k] - index[(size_t) k]);
        for (int k = 0; k < 2 * numAllPasses; ++k)
            count = std::min (count, allPassSize[(size_t) k] - apIndex[(size_t) k]);

        float* base[combLanes];
        for (int k = 0; k < combLanes; ++k)
            base[k] = comb[(size_t) k] + index[(size_t) k];
        float* apBase[2 * numAllPasses];
        for (int k = 0; k < 2 * numAllPasses; ++k)
            apBase[k] = allPass[(size_t) k] + apIndex[(size_t) k];

        float* l = left + start;
        float* r = right + start;

        // The ramps of the stretch, up front.
        float damps[rampBlock], feedbacks[rampBlock], drys[rampBlock], wets1[rampBlock], wets2[rampBlock];
        rampValues (damping, damps, count);
        rampValues (feedback, feedbacks, count);
        rampValues (dryGain, drys, count);
        rampValues (wetGain1, wets1, count);
        rampValues (wetGain2, wets2, count);

        int i = 0;
#if QL_COMB_REVERB_SSE2
        // Four samples at a time. No line is shorter than a stretch, so within one a line only
        // reads what it held before it: the reads and the all-passes run across time as vectors,
        // and only the combs' damping state steps sample by sample (four combs to a vector).
        if (vectorStretches)
        {
            const __m128 tenth = _mm_set1_ps (0.1f), half = _mm_set1_ps (0.5f), one = _mm_set1_ps (1.0f);
            const __m128 gainV = _mm_set1_ps (inputGain);
            const auto guard = [tenth] (__m128 x) { return _mm_sub_ps (_mm_add_ps (x, tenth), tenth); };
            __m128 peakV = _mm_setzero_ps();
            const __m128 absMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));

            for (; i + 4 <= count; i += 4)
            {
                const __m128 inL = _mm_loadu_ps (l + i), inR = _mm_loadu_ps (r + i);
                const __m128 input = _mm_mul_ps (_mm_add_ps (inL, inR), gainV);
                const __m128 damp = _mm_loadu_ps (damps + i), fb = _mm_loadu_ps (feedbacks + i);
                const __m128 undamped = _mm_sub_ps (one, damp);
                __m128 inputs[4], damps4[4], undamped4[4], fb4[4];
                spread (input, inputs);
                spread (damp, damps4);
                spread (undamped, undamped4);
                spread (fb, fb4);

                __m128 outL = _mm_setzero_ps(), outR = _mm_setzero_ps();
                for (int g = 0; g < combLanes / 4; ++g)
                {
                    // Four combs' reads over four samples, turned to four samples' reads of four combs.
                    __m128 c0 = _mm_loadu_ps (base[4 * g] + i), c1 = _mm_loadu_ps (base[4 * g + 1] + i);
                    __m128 c2 = _mm_loadu_ps (base[4 * g + 2] + i), c3 = _mm_loadu_ps (base[4 * g + 3] + i);
                    if (g < 2)
                        outL = _mm_add_ps (_mm_add_ps (_mm_add_ps (_mm_add_ps (outL, c0), c1), c2), c3);
                    else
                        outR = _mm_add_ps (_mm_add_ps (_mm_add_ps (_mm_add_ps (outR, c0), c1), c2), c3);
                    _MM_TRANSPOSE4_PS (c0, c1, c2, c3);

                    __m128 d = _mm_load_ps (last.data() + 4 * g);
                    __m128 w[4];
                    const __m128 reads[4] { c0, c1, c2, c3 };
                    for (int t = 0; t < 4; ++t)
                    {
                        d = guard (_mm_add_ps (_mm_mul_ps (reads[t], undamped4[t]), _mm_mul_ps (d, damps4[t])));
                        w[t] = guard (_mm_add_ps (inputs[t], _mm_mul_ps (d, fb4[t])));
                        if constexpr (trackPeak)
                            peakV = _mm_max_ps (peakV, _mm_and_ps (w[t], absMask));
                    }
                    _mm_store_ps (last.data() + 4 * g, d);
                    _MM_TRANSPOSE4_PS (w[0], w[1], w[2], w[3]);
                    for (int k = 0; k < 4; ++k)
                        _mm_storeu_ps (base[4 * g + k] + i, w[k]);
                }

                // The all-passes in series, both channels, four samples at once.
                for (int j = 0; j < numAllPasses; ++j)
                {
                    const __m128 bl = _mm_loadu_ps (apBase[j] + i), br = _mm_loadu_ps (apBase[numAllPasses + j] + i);
                    const __m128 tl = guard (_mm_add_ps (outL, _mm_mul_ps (bl, half)));
                    const __m128 tr = guard (_mm_add_ps (outR, _mm_mul_ps (br, half)));
                    _mm_storeu_ps (apBase[j] + i, tl);
                    _mm_storeu_ps (apBase[numAllPasses + j] + i, tr);
                    if constexpr (trackPeak)
                        peakV = _mm_max_ps (peakV, _mm_max_ps (_mm_and_ps (tl, absMask), _mm_and_ps (tr, absMask)));
                    outL = _mm_sub_ps (bl, outL);
                    outR = _mm_sub_ps (br, outR);
                }

                const __m128 w1 = _mm_loadu_ps (wets1 + i), w2 = _mm_loadu_ps (wets2 + i), dry = _mm_loadu_ps (drys + i);
                _mm_storeu_ps (l + i, _mm_add_ps (_mm_add_ps (_mm_mul_ps (outL, w1), _mm_mul_ps (outR, w2)), _mm_mul_ps (inL, dry)));
                _mm_storeu_ps (r + i, _mm_add_ps (_mm_add_ps (_mm_mul_ps (outR, w1), _mm_mul_ps (outL, w2)), _mm_mul_ps (inR, dry)));
            }

            if constexpr (trackPeak)
            {
                alignas (16) float peaks[4];
                _mm_store_ps (peaks, peakV);
                peak = std::max ({ peak, peaks[0], peaks[1], peaks[2], peaks[3] });
            }
        }
#endif
        for (; i < count; ++i)
        {
            const float input = (l[i] + r[i]) * inputGain;
            const float damp = damps[i];
            const float fb = feedbacks[i];
            const float undamped = 1.0f - damp;

            // Every comb of both channels: read, damp, feed back, write.
            float out[combLanes];
            for (int k = 0; k < combLanes; ++k)
                out[k] = base[k][i];
            for (int k = 0; k < combLanes; ++k)
            {
                const float damped = undenormalised ((out[k] * undamped) + (last[(size_t) k] * damp));
                last[(size_t) k] = damped;
                const float written = undenormalised (input + (damped * fb));
                base[k][i] = written;
                if constexpr (trackPeak)
                    peak = std::max (peak, std::abs (written));
            }

            float outL = 0.0f, outR = 0.0f;
            for (int j = 0; j < numCombs; ++j)
            {
                outL += out[j];
                outR += out[numCombs + j];
            }

            // The all-passes in series, both channels side by side.
            for (int j = 0; j < numAllPasses; ++j)
            {
                const float bl = apBase[j][i], br = apBase[numAllPasses + j][i];
                const float tl = undenormalised (outL + (bl * 0.5f));
                const float tr = undenormalised (outR + (br * 0.5f));
                apBase[j][i] = tl;
                apBase[numAllPasses + j][i] = tr;
                if constexpr (trackPeak)
                    peak = std::max ({ peak, std::abs (tl), std::abs (tr) });
                outL = bl - outL;
                outR = br - outR;
            }

            l[i] = outL * wets1[i] + outR * wets2[i] + l[i] * drys[i];
            r[i] = outR * wets1[i] + outL * wets2[i] + r[i] * drys[i];
        }

        for (int k = 0; k < combLanes; ++k)
            if ((index[(size_t) k] += count) == combSize[(size_t) k])
                index[(size_t) k] = 0;
        for (int k = 0; k < 2 * numAllPasses; ++k)
            if ((apIndex[(size_t) k] += count) == allPassSize[(size_t) k])
                apIndex[(size_t) k] = 0;
        start += count;
    }

    combIndex = index;
    combLast = last;
    allPassIndex = apIndex;
    return peak;
}

} // namespace ql
