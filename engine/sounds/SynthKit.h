#pragma once

#include "engine/Records.h"

#include <juce_core/juce_core.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

/** Shared building blocks of the built-in sound recipes.

    Every built-in sound is a pure function of its id: it is synthesised at a fixed 48000 Hz
    from a juce::Random seeded with id + 1000, so the order and precision of every random
    draw below is part of what the sound is. Presets store only the id, so changing any of
    this changes every factory preset.
*/
namespace ql::synth
{

/** The fixed synthesis rate of every built-in sound, whatever the host runs at. */
constexpr double rate = 48000.0;

constexpr double pi = juce::MathConstants<double>::pi;
constexpr double twoPi = juce::MathConstants<double>::twoPi;

/** Highest cutoff any recipe filter may take (0.45 of the synthesis rate). */
constexpr double maxCutoffHz = 0.45 * rate;

/** Noise value in [-1, 1) from any generator: twice its float draw minus one, in single precision. */
inline float noise (juce::Random& g) noexcept
{
    return 2.0f * g.nextFloat() - 1.0f;
}

/** Adds two seeds the way a 32-bit int sum does (wrapping), then widens the result.
    Sub-generators are seeded from a draw of the sound's generator plus an offset; the
    wrap keeps that well-defined for draws near the top of the int range. */
inline juce::int64 wrappedSeed (int draw, int offset) noexcept
{
    const auto sum = static_cast<std::uint32_t> (draw) + static_cast<std::uint32_t> (offset);
    return static_cast<juce::int64> (static_cast<std::int32_t> (sum));
}

/** The working frame of one built-in sound: the sample being filled and its generator. */
struct Frame
{
    Frame (SampleData& target, int id) : sample (target), rng (static_cast<juce::int64> (id) + 1000) {}

    SampleData& sample;
    juce::Random rng; // seeded with id + 1000; recipes draw from it in sample order

    /** Sets the audio to `channels` x trunc(seconds x 48000) zeroed samples and returns that count. */
    int makeBuffer (double seconds, int channels)
    {
        const int n = std::max (0, static_cast<int> (seconds * rate));
        sample.audio.setSize (channels, n, false, true, false);
        sample.audio.clear();
        return n;
    }

    /** One noise value in [-1, 1) drawn from the sound's generator (single precision). */
    float white() noexcept { return noise (rng); }

    /** One draw in [0, 1) from the sound's generator in double precision. */
    double uniform() noexcept { return rng.nextDouble(); }

    /** Write access to one channel of the audio (also marks the buffer as holding sound). */
    float* channel (int c) { return sample.audio.getWritePointer (c); }

    int numSamples() const noexcept { return sample.audio.getNumSamples(); }
    int numChannels() const noexcept { return sample.audio.getNumChannels(); }
};

/** Time in seconds of sample index n at the synthesis rate. */
inline double timeOf (int n) noexcept
{
    return n / rate;
}

/** Raises a cutoff below 10 Hz to 10 Hz and lowers one above the ceiling to it. */
inline double limitCutoff (double fcHz) noexcept
{
    return fcHz < 10.0 ? 10.0 : std::min (fcHz, maxCutoffHz);
}

/** Whole number nearest to v, halves away from zero. */
inline double nearest (double v) noexcept
{
    return std::round (v);
}

/** Trapezoidal state-variable filter with low-, band- and high-pass outputs. */
struct Svf
{
    Svf() = default;
    Svf (double fcHz, double damping) { setup (fcHz, damping); }

    /** Sets the cutoff (limited to 0.45 x rate; any 10 Hz floor is the caller's) and damping k = 1/Q.
        The state is kept, so a recipe may sweep the cutoff while running. */
    void setup (double fcHz, double damping) noexcept
    {
        const double fc = std::min (fcHz, maxCutoffHz);
        k = damping;
        const double g = std::tan (pi * fc / rate);
        a1 = 1.0 / (1.0 + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }

    /** Runs one sample; the three outputs are then in lp, bp and hp. */
    void step (double x) noexcept
    {
        const double d = x - s2;
        bp = a1 * s1 + a2 * d;
        lp = s2 + a2 * s1 + a3 * d;
        s1 = 2.0 * bp - s1;
        s2 = 2.0 * lp - s2;
        hp = x - k * bp - lp;
    }

    double lowPass (double x) noexcept { step (x); return lp; }
    double bandPass (double x) noexcept { step (x); return bp; }
    double highPass (double x) noexcept { step (x); return hp; }

    double k = 1.0, a1 = 0.0, a2 = 0.0, a3 = 0.0;
    double s1 = 0.0, s2 = 0.0;
    double lp = 0.0, bp = 0.0, hp = 0.0;
};

/** Edge correction of a saw or square step for phase p in [0, 1) and increment d per sample:
    non-zero only within one increment either side of the wrap. */
inline double edgeCorrection (double p, double d) noexcept
{
    if (p < d)
    {
        const double x = p / d;
        return 2.0 * x - x * x - 1.0;
    }
    if (p > 1.0 - d)
    {
        const double x = (p - 1.0) / d;
        return x * x + 2.0 * x + 1.0;
    }
    return 0.0;
}

/** Band-limited (edge-corrected) rising saw in [-1, 1]. */
inline double correctedSaw (double p, double d) noexcept
{
    return 2.0 * p - 1.0 - edgeCorrection (p, d);
}

/** Band-limited (edge-corrected) square: +1 for the first half cycle, -1 for the second. */
inline double correctedSquare (double p, double d) noexcept
{
    double q = p + 0.5;
    q -= std::floor (q);
    return (p < 0.5 ? 1.0 : -1.0) + edgeCorrection (p, d) - edgeCorrection (q, d);
}

} // namespace ql::synth

namespace ql
{

/** Small mono reverb (four damped combs into two allpasses) for one channel of one sound.
    Channel 1 gets slightly longer lines than channel 0 so a stereo pair decorrelates. */
class Room
{
public:
    explicit Room (int channelIndex)
    {
        const double c = channelIndex;
        const double r = synth::rate;
        const double combSeconds[4] = { 0.0297, 0.0371, 0.0411, 0.0437 };
        for (int i = 0; i < 4; ++i)
            combs[(size_t) i].assign ((size_t) (int) ((combSeconds[i] + 0.0011 * c) * r), 0.0);
        allpass1.assign ((size_t) (int) ((0.005 + 0.0003 * c) * r), 0.0);
        allpass2.assign ((size_t) (int) ((0.0017 + 0.0003 * c) * r), 0.0);
    }

    /** Feeds one dry sample and returns the wet one. */
    double process (double x, double feedback, double damping) noexcept
    {
        double sum = 0.0;
        for (size_t i = 0; i < 4; ++i)
        {
            auto& line = combs[i];
            const double y = line[(size_t) combPos[i]];
            stores[i] += (y - stores[i]) * damping;
            line[(size_t) combPos[i]] = stores[i] * feedback + x;
            combPos[i] = (combPos[i] + 1) % (int) line.size();
            sum += y;
        }
        const double a = 0.25 * sum;
        const double o = allpassStep (allpass1, ap1Pos, a);
        return allpassStep (allpass2, ap2Pos, o);
    }

    int combLength (int i) const noexcept { return (int) combs[(size_t) i].size(); }
    int allpassLength (int i) const noexcept { return (int) (i == 0 ? allpass1 : allpass2).size(); }

private:
    static double allpassStep (std::vector<double>& line, int& pos, double in) noexcept
    {
        const double b = line[(size_t) pos];
        const double w = in + 0.5 * b;
        line[(size_t) pos] = w;
        pos = (pos + 1) % (int) line.size();
        return b - 0.5 * w;
    }

    std::vector<double> combs[4];
    int combPos[4] {};
    double stores[4] {};
    std::vector<double> allpass1, allpass2;
    int ap1Pos = 0, ap2Pos = 0;
};

} // namespace ql
