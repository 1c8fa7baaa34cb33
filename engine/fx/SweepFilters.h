#pragma once

#include "engine/dsp/LinearRamp.h"

#include <array>
#include <cstdint>

namespace ql
{

/**
    The low-pass (darkening) and high-pass (thinning) sweeps. Their cutoffs follow the
    chunk's filter amounts; a 30 ms cross-fade bypasses both when the amounts are at rest,
    and a 20 ms gain mutes the signal as either filter closes all the way. Both filters run
    in every chunk so their state is always current; over silence with their state at rest they
    stay at rest and put out +0, which a chunk of silence then takes without running them.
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

    /** Whether a silent chunk with both filters at rest skips them (the same samples come out);
        off only to check that it does. */
    bool skipSilence = true;
    /** Parts of chunks that went that way, for tests. */
    std::int64_t skippedParts = 0;

private:
    /** A two-channel state-variable filter in trapezoidal form at a Q of 1/sqrt 2, low- or
        high-pass: the arithmetic of JUCE's StateVariableTPTFilter, step for step, so it sounds
        the same, inline and with its state in view. */
    struct Svf
    {
        void setCutoff (float hz, double sampleRate) noexcept;
        void reset() noexcept { s1 = { 0.0f, 0.0f }; s2 = { 0.0f, 0.0f }; }
        bool atRest() const noexcept { return s1[0] == 0.0f && s1[1] == 0.0f && s2[0] == 0.0f && s2[1] == 0.0f; }
        /** Clears states too small to matter, as JUCE's filter does at the end of a block. */
        void snapToZero() noexcept;

        template <bool highPass>
        float process (int channel, float x) noexcept
        {
            float& ls1 = s1[(size_t) channel];
            float& ls2 = s2[(size_t) channel];
            const float yHP = h * (x - ls1 * (g + R2) - ls2);
            const float yBP = yHP * g + ls1;
            ls1 = yHP * g + yBP;
            const float yLP = yBP * g + ls2;
            ls2 = yBP * g + yLP;
            return highPass ? yHP : yLP;
        }

        float cutoff = -1.0f;
        float g = 0.0f, h = 1.0f;
        float R2 = (float) (1.0 / (double) (float) (1.0 / 1.4142135623730951));
        std::array<float, 2> s1 {}, s2 {};
    };

    double sampleRate = 44100.0;
    Svf lpFilter, hpFilter;
    float lastLpAmount = -1.0f, lastHpAmount = -1.0f, lpCutoff = 0.0f, hpCutoff = 0.0f;
};

} // namespace ql
