#pragma once

#include <cmath>

namespace ql
{

/** Level beyond which no real signal goes (+120 dBFS). */
inline constexpr float runawayLevel = 1.0e6f;

/** True for a sample that is not a number, infinite, or beyond runawayLevel. */
inline bool isRunaway (float x) noexcept
{
    return ! (std::abs (x) <= runawayLevel);
}

/** The sample, or silence when it has run away. Everything a recursive state (a delay line, a
    filter, a follower) takes in passes through here, so one bad sample can never leave the state
    poisoned or overloaded for longer than the stage's own settling time. */
inline float silenceIfRunaway (float x) noexcept
{
    return isRunaway (x) ? 0.0f : x;
}

/** Sets a follower state that has decayed to inaudible levels to exactly 0, so it never turns denormal. */
inline void flushTiny (float& x) noexcept
{
    if (std::abs (x) < 1.0e-15f)
        x = 0.0f;
}

inline void flushTiny (double& x) noexcept
{
    if (std::abs (x) < 1.0e-15)
        x = 0.0;
}

} // namespace ql
