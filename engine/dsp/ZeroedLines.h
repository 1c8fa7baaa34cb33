#pragma once

#include <algorithm>
#include <vector>

namespace ql
{

/** Makes `line` `length` zeros, writing each sample once: a line of another length is replaced by
    fresh storage (zeroed as it is allocated, the old storage freed), one of the same length is
    cleared in place. Allocates: never on the audio thread. */
inline void clearLine (std::vector<float>& line, int length)
{
    const auto n = (size_t) std::max (length, 0);
    if (line.size() == n)
    {
        std::fill (line.begin(), line.end(), 0.0f);
        return;
    }
    std::vector<float> fresh (n);
    line.swap (fresh);
}

} // namespace ql
