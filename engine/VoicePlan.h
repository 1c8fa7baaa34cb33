#pragma once

// What a voice's renderer holds fixed from chunk to chunk: worked out when the voice first
// renders, with the few values the pitch and chop lines move refreshed every chunk.

#include <limits>

namespace ql
{

/** Where grains and the loop crossfade may read: floor(p) >= windowStart and floor(p) + 1 <
    min(windowEnd, frames), as two comparisons on p itself (a baseline x86-64 build has no floor
    instruction, and this runs for every grain and sample). Both comparisons are false for a
    position that is not a number. */
struct ReadWindow
{
    double lowest = 0.0;  // ceil(windowStart): floor(p) >= windowStart exactly when p >= lowest
    double highest = 0.0; // limit - 1: floor(p) + 1 < limit exactly when p < highest

    bool contains (double p) const noexcept { return p >= lowest && p < highest; }
};

/** The constants a voice renders a chunk with. Everything but the values marked "per chunk"
    follows from the voice's start (its sample, window, mode, rate and direction) and the sample
    rate, neither of which changes while the voice plays. */
struct VoicePlan
{
    const float* srcL = nullptr;
    const float* srcR = nullptr;   // srcL again for a one-channel sample
    double lastFrame = 0.0;        // frames - 1: the voice ends once floor(pos) + 1 reaches frames
    double signedStep = 0.0;       // per chunk in Repitch (the read ratio moves it)
    double stepMagnitude = 1.0;    // max (|signedStep|, 1e-9)
    double span = 0.0;             // window span W
    double fadeX = 0.0;            // loop crossfade X
    bool loops = false;
    ReadWindow window;

    double startFade = 0.0, endFade = 0.0;
    float releaseStep = 0.0f;      // per chunk (a transport stop can shorten the release)

    double fixedRatio = 1.0;       // the read ratio without glide: start rate / base rate
    // Warp and Formant: the age up to which every chunk is one clean run at one constant gain
    // while the gate stays ahead (see steadyUntil in VoiceRuns.h); worked out again when reached.
    double steadyUntilAge = -std::numeric_limits<double>::infinity();

    double warpReach = 0.0;        // Warp, per chunk: source distance a grain reads over its length
    double warpReachPerRatio = 0.0; // Warp: warpReach at ratio 1
    double warpPhaseStep = 0.0;    // Warp: 1 / grain length

    double period = 16.0;          // Formant: source period
    double twoPeriod = 32.0;
    double perTwoPeriods = 1.0 / 32.0; // 1 / twoPeriod: where in its window a grain is, per source sample read
    double grainEndAge = 0.0;      // Formant: age at which a grain ends (see formantEndAge)
    // Formant, per chunk: the read ratio the spacing and the gain were worked out for (they
    // move only with glides and chops, so their divisions are kept between chunks).
    double spacingFor = std::numeric_limits<double>::quiet_NaN();
    double grainSpacing = 0.0;     // Formant: output samples between grain starts
    float grainGain = 1.0f;
    float windowKey = 0.0f;        // Formant: the grain window's step per age, its table's key
    int windowTable = -1;          // Formant, per chunk: the engine's window table last found for it
    const float* windowByAge = nullptr; // Formant, per chunk: the grain window at whole ages 0 to windowAges - 1
    int windowAges = 0;

    bool mono() const noexcept { return srcR == srcL; }
};

} // namespace ql
