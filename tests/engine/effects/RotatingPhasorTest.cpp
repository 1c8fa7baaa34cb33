// The rotating phasor that drives the width chorus and the tape echo's wow: it must follow the
// sine and cosine of its phase, forwards, across the phase's wrap and the chunk restarts.

#include "engine/dsp/RotatingPhasor.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (RotatingPhasor, FollowsTheSineAndCosineOfItsPhaseAcrossWrapsAndChunks)
{
    for (const double step : { 0.55 / 44100.0, 0.6 / 192000.0, 0.01 })
    {
        double phase = 0.97; // wraps early
        for (int chunk = 0; chunk < 40; ++chunk)
        {
            ql::RotatingPhasor phasor (phase, step);
            for (int i = 0; i < 4096; ++i)
            {
                phasor.advance (phase, step);
                ASSERT_GE (phase, 0.0);
                ASSERT_LT (phase, 1.0);
                const double angle = juce::MathConstants<double>::twoPi * phase;
                ASSERT_NEAR (phasor.s, std::sin (angle), 1e-9) << "step " << step << " chunk " << chunk;
                ASSERT_NEAR (phasor.c, std::cos (angle), 1e-9) << "step " << step << " chunk " << chunk;
            }
        }
    }
}
