#pragma once

#include "engine/sounds/SynthKit.h"

#include <cmath>

/** Resonators shared by the vox and FX recipes of the built-in sounds.

    (The edge-corrected saw and square live in SynthKit.h beside the other shared steps.)
*/
namespace ql::synth
{

/** Two-pole resonator y = (1 - r) x + 2 r cos(w) y1 - r^2 y2 with r = exp(-pi B / rate).

    All coefficients start at 0, so an instance outputs 0 until setCoefficients() is first
    called; the state carries on across later coefficient updates. */
struct Resonator
{
    double gain = 0.0, feedback1 = 0.0, feedback2 = 0.0;
    double y1 = 0.0, y2 = 0.0;

    /** Centre `freqHz` and bandwidth `bandwidthHz`, both at the synthesis rate. */
    void setCoefficients (double freqHz, double bandwidthHz) noexcept
    {
        const double r = std::exp (-pi * bandwidthHz / rate);
        gain = 1.0 - r;
        feedback1 = 2.0 * r * std::cos (twoPi * freqHz / rate);
        feedback2 = r * r;
    }

    double process (double x) noexcept
    {
        const double y = gain * x + feedback1 * y1 - feedback2 * y2;
        y2 = y1;
        y1 = y;
        return y;
    }
};

} // namespace ql::synth
