#pragma once

#include <cmath>

namespace ql
{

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
