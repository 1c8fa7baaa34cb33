#include "engine/Lfo.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace ql
{

namespace
{
    constexpr double twoPi = 6.283185307179586476925286766559;

    float clampRate (float rate) noexcept
    {
        return rate > 0.0f ? std::min (rate, 1.0f) : 0.0f; // NaN counts as 0
    }

    std::uint32_t hashCycle (std::int64_t cycle) noexcept
    {
        auto h = static_cast<std::uint32_t> (static_cast<std::uint64_t> (cycle) & 0xFFFFFFFFu);
        h *= 0x9E3779B1u;
        h ^= 0x9E3779B9u;
        h ^= h >> 15;
        h *= 0x2C1B3C6Du;
        h ^= h >> 12;
        h *= 0x297A2D39u;
        h ^= h >> 15;
        return h;
    }

    /** A number with a full stop as decimal mark whatever the locale: `decimals` fixed decimals,
        or with decimals < 0 the shortest general form with at most six significant digits.
        (std::ostream, which juce::String uses, follows the global C++ locale's decimal mark.) */
    juce::String formatNumber (double value, int decimals)
    {
        char buffer[400]; // fixed notation of the largest doubles needs over 300 digits
        const auto result = decimals >= 0
            ? std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::fixed, decimals)
            : std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::general, 6);

        if (result.ec != std::errc())
            return "0";
        return juce::String (buffer, (size_t) (result.ptr - buffer));
    }
} // namespace

double laneCyclesPerBeat (float rate, bool sync, double bpm) noexcept
{
    if (sync)
        return lfoDivisions[(size_t) divisionIndex (rate)];

    return laneLfoFreeHz (rate) * 60.0 / (bpm > 1.0 ? bpm : 1.0);
}

double lfoCyclesPerBeat (float rate, bool sync, double bpm) noexcept
{
    if (sync)
        return lfoDivisions[(size_t) divisionIndex (rate)];

    return lfoFreeHz (rate) * 60.0 / (bpm > 1.0 ? bpm : 1.0);
}

double roundHalfEven (double x) noexcept
{
    // Spelled out rather than left to the floating-point environment's rounding mode.
    const double lower = std::floor (x);
    const double diff = x - lower;
    if (diff > 0.5)
        return lower + 1.0;
    if (diff < 0.5)
        return lower;
    return std::fmod (lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

int divisionIndex (float rate) noexcept
{
    // 9 x a float is exact in double, so ties are real ties.
    const double x = 9.0 * static_cast<double> (clampRate (rate));
    return std::clamp (static_cast<int> (roundHalfEven (x)), 0, numDivisions - 1);
}

double laneLfoFreeHz (float rate) noexcept
{
    return 0.05 * std::pow (800.0, static_cast<double> (clampRate (rate)));
}

double lfoFreeHz (float rate) noexcept
{
    return 0.02 * std::pow (100000.0, static_cast<double> (clampRate (rate)));
}

float lfoValue (int shape, double phase, std::int64_t cycle) noexcept
{
    const double p = phase;
    double v = 0.0;

    switch (shape)
    {
        case lfoTriangle: v = 1.0 - 2.0 * std::min (p, 1.0 - p); break;
        case lfoSquare:
            v = 0.5 + 0.5 * static_cast<double> (std::tanh (static_cast<float> (6.0 * std::cos (twoPi * p))));
            break;
        case lfoSawDown: v = 1.0 - p; break;
        case lfoSawUp:   v = p; break;
        case lfoScratch:
        {
            const double e = p < 0.5 ? 2.0 * p * p : 1.0 - 2.0 * (1.0 - p) * (1.0 - p);
            v = 0.5 + 0.5 * std::cos (2.0 * twoPi * e);
            break;
        }
        case lfoStairs:
            // Capped at the last step so a phase that rounds up to 1 cannot step below 0.
            v = 1.0 - std::min (std::floor (4.0 * p), 3.0) / 3.0;
            break;
        case lfoRandom:
            return static_cast<float> (hashCycle (cycle) & 0xFFFFu) / 65535.0f;
        case lfoPump:    v = (1.0 - std::exp (-7.0 * p)) / 0.9990881180344455; break;
        case lfoSine:
        default:         v = 0.5 + 0.5 * std::cos (twoPi * p); break;
    }

    return static_cast<float> (v);
}

PhaseSplit splitPhase (double phase) noexcept
{
    // Beyond 2^62 cycles (or for non-finite input) the phase carries no usable position.
    if (! std::isfinite (phase) || std::abs (phase) > 4.0e18)
        return {};

    const double whole = std::floor (phase);
    PhaseSplit s { phase - whole, static_cast<std::int64_t> (whole) };

    if (s.frac >= 1.0) // a tiny negative phase can round to exactly 1
    {
        s.frac = 0.0;
        ++s.cycle;
    }
    return s;
}

float lfoValueAtPhase (int shape, double phase) noexcept
{
    const auto s = splitPhase (phase);
    return lfoValue (shape, s.frac, s.cycle);
}

float laneLfoWave (const LaneLfo& lfo, double beats, double bpm, double rampBeats) noexcept
{
    const double f0 = laneCyclesPerBeat (lfo.rate, lfo.sync, bpm);
    double phase = f0 * beats;

    if (lfo.ramp && rampBeats > 0.0)
    {
        const double f1 = laneCyclesPerBeat (lfo.to, lfo.sync, bpm);
        const double k = std::pow (3.0, static_cast<double> (std::clamp (lfo.curve, -1.0f, 1.0f)));
        const double w = std::clamp (beats, 0.0, rampBeats);
        // Integral of the bent rate ramp f0 + (f1 - f0) x (w / R)^k. Outside the ramp the rate
        // holds its nearest end: f0 before the build start, f1 after the build end.
        const double outside = beats < 0.0 ? f0 * beats : f1 * (beats - w);
        phase = f0 * w + (f1 - f0) * rampBeats / (k + 1.0) * std::pow (w / rampBeats, k + 1.0) + outside;
    }

    return lfoValueAtPhase (lfo.shape, phase);
}

juce::String lfoRateText (float rate, bool sync)
{
    if (sync)
        return divisionNames[(size_t) divisionIndex (rate)];

    return hzText (lfoFreeHz (rate));
}

juce::String hzText (double hz)
{
    if (hz >= 1000.0)
        return formatNumber (hz / 1000.0, 2) + " kHz";
    if (hz < 1.0)
        return formatNumber (hz, 3) + " Hz";
    if (hz < 10.0)
        return formatNumber (hz, 2) + " Hz";
    if (hz < 100.0)
        return formatNumber (hz, 1) + " Hz";

    return formatNumber (hz, -1) + " Hz";
}

//==============================================================================
float globalLfoVolumeGain (float depthAmount, float v) noexcept
{
    return depthAmount > 0.001f ? 1.0f - depthAmount * (1.0f - v) : 1.0f;
}

double advanceModPhase (double phase, float rate, int numSamples, double sampleRate) noexcept
{
    if (sampleRate > 0.0)
        phase += lfoFreeHz (rate) * static_cast<double> (numSamples) / sampleRate;

    if (phase > 1.0e6)
        phase = std::fmod (phase, 1.0);

    return phase;
}

double modSlotPhase (const ModSlot& slot, double buildPos, double freePhase) noexcept
{
    return slot.sync ? lfoDivisions[(size_t) divisionIndex (slot.rate)] * buildPos : freePhase;
}

bool modSlotActive (const ModSlot& slot) noexcept
{
    return slot.on && std::abs (slot.depth) >= 0.001f && slot.target >= 0 && slot.target < numModTargets;
}

float modContribution (const ModSlot& slot, float u) noexcept
{
    return slot.depth * (modTargetIsBipolar (slot.target) ? 2.0f * u - 1.0f : u);
}

float modVolumeFactor (float depth, float u) noexcept
{
    const float d = std::abs (depth);
    return depth >= 0.0f ? 1.0f - d * (1.0f - u) : 1.0f - d * u;
}

} // namespace ql
