/*
 * Synthesises the fx built-ins. makeFx maps each id to a recipe, and some recipes serve several
 * ids with different arguments. Each recipe sizes the Frame's buffer and fills it from sweeping
 * filters, falling sines and noise. Stereo recipes seed a juce::Random per channel from fixed
 * numbers and run a separate filter per channel. Mono recipes and impactBoom draw from the Frame's
 * own white noise. Moving cutoffs go through limitCutoff each time they change, and fixed ones are
 * held at no more than maxCutoffHz.
 */
#include "engine/sounds/SoundFamilies.h"
#include "engine/sounds/Oscillators.h"

namespace ql::synth
{
namespace
{

constexpr double butterworthDamping = 1.4285714285714286; // k = 1/Q with Q 0.7

/** Resonant noise band sweeping up from 300 Hz to 9 kHz. The noise comes from fixed
    per-channel seeds, so it never depends on the sound's own generator. */
void noiseSweep (Frame& frame)
{
    constexpr double length = 1.2;
    const int n = frame.makeBuffer (length, 2);

    for (int c = 0; c < 2; ++c)
    {
        auto* out = frame.channel (c);
        // Seeds 900 and 901 give each channel its own fixed noise.
        juce::Random g (900 + c);
        Resonator band;

        for (int i = 0; i < n; ++i)
        {
            const double t = timeOf (i);
            // Coefficients change only every 32 samples. By 1.2 s the centre reaches 300 × 30 =
            // 9000 Hz and the second argument has grown from 400 to 1480.
            if (i % 32 == 0)
                band.setCoefficients (300.0 * std::pow (30.0, t / 1.2), 400.0 + 900.0 * t);

            const double y = band.process (noise (g));
            // A 50 ms fade-in and a linear release over the last 100 ms bring both ends to 0.
            const double release = t > 1.1 ? (length - t) / 0.1 : 1.0;
            out[i] = (float) (6.0 * y * std::min (1.0, t / 0.05) * release);
        }
    }
}

/** Sine with an exponentially falling pitch; `modIndex` adds a sub-harmonic phase wobble. */
void pitchDive (Frame& frame, double seconds, double floorHz, double sweepHz, double sweepTime,
                double modIndex, double decay)
{
    const int n = frame.makeBuffer (seconds, 1);
    auto* out = frame.channel (0);
    double phase = 0.0;

    for (int i = 0; i < n; ++i)
    {
        const double t = timeOf (i);
        phase += twoPi * (floorHz + sweepHz * std::exp (-t / sweepTime)) / rate;
        // With modIndex 1.5 (id 58) the phase wobbles at half the carrier rate. Id 19 has no
        // wobble and starts at 90 + 3200 = 3290 Hz.
        const double value = modIndex != 0.0 ? std::sin (phase + modIndex * std::sin (0.5 * phase))
                                             : std::sin (phase);
        out[i] = (float) (value * std::exp (-t / decay));
    }
}

/** Falling sub sine under a low-passed noise burst, identical on both channels. */
void impactBoom (Frame& frame)
{
    const int n = frame.makeBuffer (1.8, 2);
    auto* left = frame.channel (0);
    auto* right = frame.channel (1);
    Svf filter;
    double phase = 0.0;

    for (int i = 0; i < n; ++i)
    {
        const double t = timeOf (i);
        phase += twoPi * (38.0 + 60.0 * std::exp (-t / 0.08)) / rate;
        const double x = frame.white();
        // The low-pass closes from 4400 Hz toward 400 Hz with a 50 ms constant and is set up again
        // every sample.
        filter.setup (limitCutoff (400.0 + 4000.0 * std::exp (-t / 0.05)), butterworthDamping);
        const double low = filter.lowPass (x);
        // One noise draw per sample feeds both channels, so they stay identical.
        const auto value = (float) (0.9 * std::sin (phase) * std::exp (-t / 0.6) + 0.5 * low * std::exp (-4.0 * t));
        left[i] = value;
        right[i] = value;
    }
}

/** Band-passed noise and a quiet saw moving together: up for the riser, down for the downlifter. */
void sweepNoise (Frame& frame, int id, bool rising)
{
    const double length = rising ? 1.0 : 1.2;
    const int n = frame.makeBuffer (length, 2);

    for (int c = 0; c < 2; ++c)
    {
        auto* out = frame.channel (c);
        juce::Random g (id + 700 + c);
        Svf filter;
        double p = 0.0;

        for (int i = 0; i < n; ++i)
        {
            const double t = timeOf (i);
            // q runs from 0 to just below 1 across the buffer, so the sweep shape does not depend
            // on the length.
            const double q = i / (double) n;

            // The riser goes from 300 Hz toward 9 kHz. The downlifter goes from 9 kHz toward 300
            // Hz.
            const double cutoff = rising ? 300.0 * std::pow (30.0, q) : 9000.0 * std::pow (1.0 / 30.0, q);
            filter.setup (limitCutoff (cutoff), 0.5);
            const double bp = filter.bandPass (noise (g));

            // The saw covers three octaves the same way: 200 to 1600 Hz going up, 1600 to 200 Hz
            // going down.
            const double sawHz = rising ? 200.0 * std::pow (2.0, 3.0 * q) : 1600.0 * std::pow (2.0, -3.0 * q);
            const double d = sawHz / rate;
            p += d;
            if (p >= 1.0)
                p -= 1.0;
            const double saw = correctedSaw (p, d);

            double amp;
            if (rising)
                amp = std::min (1.0, 1.4 * q) * (q > 0.95 ? (1.0 - q) / 0.05 : 1.0);
            else
                amp = (1.0 - q) * std::min (1.0, t / 0.01);

            out[i] = (float) (amp * (1.2 * bp + 0.12 * saw));
        }
    }
}

/** Short burst of noise above 1.5 kHz. */
void noiseHit (Frame& frame)
{
    const int n = frame.makeBuffer (0.35, 2);

    for (int c = 0; c < 2; ++c)
    {
        auto* out = frame.channel (c);
        juce::Random g (800 + c);
        Svf filter (std::min (maxCutoffHz, 1500.0), butterworthDamping);

        for (int i = 0; i < n; ++i)
            out[i] = (float) (filter.highPass (noise (g)) * std::exp (-timeOf (i) / 0.09));
    }
}

/** Square stepping up every 20 ms, crushed to nine levels. */
void glitchBlip (Frame& frame)
{
    const int n = frame.makeBuffer (0.08, 1);
    auto* out = frame.channel (0);
    const double edge = 1250.0 / rate; // edge smoothing stays at the base step
    double p = 0.0;

    for (int i = 0; i < n; ++i)
    {
        const double t = timeOf (i);
        // The frequency steps up by half the base every 20 ms: 1250, 1875, 2500 and 3125 Hz across
        // the 80 ms.
        const double f = 1250.0 * (1.0 + 0.5 * std::floor (t / 0.02));
        p += f / rate;
        if (p >= 1.0)
            p -= 1.0;
        // Scaling by 4 and rounding to the nearest whole number leaves values in steps of 0.25.
        const double level = nearest (4.0 * correctedSquare (p, edge)) / 4.0;
        out[i] = (float) (0.5 * level * std::exp (-t / 0.03));
    }
}

/** A six-sample click ringing through a band-pass, plus a puff of noise. */
void vinylTick (Frame& frame)
{
    const int n = frame.makeBuffer (0.05, 1);
    auto* out = frame.channel (0);
    Svf filter (std::min (maxCutoffHz, 3200.0), 0.5);

    for (int i = 0; i < n; ++i)
    {
        const double t = timeOf (i);
        // The first six samples feed 1 into the band-pass, which then rings on at 3.2 kHz.
        const double band = filter.bandPass (i < 6 ? 1.0 : 0.0);
        const double w = frame.white();
        out[i] = (float) (0.8 * band * std::exp (-t / 0.006) + 0.05 * w * std::exp (-t / 0.01));
    }
}

} // namespace

void makeFx (int id, Frame& frame)
{
    switch (id)
    {
        case 18: noiseSweep (frame); break;
        case 19: pitchDive (frame, 0.2, 90.0, 3200.0, 0.03, 0.0, 0.07); break;
        case 58: pitchDive (frame, 0.25, 180.0, 3800.0, 0.035, 1.5, 0.08); break;
        case 59: impactBoom (frame); break;
        case 60: sweepNoise (frame, id, true); break;
        case 61: sweepNoise (frame, id, false); break;
        case 62: noiseHit (frame); break;
        case 63: glitchBlip (frame); break;
        case 64: vinylTick (frame); break;
        // Other ids leave the frame untouched.
        default: break;
    }
}

} // namespace ql::synth
