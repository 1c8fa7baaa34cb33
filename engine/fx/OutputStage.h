#pragma once

#include "engine/Settings.h"
#include "engine/dsp/LinearRamp.h"
#include "engine/dsp/ThreeBandSplit.h"

#include <array>
#include <cstdint>
#include <vector>

namespace ql
{

/** Look-ahead of the limiter for a sample rate: 1.5 ms rounded (halves away from zero), at
    least one sample. Every sample the engine renders comes out this late: the plug-in's latency. */
int lookaheadSamples (double sampleRate) noexcept;

/**
    The per-sample end of every control chunk: pan, automatic gain, RMS compressor,
    the gains (global LFO volume, volume ramp, compressor), the sidechain shaper and
    the look-ahead limiter. Every sample leaves `lookahead` samples late, limiter on or
    off, which is the latency the plug-in reports.
*/
class OutputStage
{
public:
    /** What one chunk needs besides the samples themselves. */
    struct ChunkParams
    {
        int chunkStart = 0;             // first sample of the chunk within the render call
        float panPos = 0.0f;
        int lfoTarget = 0;              // 0 Volume, 1 Filter, 2 Pan
        float lfoDepthAmount = 0.0f;
        bool lfoSmoothed = true;
        const float* lfoValues = nullptr; // the global LFO's value per sample of the chunk; null = 1
        bool autoGain = false;
        bool compOn = false;
        float compThresh = -18.0f;
        float compSlope = 0.0f;
        bool limOn = false;
        float ceilingGain = 1.0f;
        bool scOn = false;
        bool scMulti = false;
        float scFollow = 1.0f;          // build amount when the shaper follows it, else 1
        std::array<float, numBands> scDepth { 1.0f, 1.0f, 1.0f };
        const std::array<std::array<float, shaperResolution>, numBands>* shaper = nullptr; // low, mid, high gain curves
        double shaperBeats = 1.0;
        double songPos = 0.0;
        double beatsPerSample = 0.0;    // song beats per sample (0: the shaper stands still)
        double shaperSmooth = 0.0;
        int volumeSwitchAt = -1;        // sample at which the volume ramp takes a new target (gap start, loop point), -1 none
        float volumeTargetAfter = 1.0f;
        bool chunkEnds = true;          // the control chunk ends with these samples: tiny states are cleared
    };

    /** Computes the rate-dependent coefficients and sizes the look-ahead line. */
    void prepare (double sampleRate, int maxBlock);
    /** Resets followers, limiter and shaper state and clears the look-ahead line. */
    void reset();

    /** Moves the multiband shaper's crossovers (low split, upper split with its all-pass). */
    void setLowCrossover (float hz);
    void setHighCrossover (float hz);

    /** Processes one chunk in place; right may be null for a one-channel output. */
    void process (float* left, float* right, int n, const ChunkParams& p,
                  float& compMeter, float& limiterMeter) noexcept;

    LinearRamp volumeGain;        // 5 ms, target set once per chunk by the volume stage
    LinearRamp lfoGainSmoother;   // 1.5 ms, global LFO on Volume
    int lookahead = 1;

    // Follower and limiter state, visible for tests.
    float autoGainLevel = 0.0f, autoGainPeak = 0.0f, autoGainFactor = 1.0f;
    int autoGainState = -1;
    float compLevel = 0.0f, compReduction = 0.0f;
    std::array<float, numBands> shaperGains { 1.0f, 1.0f, 1.0f };
    int limiterHold = 0;
    float limiterTarget = 1.0f, limiterGain = 1.0f;

    /** Whether a silent chunk with the stage at rest takes the short way (the same samples come
        out and the same state is left); off only to check that it does. */
    bool skipSilence = true;
    /** Parts of chunks that went that way, for tests. */
    std::int64_t skippedParts = 0;

private:
    // A call is processed a stretch at a time, each stage over the whole stretch before the next.
    static constexpr int stretch = 64;
    /** Pan, automatic gain, compressor and gains. Returns true, having left the samples alone,
        when all of it comes to silencing runaway samples and one gain, plainGain. */
    bool gainStretch (float* left, float* right, int first, int end, const ChunkParams& p, float& compMeter,
                      float& plainGain) noexcept;
    static void applyPlainGain (float* left, float* right, int first, int end, float g) noexcept;
    void shaperStretch (float* left, float* right, int first, int end, const ChunkParams& p) noexcept;
    /** With plain, applies what gainStretch left (runaway samples silenced, inGain) on the way in. */
    template <bool plain>
    void limiterStretch (float* left, float* right, int first, int end, const ChunkParams& p, float& limiterMeter,
                         float inGain) noexcept;
    void autoGainStep (float& l, float& r) noexcept;
    /** A chunk of +0 samples with every stage at rest: moves on what moves regardless and leaves
        the +0s, which is what the stages would put out. False, having changed nothing, otherwise. */
    bool restChunk (const float* left, const float* right, int n, const ChunkParams& p, float& compMeter,
                    float& limiterMeter) noexcept;
    /** The compressor's knee start as a power, worked out again only when the threshold moves. */
    float kneeStartPower (float threshold) noexcept;
    void firstAutoGainSetting() noexcept;

    double sampleRate = 44100.0;
    float cAgLevel = 0, agPeakDecay = 0, cAgRise = 0, cAgFall = 0, cAgFastFall = 0;
    float cCompDetect = 0, cCompAttack = 0, cCompRelease = 0;
    float limAttack = 0, limRelease = 0;
    int autoGainCountdown = 1;

    std::vector<float> lookaheadLine[2];
    int lookaheadPos = 0;
    bool lookaheadSilent = true; // both lines known to hold only +0
    float kneeThreshold = 0.0f, kneePower = 0.0f;
    bool kneeValid = false;

    // Crossovers of the three-band shaper: low/rest at the low band edge, mid/high and
    // the matching all-pass for the low band at the high edge.
    ThreeBandSplit shaperBands;
};

} // namespace ql
