#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

namespace ql
{

/**
    A slow sine and cosine advanced by one complex multiply per sample instead of two calls to
    the library's trigonometry.

    Made afresh for each chunk from the owner's phase (0..1), which the owner keeps and advances
    alongside: the phasor's rounding then never builds up past a chunk.
*/
struct RotatingPhasor
{
    RotatingPhasor (double phase, double step) noexcept
        : rotC (std::cos (juce::MathConstants<double>::twoPi * step)),
          rotS (std::sin (juce::MathConstants<double>::twoPi * step)),
          s (std::sin (juce::MathConstants<double>::twoPi * phase)),
          c (std::cos (juce::MathConstants<double>::twoPi * phase))
    {
    }

    /** Moves phase (wrapped to 0..1) and the phasor on by one step. */
    void advance (double& phase, double step) noexcept
    {
        phase += step;
        if (phase >= 1.0)
            phase -= 1.0;
        const double nextS = s * rotC + c * rotS;
        c = c * rotC - s * rotS;
        s = nextS;
    }

    double rotC, rotS;
    double s, c; // sine and cosine of the current phase
};

} // namespace ql
