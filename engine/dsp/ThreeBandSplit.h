#pragma once

#include <array>

namespace ql
{

/**
    Three bands of a stereo signal by fourth-order Linkwitz-Riley crossovers: low and rest at the
    low edge, mid and high of the rest at the high edge, and the low band through the high edge's
    all-pass so that the three sum flat. Computes, sample for sample, what three
    juce::dsp::LinkwitzRileyFilter<float> (low-pass split, low-pass split, all-pass) compute, but
    both channels at once and a block at a time with the state in locals, instead of one call per
    sample, channel and filter.
*/
class ThreeBandSplit
{
public:
    /** The three bands of a block, each channel's in its own buffer. */
    struct Bands
    {
        float* low[2];
        float* mid[2];
        float* high[2];
    };

    /** Sets the rate (keeping the crossover frequencies) and clears the state. */
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;

    void setLowCrossover (float hz) noexcept;
    void setHighCrossover (float hz) noexcept;

    /** Splits n samples of each channel into the bands (the outputs may not alias the inputs or
        each other).
        A channel that is not used can be fed zeros: its state then stays at rest. */
    void process (const float* left, const float* right, int n, const Bands& out) noexcept;

    /** Sets state values that have decayed to almost nothing to 0, as the library filter's
        snapToZero does, so they never turn denormal. */
    void snapToZero() noexcept;

private:
    /** The coefficients of one crossover frequency, rounded as the library filter rounds them. */
    struct Coefficients
    {
        float g = 0.0f, r2 = 0.0f, h = 0.0f;
    };
    static Coefficients coefficientsFor (float hz, double sampleRate) noexcept;

    double sampleRate = 44100.0;
    float lowHz = 2000.0f, highHz = 2000.0f; // the library filter's defaults
    Coefficients low, high;

    // Per channel: the low split's two sections, the high split's two, the all-pass's one.
    using State = std::array<float, 2>;
    State lowS1 {}, lowS2 {}, lowS3 {}, lowS4 {};
    State highS1 {}, highS2 {}, highS3 {}, highS4 {};
    State apS1 {}, apS2 {};
};

} // namespace ql
