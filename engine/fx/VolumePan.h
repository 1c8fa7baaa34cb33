#pragma once

#include <algorithm>
#include <cmath>

namespace ql
{

/** Decibels to gain; anything at or below −100 dB is silence. */
inline float dbToGain (float db) noexcept
{
    return db > -100.0f ? std::pow (10.0f, db / 20.0f) : 0.0f;
}

/**
    Gain of the Vol lane value u (0..1): decibels linear in u from `volStartDb` at 0.04
    up to 0 dB at 1, and below 0.04 a straight fade from the `volStartDb` level to silence.
*/
inline float volLaneGain (float u, float volStartDb) noexcept
{
    if (u < 0.04f)
        return dbToGain (volStartDb) * u / 0.04f;
    return dbToGain (volStartDb * (1.0f - u) / 0.96f);
}

/**
    Target of the volume ramp for one chunk. In the drop gap (running, a gap set, tails not
    kept) the whole output goes to silence.
*/
inline float volumeTargetGain (float volLane, float volStartDb, float outDb, float modVolumeGain,
                               bool inDropGapSilence) noexcept
{
    if (inDropGapSilence)
        return 0.0f;
    return modVolumeGain * volLaneGain (volLane, volStartDb) * dbToGain (outDb);
}

/** Pan position with the global LFO's Pan target applied. */
inline float lfoPanPosition (float panPos, float lfoValue, float lfoDepthAmount) noexcept
{
    return std::clamp (panPos + (2.0f * lfoValue - 1.0f) * lfoDepthAmount, -1.0f, 1.0f);
}

/** Gains of the pan law for one position: mid to left and right, and the side factor. */
struct PanGains
{
    bool active = false; // false: the pair passes untouched
    float midL = 1.0f, midR = 1.0f, side = 1.0f;
};

/**
    Pan law: the mid part follows sine/cosine with +3 dB at the hard side, the side part
    shrinks linearly with |p|, so a hard pan is mono on one speaker. The centre (and
    anything within 0.001 of it) leaves the pair untouched.
*/
inline PanGains panGains (float p) noexcept
{
    PanGains g;
    if (std::abs (p) <= 0.001f)
        return g;

    constexpr float quarterPi = 0.785398163397448f;
    constexpr float root2 = 1.41421356237310f;
    const float theta = (p + 1.0f) * quarterPi;
    g.active = true;
    g.midL = root2 * std::cos (theta);
    g.midR = root2 * std::sin (theta);
    g.side = 1.0f - std::abs (p);
    return g;
}

inline void applyPan (float& l, float& r, const PanGains& g) noexcept
{
    if (! g.active)
        return;
    const float m = (l + r) * 0.5f;
    const float s = (l - r) * 0.5f * g.side;
    l = g.midL * m + s;
    r = g.midR * m - s;
}

inline void applyPan (float& l, float& r, float p) noexcept { applyPan (l, r, panGains (p)); }

} // namespace ql
