#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

namespace ql
{

/**
    The library reverb's design (juce::Reverb: eight parallel damped combs and four series
    all-passes per channel, the right channel's lines 23 samples longer, linear 10 ms parameter
    ramps), computing exactly what juce::Reverb::processStereo computes, sample for sample, but
    with both channels' comb banks worked on as one vector and without a division per line and
    sample. While its input and its whole state are silent it skips the work; a tail that has
    decayed below -108 dB with a silent input (where the library's rounding would keep it
    circling in the lines for ever) is cleared so that it can.
*/
class CombReverb
{
public:
    using Parameters = juce::Reverb::Parameters;

    CombReverb();

    /** Message thread (allocates): sizes the lines for a rate, clears them and lets every ramp
        rest at its target. */
    void prepare (double sampleRate);

    /** Clears the lines (the ramps keep their state). */
    void reset() noexcept;

    /** Sets new targets for the ramps, as juce::Reverb::setParameters does. */
    void setParameters (const Parameters& p) noexcept;

    /** Sets the parameters with every ramp resting at its target, as prepare() leaves them. */
    void restAt (const Parameters& p) noexcept;

    /** Replaces both channels with the reverb's output. */
    void processStereo (float* left, float* right, int n) noexcept;

    /** True while the input and the lines have been silent long enough for the work to be skipped. */
    bool isIdle() const noexcept { return idle; }

    /** Level below which a silent-input tail counts as died away. */
    static constexpr float quietLevel = 4.0e-6f;

private:
    static constexpr int numCombs = 8, numAllPasses = 4;
    static constexpr int combLanes = 2 * numCombs; // left combs, then right combs
    static constexpr int rampBlock = 32;            // samples whose ramp values are worked out together

    void clearLines() noexcept;
    void restartLines() noexcept; // read indices and idle state of lines that hold zeros
    void skip (int n) noexcept;
    /** Takes the ramp steps an idle stretch owes them. */
    void catchUp() noexcept;
    /** Processes n samples; with trackPeak, returns the largest value written into a line. */
    template <bool trackPeak>
    float run (float* left, float* right, int n) noexcept;

    std::vector<float> memory;                        // every line, one after another
    std::array<float*, combLanes> comb {};
    std::array<int, combLanes> combSize {}, combIndex {};
    std::array<float, combLanes> combLast {};
    std::array<float*, 2 * numAllPasses> allPass {};  // left all-passes, then right ones
    std::array<int, 2 * numAllPasses> allPassSize {}, allPassIndex {};
    int longestLine = 1;
    bool vectorStretches = false; // every line at least a stretch long (any rate above about 6 kHz)

    float gain = 0.015f;
    juce::SmoothedValue<float> damping, feedback, dryGain, wetGain1, wetGain2;

    bool idle = true;      // the lines hold nothing but zeros and the input has been silent
    int idleSteps = 0;     // samples the ramps have yet to step through for the idle stretch behind
    int quietSamples = 0;  // samples since a line last took a value above quietLevel
};

} // namespace ql
