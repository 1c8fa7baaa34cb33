#pragma once

#include "engine/dsp/LinearRamp.h"

#include <juce_dsp/juce_dsp.h>

namespace ql
{

/**
    The low-pass (darkening) and high-pass (thinning) sweeps. Their cutoffs follow the
    chunk's filter amounts; a 30 ms cross-fade bypasses both when the amounts are at rest,
    and a 20 ms gain mutes the signal as either filter closes all the way. Both filters run
    in every chunk so their state is always current.
*/
class SweepFilters
{
public:
    void prepare (double sampleRate, int maxBlock);
    void reset();

    /** Low-pass cutoff in Hz for an amount 0..1 (20 kHz at 0, 400 Hz at 0.85, 20 Hz at 1), below 0.45 × sampleRate. */
    static float lowPassCutoff (float lpAmount, double sampleRate) noexcept;
    /** High-pass cutoff in Hz for an amount 0..1 (20 Hz at 0, 8 kHz at 0.85, 20 kHz at 1), below 0.45 × sampleRate. */
    static float highPassCutoff (float hpAmount, double sampleRate) noexcept;
    /** Gain target that mutes as either amount goes from 0.95 to 1 (smoothstep). */
    static float closedGainTarget (float hpAmount, float lpAmount) noexcept;

    /** Filters one chunk, or part of one, in place; right may be null. `snap` makes both ramps
        jump. chunkEnds: the chunk ends with these samples; tiny filter states are cleared then. */
    void process (float* left, float* right, int n, float hpAmount, float lpAmount, bool snap,
                  bool chunkEnds = true) noexcept;

    LinearRamp filterMix;   // 0 bypassed, 1 filtered
    LinearRamp closedGain;

private:
    double sampleRate = 44100.0;
    juce::dsp::StateVariableTPTFilter<float> lpFilter, hpFilter;
};

} // namespace ql
