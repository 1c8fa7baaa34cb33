/*
 * Renders snare, clap, snap and rimshot sounds into a Frame, chosen by id in makeSnareClap. Ids
 * 0..4 and 50..52 are fixed recipes. Ids 65..80 and 81..92 are rows of the newSnares and newClaps
 * tables, played by the shared snareModel and clapModel renderers. The table models seed a
 * separate generator per channel (and per clap layer) from one f.rng.nextInt() each, so stereo
 * sides differ, and the calls happen in channel order. Ids outside these ranges leave the frame
 * untouched.
 */
#include "engine/sounds/SoundFamilies.h"

#include <cmath>

namespace ql::synth
{
namespace
{
/** One row of the snare model: a pitched, decaying tone plus band-passed noise,
    optionally through a small room, saturation and a sample-and-hold crusher. */
struct SnareModel
{
    // Times are in seconds and frequencies in Hz. pitchDrop is the fraction added to toneHz at the
    // onset, decaying over 12 ms. noiseQ is passed to the filter as 1 / noiseQ.
    double length, toneHz, partialRatio, toneDecay, pitchDrop, toneLevel;
    double noiseHz, noiseQ, noiseDecay, noiseLevel, highPassHz, clickLevel;
    // A roomMix of 0 skips the room, and a gateTime of 0 disables the gate. crush sets a hold
    // length of (int)(5 * crush) + 1 samples, so 0.6 holds 4 and 1 holds 6.
    double roomMix, roomFeedback, drive, crush, gateTime;
    // 0 renders mono and 1 renders two channels.
    unsigned char stereo;
};

/** Snare model rows for ids 65..80. */
const SnareModel newSnares[16] = {
    // length toneHz ratio toneDec drop toneLvl noiseHz Q noiseDec noiseLvl hpHz click roomMix roomFb drive crush gate stereo
    { 0.28, 200, 1.7,  0.035, 0.4, 0.5,  4500, 0.8, 0.08, 0.9, 1200, 0.6,  0,    0,    0.3, 0,   0,    0 }, // 65 Snare Crack
    { 0.9,  185, 1.6,  0.05,  0.3, 0.7,  3000, 0.7, 0.12, 0.8, 600,  0.3,  0.5,  0.82, 0,   0,   0,    1 }, // 66 Snare Room
    { 0.35, 170, 1.5,  0.05,  0.2, 0.7,  2500, 0.6, 0.11, 0.7, 500,  0.2,  0.1,  0.6,  0.4, 0.6, 0,    0 }, // 67 Snare Dusty
    { 0.3,  240, 1.8,  0.03,  0.6, 0.4,  6000, 0.9, 0.09, 1,   1800, 0.5,  0,    0,    0.2, 0,   0,    0 }, // 68 Snare Trap
    { 0.38, 180, 1.55, 0.06,  0.5, 0.8,  5000, 0.5, 0.14, 0.7, 900,  0.3,  0,    0,    0.1, 0,   0,    0 }, // 69 Snare 909
    { 0.32, 160, 2,    0.07,  0.1, 1,    3200, 1.2, 0.07, 0.5, 700,  0.1,  0,    0,    0,   0,   0,    0 }, // 70 Snare 808
    { 0.22, 320, 1.6,  0.025, 0.3, 0.6,  7000, 0.8, 0.06, 0.8, 2200, 0.5,  0,    0,    0.2, 0,   0,    0 }, // 71 Snare Piccolo
    { 0.45, 200, 1.5,  0.02,  0.1, 0.25, 3500, 0.4, 0.2,  0.9, 1500, 0,    0.1,  0.5,  0,   0,   0,    1 }, // 72 Snare Brush
    { 1.4,  190, 1.6,  0.05,  0.4, 0.7,  3500, 0.7, 0.12, 0.8, 600,  0.4,  0.8,  0.9,  0.1, 0,   0,    1 }, // 73 Snare Big Verb
    { 0.3,  180, 1.6,  0.05,  0.3, 0.7,  3000, 0.7, 0.1,  0.8, 700,  0.3,  0,    0,    0.5, 1,   0,    0 }, // 74 Snare Lofi
    { 0.25, 210, 1.7,  0.03,  0.5, 0.6,  5500, 1,   0.06, 0.9, 1500, 0.5,  0.15, 0.6,  0.6, 0,   0,    0 }, // 75 Snare Tech
    { 0.4,  190, 1.6,  0.045, 0.4, 0.7,  4000, 0.7, 0.12, 0.8, 800,  0.35, 0.2,  0.7,  0.2, 0,   0,    1 }, // 76 Snare House
    { 0.3,  230, 1.7,  0.04,  0.5, 0.7,  5000, 0.8, 0.09, 0.8, 1000, 0.5,  0.15, 0.65, 0.3, 0,   0,    0 }, // 77 Snare Pop
    { 0.2,  260, 1.8,  0.02,  0.2, 0.3,  7500, 1,   0.05, 1,   2500, 0.4,  0,    0,    0,   0,   0,    0 }, // 78 Snare Thin
    { 0.6,  190, 1.6,  0.05,  0.4, 0.7,  3500, 0.7, 0.12, 0.8, 600,  0.4,  0.9,  0.88, 0.2, 0,   0.22, 1 }, // 79 Snare Gated
    { 0.3,  200, 1.7,  0.035, 0.4, 0.6,  4000, 0.8, 0.1,  0.8, 900,  0.9,  0,    0,    0.2, 0,   0,    0 }, // 80 Snare Rim Layer
};

/** One row of the clap model: layered clappers of band-passed noise bursts and a tail. */
struct ClapModel
{
    double length;
    int bursts;
    // Bursts start spacing seconds apart, each with its own burstDecay. The tail starts at the
    // last burst.
    double spacing, burstDecay, bandHz, bandQ, tailDecay, tailLevel;
    double roomMix, roomFeedback, body, crush;
    unsigned char stereo;
    // Each layer is a separately seeded and detuned clapper. All rows use at least one layer.
    int layers;
};

/** Clap model rows for ids 81..92. */
const ClapModel newClaps[12] = {
    // length bursts spacing burstDec bandHz bandQ tailDec tailLvl roomMix roomFb body crush stereo layers
    { 0.6,  4, 0.011, 0.006, 1200, 1.2, 0.14,  0.7,  0.3,  0.75, 0,   0, 1, 3 }, // 81 Clap Big
    { 0.9,  3, 0.01,  0.005, 1300, 1.3, 0.09,  0.6,  0.6,  0.85, 0,   0, 1, 1 }, // 82 Clap Room
    { 0.2,  3, 0.008, 0.004, 1500, 1.5, 0.05,  0.5,  0,    0,    0,   0, 0, 1 }, // 83 Clap Dry
    { 0.4,  4, 0.009, 0.005, 1100, 1.1, 0.12,  0.65, 0,    0,    0,   0, 0, 1 }, // 84 Clap 909
    { 0.45, 3, 0.012, 0.007, 900,  0.9, 0.15,  0.6,  0,    0,    0,   0, 0, 1 }, // 85 Clap 808
    { 0.5,  4, 0.01,  0.005, 1250, 1.2, 0.11,  0.65, 0.15, 0.7,  0.5, 0, 1, 2 }, // 86 Clap Layered
    { 0.3,  2, 0.006, 0.004, 1800, 1.8, 0.06,  0.5,  0,    0,    0.9, 0, 0, 1 }, // 87 Clap Snap
    { 0.35, 3, 0.01,  0.005, 1200, 1.2, 0.09,  0.6,  0.1,  0.6,  0,   1, 0, 1 }, // 88 Clap Lofi
    { 1.3,  4, 0.011, 0.006, 1250, 1.2, 0.12,  0.6,  0.8,  0.9,  0,   0, 1, 2 }, // 89 Clap Wide Verb
    { 0.14, 2, 0.007, 0.004, 1400, 1.4, 0.035, 0.5,  0,    0,    0.2, 0, 0, 1 }, // 90 Clap Short
    { 0.7,  4, 0.012, 0.006, 1150, 1.1, 0.13,  0.65, 0.25, 0.7,  0,   0, 1, 6 }, // 91 Clap Group
    { 0.35, 3, 0.009, 0.004, 1600, 1.4, 0.08,  0.55, 0,    0,    0.4, 0, 1, 2 }, // 92 Clap Trap
};

constexpr double endFadeSeconds = 0.02; // every model sound fades out linearly over this

double endFade (double x, double t, double length) noexcept
{
    // Example: with length 0.3, t = 0.29 scales x by 0.5, reaching 0 at t = length.
    return t > length - endFadeSeconds ? x * (length - t) / endFadeSeconds : x;
}

/** Ids 0-2: sine body with a quick pitch drop over a smoothed first difference of noise. */
void earlySnare (int id, Frame& f)
{
    struct Row { double length, f0, smoothing, toneMix, noiseDecay; };
    static const Row rows[3] = {
        { 0.25, 190, 0.6, 0.6, 0.06 },
        { 0.4, 150, 0.35, 0.8, 0.13 },
        { 0.32, 210, 0.6, 0.25, 0.11 },
    };
    const auto& r = rows[id];
    const int n = f.makeBuffer (r.length, 1);
    float* out = f.channel (0);
    double phi = 0.0, s = 0.0, previous = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double t = timeOf (i);
        // Phase is accumulated so the glide stays continuous. The pitch starts 25% high and
        // settles with a 15 ms time constant.
        phi += twoPi * r.f0 * (1.0 + 0.25 * std::exp (-t / 0.015)) / rate;
        const double w = f.white();
        double tone = std::sin (phi);
        if (id == 1)
            tone += 0.35 * std::sin (1.6 * phi);
        // A first difference of white noise, then one-pole smoothing. A larger smoothing value
        // follows the differenced noise more closely, so the noise is brighter.
        s += ((w - previous) - s) * r.smoothing;
        previous = w;
        // The tone decay is a fixed 40 ms for all three rows. Only the noise decay comes from the
        // row.
        out[i] = (float) (r.toneMix * tone * std::exp (-t / 0.04) + 0.7 * s * std::exp (-t / r.noiseDecay));
    }
}

/** Ids 3-4: a few noise bursts and a tail; channels use fixed seeds, not the sound's generator. */
void earlyClap (int id, Frame& f)
{
    const bool wide = id == 4;
    const double length = wide ? 0.45 : 0.3;
    const int channels = wide ? 2 : 1;
    const double tailStart = wide ? 0.031 : 0.021;
    const double tailDecay = wide ? 0.11 : 0.07;
    const int n = f.makeBuffer (length, channels);

    for (int c = 0; c < channels; ++c)
    {
        // On the wide clap, the right channel's second burst starts 2 ms later, which gives the
        // stereo spread. The fourth start is used only when four bursts play.
        const double starts[4] = { 0.0, wide ? 0.01 + 0.002 * c : 0.01, 0.021, 0.031 };
        const int bursts = wide ? 4 : 3;
        // The seed depends only on id and channel, so these two claps render identically every
        // time.
        juce::Random g (13 * c + id + 77);
        float* out = f.channel (c);
        double s = 0.0, y = 0.0, previous = 0.0;
        for (int i = 0; i < n; ++i)
        {
            const double t = timeOf (i);
            const double w = noise (g);
            s += 0.45 * ((w - previous) - s);
            previous = w;
            double b = 0.0;
            for (int k = 0; k < bursts; ++k)
                if (starts[k] <= t)
                    b = std::max (b, std::exp (-(t - starts[k]) / 0.0055));
            // The tail begins at the last burst's start. The output takes the larger of the burst
            // and tail envelopes.
            const double tail = t >= tailStart ? 0.6 * std::exp (-(t - tailStart) / tailDecay) : 0.0;
            y += 0.5 * (s - y);
            out[i] = (float) (1.4 * std::max (b, tail) * y);
        }
    }
}

/** Ids 50 (finger snap) and 51 (tight clap): band-passed noise under a short envelope. */
void noiseBand (int id, Frame& f)
{
    const bool snap = id == 50;
    const int n = f.makeBuffer (snap ? 0.12 : 0.2, 1);
    // Each reciprocal Q matches the 1 / Q form used in snareModel: snap uses Q 3 at 2100 Hz, and
    // the tight clap uses Q 1.4 at 1300 Hz.
    Svf band (snap ? 2100.0 : 1300.0, snap ? 0.3333333333333333 : 0.7142857142857143);
    float* out = f.channel (0);
    for (int i = 0; i < n; ++i)
    {
        const double t = timeOf (i);
        const double bp = band.bandPass (f.white());
        double e;
        if (snap)
        {
            e = std::exp (-t / 0.018);
        }
        else
        {
            e = std::exp (-t / 0.004);
            // The tight clap has three 4 ms bursts at 0, 7 and 14 ms.
            if (t >= 0.007) e = std::max (e, std::exp (-(t - 0.007) / 0.004));
            if (t >= 0.014) e = std::max (e, std::exp (-(t - 0.014) / 0.004));
            // From 14 ms, a 0.55-level tail with a 45 ms decay keeps the last burst ringing.
            if (t >= 0.014) e = std::max (e, 0.55 * std::exp (-(t - 0.014) / 0.045));
        }
        out[i] = (float) (1.6 * bp * e);
    }
}

/** Id 52: noise click, a dropping 330 Hz ring and high-passed noise. */
void rimshot (Frame& f)
{
    const int n = f.makeBuffer (0.22, 1);
    Svf filter (3000.0, 1.4285714285714286);
    float* out = f.channel (0);
    double phi = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double t = timeOf (i);
        const double hp = filter.highPass (f.white());
        phi += twoPi * 330.0 * (1.0 + 0.3 * std::exp (-t / 0.008)) / rate;
        // A second draw per sample, separate from the one feeding the high-pass, drives the 1.5 ms
        // click. The order of the two draws fixes the noise stream.
        const double w2 = f.white();
        out[i] = (float) (0.4 * w2 * std::exp (-t / 0.0015) + 0.6 * std::sin (phi) * std::exp (-t / 0.03)
                          + 0.5 * hp * std::exp (-t / 0.05));
    }
}

void snareModel (const SnareModel& r, Frame& f)
{
    const int channels = r.stereo + 1;
    // JUCE setSize with keepExisting off and clearing extra space on. The length truncates rate *
    // length to whole samples.
    f.sample.audio.setSize (channels, (int) (rate * r.length), false, true, false);
    f.sample.audio.clear();
    const int n = f.numSamples();
    // Example: crush 0.6 holds each quantised value for 4 samples, and crush 1 holds for 6.
    const int hold = (int) (5.0 * r.crush) + 1;

    for (int c = 0; c < channels; ++c)
    {
        Room room (c);
        // One rng draw per channel, mixed with 977 * c, so the left and right noise differ.
        juce::Random g (wrappedSeed (f.rng.nextInt(), 977 * c));
        Svf band (limitCutoff (r.noiseHz), 1.0 / r.noiseQ);
        Svf highPass (limitCutoff (r.highPassHz), 1.4285714285714286);
        float* out = f.channel (c);
        double phi = 0.0, held = 0.0;
        for (int i = 0; i < n; ++i)
        {
            const double t = timeOf (i);
            phi += twoPi * r.toneHz * (1.0 + r.pitchDrop * std::exp (-t / 0.012)) / rate;
            const double tone = (std::sin (phi) + 0.4 * std::sin (r.partialRatio * phi)) * std::exp (-t / r.toneDecay);
            const double w = noise (g);
            const double bp = band.bandPass (w);
            // Adding 0.35 of the raw noise lets broadband hiss through the high-pass alongside the
            // band.
            const double h = highPass.highPass (bp + 0.35 * w);
            double x = r.clickLevel * w * std::exp (-t / 0.0015) + r.noiseLevel * h * std::exp (-t / r.noiseDecay)
                       + r.toneLevel * tone;
            if (r.roomMix > 0.0)
            {
                const double wet = room.process (x, r.roomFeedback, 0.65);
                // The gate cuts only the room's wet signal, with a 6 ms fall after gateTime. The
                // dry hit is unaffected.
                const double gate = (r.gateTime > 0.0 && t >= r.gateTime) ? std::exp (-(t - r.gateTime) / 0.006) : 1.0;
                x += r.roomMix * wet * gate;
            }
            if (r.drive > 0.0)
                x = std::tanh (x * (1.0 + 4.0 * r.drive)) / (1.0 + 2.0 * r.drive);
            if (r.crush > 0.0)
            {
                if (i % hold == 0)
                    held = nearest (96.0 * x) / 96.0;
                x = held;
            }
            out[i] = (float) endFade (x, t, r.length);
        }
    }
}

void clapModel (const ClapModel& r, Frame& f)
{
    const int channels = r.stereo + 1;
    f.sample.audio.setSize (channels, (int) (rate * r.length), false, true, false);
    f.sample.audio.clear();
    const int n = f.numSamples();
    // Keeps the summed layers roughly level in power. Three layers give about 0.577, and six give
    // about 0.408.
    const double layerGain = 1.0 / std::sqrt ((double) std::max (1, r.layers));

    for (int c = 0; c < channels; ++c)
    {
        Room room (c);
        // The right channel's bursts are spaced 12% wider, so they drift apart from the left.
        const double spacing = c == 1 ? r.spacing * 1.12 : r.spacing;
        float* out = f.channel (c);

        for (int j = 0; j < r.layers; ++j)
        {
            // One rng draw per layer per channel, taken in channel-major order. The first two
            // draws of each layer's generator set its offset and tuning before any noise is drawn.
            juce::Random g (wrappedSeed (f.rng.nextInt(), 17 * j + 131 * c));
            double offset = 0.0, tuning = 1.0;
            if (j > 0)
            {
                // Only layers after the first are shifted, by up to 18 ms, and retuned to 0.8..1.2
                // of bandHz. Layer 0 stays on the grid.
                offset = 0.018 * g.nextFloat();
                tuning = 0.8 + 0.4 * g.nextFloat();
            }
            Svf band (limitCutoff (r.bandHz * tuning), 1.0 / r.bandQ);
            Svf body (2400.0, 0.4);
            // This includes the layer's offset, so each layer's tail and body start after its own
            // last burst.
            const double lastBurst = (r.bursts - 1) * spacing + offset;

            for (int i = 0; i < n; ++i)
            {
                const double t = timeOf (i);
                const double w = noise (g);
                double e = 0.0;
                for (int b = 0; b < r.bursts; ++b)
                {
                    const double start = b * spacing + offset;
                    if (start <= t)
                        e = std::max (e, std::exp (-(t - start) / r.burstDecay));
                }
                if (t >= lastBurst)
                    e = std::max (e, r.tailLevel * std::exp (-(t - lastBurst) / r.tailDecay));
                double y = 1.5 * band.bandPass (w) * e * layerGain;
                if (r.body > 0.0)
                {
                    const double bodyOut = body.bandPass (w); // runs from the start so it is warm at the tail
                    if (t >= lastBurst)
                        y += std::exp (-(t - lastBurst) / 0.012) * bodyOut * r.body * layerGain;
                }
                // Layers accumulate into the buffer cleared above.
                out[i] = (float) (out[i] + y);
            }
        }

        // The room and crush run in a second pass, over the sum of all layers for this channel.
        const int hold = (int) (5.0 * r.crush) + 1;
        double held = 0.0;
        for (int i = 0; i < n; ++i)
        {
            const double t = timeOf (i);
            double x = out[i];
            if (r.roomMix > 0.0)
                x += r.roomMix * room.process (x, r.roomFeedback, 0.7);
            if (r.crush > 0.0)
            {
                if (i % hold == 0)
                    held = nearest (64.0 * std::tanh (1.5 * x)) / 64.0;
                x = held;
            }
            out[i] = (float) endFade (x, t, r.length);
        }
    }
}
} // namespace

void makeSnareClap (int id, Frame& frame)
{
    if (id >= 0 && id <= 2)
        earlySnare (id, frame);
    else if (id == 3 || id == 4)
        earlyClap (id, frame);
    else if (id == 50 || id == 51)
        noiseBand (id, frame);
    else if (id == 52)
        rimshot (frame);
    else if (id >= 65 && id <= 80)
        snareModel (newSnares[id - 65], frame);
    else if (id >= 81 && id <= 92)
        clapModel (newClaps[id - 81], frame);
}

} // namespace ql::synth
