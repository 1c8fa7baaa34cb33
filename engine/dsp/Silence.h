#pragma once

namespace ql
{

/** True when every sample is zero (of either sign); null counts as silent. A stage whose state
    is all zero may then put out what its processing would (zeros, in their known sign) and move
    on only what advances regardless, instead of running its filters and lines over the zeros. */
inline bool isSilent (const float* x, int n) noexcept
{
    if (x == nullptr)
        return true;
    bool loud = false;
    for (int i = 0; i < n; ++i)
        loud |= x[i] != 0.0f;
    return ! loud;
}

} // namespace ql
