#pragma once

// Benchmark baseline only, not production code: a textbook look-ahead peak limiter of our own, to
// time the engine's limiter against a plain design at the same look-ahead. The audio is delayed by
// the look-ahead; the gain each sample needs (ceiling / peak) is held for the look-ahead, so it is
// reached before the peak leaves the delay, and smoothed with a one-pole attack and release.

#include <algorithm>
#include <cmath>
#include <vector>

namespace benchpeer
{

class LookaheadLimiter
{
public:
    void prepare (double sampleRate, int lookaheadSamples, float ceiling)
    {
        lookahead = std::max (1, lookaheadSamples);
        ceilingGain = ceiling;
        attack = (float) (1.0 - std::exp (-5.0 / lookahead));
        release = (float) (1.0 - std::exp (-1.0 / (0.08 * sampleRate)));
        for (auto& d : delay)
            d.assign ((size_t) lookahead, 0.0f);
        pos = 0;
        hold = 0;
        held = gain = 1.0f;
    }

    void process (float* left, float* right, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            const float peak = std::max (std::abs (left[i]), std::abs (right[i]));
            const float needed = peak > ceilingGain ? ceilingGain / peak : 1.0f;
            if (needed <= held)
            {
                held = needed;
                hold = lookahead;
            }
            else if (--hold <= 0)
            {
                held = needed;
                hold = 0;
            }
            gain += (held - gain) * (gain > held ? attack : release);

            const float dl = delay[0][(size_t) pos], dr = delay[1][(size_t) pos];
            delay[0][(size_t) pos] = left[i];
            delay[1][(size_t) pos] = right[i];
            if (++pos == lookahead)
                pos = 0;
            left[i] = dl * gain;
            right[i] = dr * gain;
        }
    }

private:
    std::vector<float> delay[2];
    int lookahead = 1, pos = 0, hold = 0;
    float ceilingGain = 1.0f, attack = 1.0f, release = 1.0f, held = 1.0f, gain = 1.0f;
};

} // namespace benchpeer
