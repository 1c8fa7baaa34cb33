/*
 * Runs a low-pass and then a high-pass state-variable filter over each sample of a chunk, blends
 * the result with the dry signal through filterMix and scales it by closedGain. process turns the
 * two amounts into cutoffs and caches them, and each filter caches its coefficients the same way.
 * prepare must run before process: it sets the ramp lengths and makes the next chunk recompute
 * every cached value. A silent chunk whose filter states are at rest takes a shortcut that runs
 * only the ramps, or runs nothing when they hold still.
 */
#include "engine/fx/SweepFilters.h"

#include "engine/dsp/Silence.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace ql
{

void SweepFilters::prepare (double sr, int maxBlock)
{
    juce::ignoreUnused (maxBlock);
    sampleRate = sr;
    // No real cutoff equals -1, so the next setCutoff on each filter always computes g and h.
    lpFilter.cutoff = hpFilter.cutoff = -1.0f;
    // The -1 amounts likewise make the next process recompute both cutoffs.
    lastLpAmount = lastHpAmount = -1.0f;
    filterMix.setLengthSeconds (0.03, sr);
    closedGain.setLengthSeconds (0.02, sr);
    reset();
}

void SweepFilters::Svf::setCutoff (float hz, double sr) noexcept
{
    // Only a new cutoff needs its tangent: the same inputs give the same coefficients.
    if (hz == cutoff)
        return;
    cutoff = hz;
    // g is the prewarped integrator gain and h normalises the feedback loop. At 1 kHz and 48 kHz,
    // g = tan(π/48) ≈ 0.0655.
    g = (float) std::tan (juce::MathConstants<double>::pi * hz / sr);
    h = (float) (1.0 / (1.0 + R2 * g + g * g));
}

void SweepFilters::Svf::snapToZero() noexcept
{
    // A state within ±1e-8 becomes exactly 0. So does a NaN, since both comparisons then fail.
    // This lets atRest report the filter as settled.
    for (auto* v : { &s1, &s2 })
        for (auto& x : *v)
            if (! (x < -1.0e-8f || x > 1.0e-8f))
                x = 0.0f;
}

void SweepFilters::reset()
{
    lpFilter.reset();
    hpFilter.reset();
    filterMix.setCurrentAndTarget (0.0f);
    closedGain.setCurrentAndTarget (1.0f);
}

float SweepFilters::lowPassCutoff (float lpAmount, double sr) noexcept
{
    // Negative amounts count as 0. The curve falls exponentially from 20 kHz to 400 Hz over
    // 0..0.85, then from 400 Hz to 20 Hz over 0.85..1. At 0.425 it gives 20000 × 0.02^0.5 ≈ 2828
    // Hz.
    const float x = std::max (lpAmount, 0.0f);
    const float fc = x <= 0.85f ? 20000.0f * std::pow (0.02f, x / 0.85f)
                                : 400.0f * std::pow (0.05f, (x - 0.85f) / (1.0f - 0.85f));
    // The cap keeps the tangent in setCutoff below π/2. At 44100 Hz an amount of 0 gives 19845 Hz
    // rather than 20 kHz.
    return std::min (fc, (float) (0.45 * sr));
}

float SweepFilters::highPassCutoff (float hpAmount, double sr) noexcept
{
    const float y = std::max (hpAmount, 0.0f);
    // The cutoff rises from 20 Hz to 8 kHz over 0..0.85 and on to 20 kHz at 1. At 0.425 it is 20 ×
    // 400^0.5 = 400 Hz.
    const float fc = y <= 0.85f ? 20.0f * std::pow (400.0f, y / 0.85f)
                                : 8000.0f * std::pow (2.5f, (y - 0.85f) / (1.0f - 0.85f));
    return std::min (fc, (float) (0.45 * sr));
}

float SweepFilters::closedGainTarget (float hpAmount, float lpAmount) noexcept
{
    const auto smooth = [] (float u)
    {
        if (u < 0.0f)
            return 0.0f;
        u = std::min (u, 1.0f);
        return u * u * (3.0f - 2.0f * u);
    };
    // Each amount mutes only above 0.95. At 0.975, u = 0.5 and smoothstep gives 0.5, so the gain
    // is 0.5. The min lets the more closed filter decide.
    return std::min (1.0f - smooth ((hpAmount - 0.95f) / 0.05f), 1.0f - smooth ((lpAmount - 0.95f) / 0.05f));
}

void SweepFilters::process (float* left, float* right, int n, float hpAmount, float lpAmount, bool snap,
                            bool chunkEnds) noexcept
{
    // The cutoffs follow the amounts, which mostly hold still from chunk to chunk.
    if (! (lpAmount == lastLpAmount))
    {
        lpCutoff = lowPassCutoff (lpAmount, sampleRate);
        lastLpAmount = lpAmount;
    }
    if (! (hpAmount == lastHpAmount))
    {
        hpCutoff = highPassCutoff (hpAmount, sampleRate);
        lastHpAmount = hpAmount;
    }
    lpFilter.setCutoff (lpCutoff, sampleRate);
    hpFilter.setCutoff (hpCutoff, sampleRate);

    // The mix moves toward the filtered signal once either amount exceeds 0.0005. It returns to
    // dry only when both are at or below that.
    const float mixTarget = (hpAmount > 0.0005f || lpAmount > 0.0005f) ? 1.0f : 0.0f;
    const float gainTarget = closedGainTarget (hpAmount, lpAmount);
    // snap jumps both ramps straight to their targets. Otherwise they glide over the lengths set
    // in prepare.
    if (snap)
    {
        filterMix.setCurrentAndTarget (mixTarget);
        closedGain.setCurrentAndTarget (gainTarget);
    }
    else
    {
        filterMix.setTarget (mixTarget);
        closedGain.setTarget (gainTarget);
    }

    // Silence into filters at rest leaves them at rest and comes out of both as +0 (whatever the
    // sign of the zeros in): the mix below then takes +0 for the filtered sample.
    const bool quiet = skipSilence && n > 0 && lpFilter.atRest() && hpFilter.atRest() && isSilent (left, n)
                    && isSilent (right, n);

    // Commonly both gains hold too, and the zeros in are +0: (+0 + +0 · mix) · gain is +0 for
    // gains of at least +0, so the samples stay as they are.
    const bool still = quiet && ! filterMix.isRamping() && ! closedGain.isRamping()
                    && filterMix.getTarget() >= 0.0f && filterMix.getTarget() <= FLT_MAX
                    && closedGain.getTarget() >= 0.0f && closedGain.getTarget() <= FLT_MAX
                    && isPositiveZero (left, n) && isPositiveZero (right, n);

    if (quiet)
    {
        // When still, the loop runs zero times. Otherwise it takes 0 as the filtered sample and
        // advances only the ramps, which matches what resting filters would output.
        for (int i = 0; i < (still ? 0 : n); ++i)
        {
            const float fm = filterMix.next();
            const float cg = closedGain.next();

            const float xl = left[i];
            left[i] = (xl + (0.0f - xl) * fm) * cg;

            if (right != nullptr)
            {
                const float xr = right[i];
                right[i] = (xr + (0.0f - xr) * fm) * cg;
            }
        }
        // reset turns any -0 in the states into +0. atRest already held, so the filters remain at
        // rest.
        lpFilter.reset();
        hpFilter.reset();
        ++skippedParts;
    }
    else
    {
        for (int i = 0; i < n; ++i)
        {
            const float fm = filterMix.next();
            const float cg = closedGain.next();

            const float xl = left[i];
            // Left uses filter state channel 0 and right uses channel 1, low-pass first, so the
            // two sides never share filter memory.
            const float yl = hpFilter.process<true> (0, lpFilter.process<false> (0, xl));
            left[i] = (xl + (yl - xl) * fm) * cg;

            if (right != nullptr)
            {
                const float xr = right[i];
                const float yr = hpFilter.process<true> (1, lpFilter.process<false> (1, xr));
                right[i] = (xr + (yr - xr) * fm) * cg;
            }
        }
    }

    if (chunkEnds)
    {
        // Clearing tiny tails at the end of each chunk lets states that decay over silence reach
        // atRest, so later silent chunks can skip.
        lpFilter.snapToZero();
        hpFilter.snapToZero();
    }
}

} // namespace ql
