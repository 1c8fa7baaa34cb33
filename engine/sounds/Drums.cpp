/*
 * Synthesises the drum-family built-ins. makeDrum picks a recipe by id. Each recipe asks the Frame
 * for a buffer of fixed length and channel count, then fills it sample by sample from oscillators,
 * filtered noise and exponential envelopes. Mono recipes draw noise from the Frame's generator.
 * The stereo hat and metal recipes instead seed a juce::Random per channel from the id, so their
 * noise is fixed and differs between left and right. Each recipe keeps its phases and filter state
 * in locals, so calls share nothing but the Frame.
 */
#include "engine/sounds/SoundFamilies.h"

#include <cmath>

namespace ql::synth
{
namespace
{
/** Id 5: a bright ring over a very short noise click. */
void rimClick (Frame& f)
{
    // The buffer is 90 ms and mono. The 1700 Hz ring has a second partial at 0.29 times its phase,
    // about 493 Hz.
    const int n = f.makeBuffer (0.09, 1);
    float* out = f.channel (0);
    double phi = 0.0, previous = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double t = timeOf (i);
        phi += twoPi * 1700.0 / rate;
        const double w = f.white();
        out[i] = (float) (std::exp (-t / 0.009) * (0.5 * std::sin (phi) + 0.3 * std::sin (0.29 * phi))
                          + std::exp (-t / 0.002) * 0.3 * (w - previous));
        previous = w;
    }
}

/** Ids 6, 7, 8: second-differenced noise over six inharmonic squares (the shaker has no squares). */
void hat (int id, Frame& f)
{
    // Closed hat lasts 80 ms, open hat 500 ms, shaker 160 ms.
    const double length = id == 6 ? 0.08 : (id == 7 ? 0.5 : 0.16);
    const int n = f.makeBuffer (length, 2);
    const double baseHz[6] = { 710.53, 820, 410, 550.22, 984.82, 1195.97 };

    for (int c = 0; c < 2; ++c)
    {
        double hz[6];
        for (int k = 0; k < 6; ++k)
            hz[k] = c == 1 ? baseHz[k] * 1.003 : baseHz[k];
        // The seed depends on id and channel: id 6 gives 342 and 343. Each channel's noise is
        // therefore fixed and distinct.
        juce::Random g (7 * id + 300 + c);
        double theta[6] {};
        double w1 = 0.0, w2 = 0.0;
        float* out = f.channel (c);
        for (int i = 0; i < n; ++i)
        {
            const double t = timeOf (i);
            double metal = 0.0;
            for (int k = 0; k < 6; ++k)
            {
                theta[k] += twoPi * hz[k] / rate;
                // Each square contributes ±1, so metal lies in -6..6 before its 0.05 weight.
                metal += std::sin (theta[k]) > 0.0 ? 1.0 : -1.0;
            }
            const double w = noise (g);
            // The second difference w - 2·w1 + w2 tilts the noise strongly toward high
            // frequencies.
            const double h = w - 2.0 * w1 + w2;
            w2 = w1;
            w1 = w;
            double x;
            if (id == 8)
                x = 0.35 * h * std::min (1.0, t / 0.012) * std::exp (-std::max (0.0, t - 0.012) / 0.045);
            else
                x = (0.35 * h + 0.05 * metal) * std::exp (-t / (id == 6 ? 0.022 : 0.16));
            out[i] = (float) x;
        }
    }
}

/** Id 9: two decaying sines, no noise. */
void wood (Frame& f)
{
    const int n = f.makeBuffer (0.12, 1);
    float* out = f.channel (0);
    double theta1 = 0.0, theta2 = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double t = timeOf (i);
        theta1 += twoPi * 880.0 / rate;
        theta2 += twoPi * 2310.0 / rate;
        out[i] = (float) (0.7 * std::sin (theta1) * std::exp (-t / 0.03) + 0.3 * std::sin (theta2) * std::exp (-t / 0.012));
    }
}

/** Ids 10 (tom) and 11 (punch kick): a saturated sine with a falling pitch. */
void tomOrPunchKick (int id, Frame& f)
{
    const bool kick = id == 11;
    const int n = f.makeBuffer (kick ? 0.5 : 0.35, 1);
    const double decay = kick ? 0.18 : 0.12;
    float* out = f.channel (0);
    double phi = 0.0, previous = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double t = timeOf (i);
        // The kick glides from 158 Hz toward 48 Hz with a 35 ms time constant. The tom glides from
        // 132 Hz toward 92 Hz.
        const double hz = kick ? 48.0 + 110.0 * std::exp (-t / 0.035) : 92.0 + 40.0 * std::exp (-t / 0.05);
        const double w = f.white(); // drawn for the tom too, so both keep the same draw pattern
        const double click = kick ? 0.4 * (w - previous) * std::exp (-t / 0.0015) : 0.0;
        previous = w;
        phi += twoPi * hz / rate;
        // tanh(1.6·sin) rounds the sine toward a square, adding harmonics while staying within ±1.
        const double body = std::tanh (1.6 * std::sin (phi));
        out[i] = (float) (body * std::exp (-t / decay) + click);
    }
}

/** Ids 45, 46, 47: a sine with a small strike pitch drop plus a band-passed noise slap. */
void handDrum (int id, Frame& f)
{
    const double hz = id == 45 ? 330.0 : (id == 46 ? 215.0 : 470.0);
    const double decay = id == 47 ? 0.08 : 0.16;
    const int n = f.makeBuffer (0.35, 1);
    Svf band (2200.0, 0.8333333333333334);
    float* out = f.channel (0);
    double phi = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double t = timeOf (i);
        // The pitch starts 12% high and falls back with a 12 ms constant. For id 45 that means
        // 369.6 Hz at the strike, settling to 330 Hz.
        phi += twoPi * hz * (1.0 + 0.12 * std::exp (-t / 0.012)) / rate;
        const double bp = band.bandPass (f.white());
        out[i] = (float) (std::sin (phi) * std::exp (-t / decay) + 0.35 * bp * std::exp (-t / 0.006));
    }
}

/** Id 48: two band-limited squares through a band-pass, no noise. */
void cowbell (Frame& f)
{
    const int n = f.makeBuffer (0.35, 1);
    // These are per-sample phase steps. The same step is passed to correctedSquare as its edge
    // width.
    const double d1 = 540.0 / rate, d2 = 800.0 / rate;
    Svf band (2640.0, 0.4);
    float* out = f.channel (0);
    double p1 = 0.0, p2 = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double t = timeOf (i);
        p1 += d1;
        // Phases stay in 0..1 and wrap once per cycle. A single subtraction is enough because each
        // step is far below 1.
        if (p1 >= 1.0) p1 -= 1.0;
        p2 += d2;
        if (p2 >= 1.0) p2 -= 1.0;
        const double x = correctedSquare (p1, d1) + correctedSquare (p2, d2);
        // A 0.7-weight strike decaying over 30 ms sits on a 0.3-weight tail decaying over 200 ms.
        out[i] = (float) (band.bandPass (x) * (0.7 * std::exp (-t / 0.03) + 0.3 * std::exp (-t / 0.2)));
    }
}

/** Ids 49, 53, 54, 57: six plain squares at inharmonic ratios plus noise, high-passed. */
void metal (int id, Frame& f)
{
    double length, f0, cutoff;
    switch (id)
    {
        case 49: length = 0.3;  f0 = 820; cutoff = 6000; break;
        case 53: length = 0.07; f0 = 820; cutoff = 9000; break;
        case 54: length = 1.4;  f0 = 480; cutoff = 6000; break;
        // 57 is the only id that reaches this default, because makeDrum sends only 49, 53, 54 and
        // 57 here.
        default: length = 1.1;  f0 = 380; cutoff = 6000; break; // 57
    }
    const auto envelope = [id] (double t)
    {
        switch (id)
        {
            case 49: return std::exp (-t / 0.05) + (t > 0.04 ? 0.5 * std::exp (-(t - 0.04) / 0.09) : 0.0);
            case 53: return std::exp (-t / 0.015);
            case 54: return 0.6 * std::exp (-2.0 * t) + 0.4 * std::exp (-t / 0.05);
            default: return std::min (1.0, t / 0.002) * std::exp (-t / 0.35);
        }
    };
    const double ratios[6] = { 1, 1.342, 1.733, 2, 2.917, 2.402 };
    const int n = f.makeBuffer (length, 2);

    for (int c = 0; c < 2; ++c)
    {
        double hz[6];
        for (int k = 0; k < 6; ++k)
            hz[k] = c == 1 ? f0 * ratios[k] * 1.004 : f0 * ratios[k];
        juce::Random g (3 * id + 500 + c);
        Svf filter (cutoff, 1.25);
        double p[6] {};
        float* out = f.channel (c);
        for (int i = 0; i < n; ++i)
        {
            const double t = timeOf (i);
            double squares = 0.0;
            for (int k = 0; k < 6; ++k)
            {
                p[k] += hz[k] / rate;
                if (p[k] >= 1.0) p[k] -= 1.0;
                // Unlike the cowbell, these squares come straight from the phase with no edge
                // correction.
                squares += p[k] < 0.5 ? 1.0 : -1.0;
            }
            const double x = 0.08 * squares + noise (g);
            const double hp = filter.highPass (x);
            // The last 50 ms fade linearly to 0, so the buffer ends silent whatever the envelope
            // still holds. For the 70 ms crisp hat the fade starts at 20 ms.
            const double fade = t > length - 0.05 ? (length - t) / 0.05 : 1.0;
            out[i] = (float) (0.5 * hp * envelope (t) * fade);
        }
    }
}

/** Ids 55, 56: a saturated sine swept down exponentially, with a 1 ms noise click. */
void sweptKick (int id, Frame& f)
{
    const bool tech = id == 55;
    // Tech falls from 212 Hz to 52 Hz with a 25 ms constant and harder drive. Deep falls from 134
    // Hz to 44 Hz with a 50 ms constant, lasts longer and is driven more gently.
    const double length = tech ? 0.45 : 0.8, endHz = tech ? 52 : 44, sweepHz = tech ? 160 : 90;
    const double sweepTime = tech ? 0.025 : 0.05, drive = tech ? 2.2 : 1.2;
    const double decay = tech ? 0.16 : 0.35, click = tech ? 0.35 : 0.15;
    const int n = f.makeBuffer (length, 1);
    float* out = f.channel (0);
    double phi = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double t = timeOf (i);
        phi += twoPi * (endHz + sweepHz * std::exp (-t / sweepTime)) / rate;
        const double body = std::tanh (drive * std::sin (phi)) * std::exp (-t / decay);
        const double w = f.white();
        // The click is raw white noise decaying with a 1 ms constant, added on top of the body.
        out[i] = (float) (body + click * w * std::exp (-t / 0.001));
    }
}
} // namespace

void makeDrum (int id, Frame& frame)
{
    switch (id)
    {
        case 5: rimClick (frame); break;
        case 6: case 7: case 8: hat (id, frame); break;
        case 9: wood (frame); break;
        case 10: case 11: tomOrPunchKick (id, frame); break;
        case 45: case 46: case 47: handDrum (id, frame); break;
        case 48: cowbell (frame); break;
        case 49: case 53: case 54: case 57: metal (id, frame); break;
        case 55: case 56: sweptKick (id, frame); break;
        // Ids of other families fall through and leave the frame untouched.
        default: break;
    }
}

} // namespace ql::synth
