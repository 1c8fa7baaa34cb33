#include "engine/sounds/Normalise.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace ql
{
namespace
{
constexpr float silenceThreshold = 0.00316f; // -50 dB
constexpr int trimMargin = 16;
constexpr int smallestWorthWorking = 3;      // trimmed lengths up to this leave the call a no-op
constexpr double loudnessSeconds = 0.3;
constexpr float targetRms = 0.15848932f;     // -16 dB
constexpr float peakCeiling = 0.4f;
constexpr float levelFloor = 0.000001f;
constexpr double periodWindowSeconds = 0.085;
constexpr double defaultPeriodSeconds = 0.01;
constexpr double smallestWindowEnergy = 1e-9;
constexpr double pitchedThreshold = 0.3;
constexpr double peakFraction = 0.85;

/** trunc(x) as an int, with non-positive or non-numeric values giving 0. */
int truncCount (double x) noexcept
{
    if (! (x > 0.0))
        return 0;
    return x >= (double) std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : (int) x;
}

float levelAt (const juce::AudioBuffer<float>& audio, int index) noexcept
{
    float level = 0.0f;
    for (int c = 0; c < audio.getNumChannels(); ++c)
        level = std::max (level, std::abs (audio.getReadPointer (c)[index]));
    return level;
}

/** A level above which the loudness sums below could overflow a float (a square above 3.4e38). */
constexpr float largestPlainPeak = 4294967296.0f; // 2^32

/** Brings a peak above largestPlainPeak (a float file may hold any finite number) down by a power
    of two, exactly, to just below 1, so every finite level is levelled like any other. */
void bringIntoRange (juce::AudioBuffer<float>& audio)
{
    float peak = 0.0f;
    for (int c = 0; c < audio.getNumChannels(); ++c)
        peak = std::max (peak, audio.getMagnitude (c, 0, audio.getNumSamples()));

    if (! (peak > largestPlainPeak) || ! std::isfinite (peak))
        return;

    const int exponent = std::ilogb (peak) + 1; // peak / 2^exponent lies in [0.5, 1)
    for (int c = 0; c < audio.getNumChannels(); ++c)
    {
        float* x = audio.getWritePointer (c);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            x[i] = std::ldexp (x[i], -exponent);
    }
}

/** Cuts leading and trailing silence; returns false when the loud part is too short to touch. */
bool trimSilence (SampleData& sample)
{
    auto& audio = sample.audio;
    const int count = audio.getNumSamples();
    const int last = count - 1;

    int first = 0;
    while (first < count && levelAt (audio, first) <= silenceThreshold)
        ++first;

    int start = 0, end = last;
    if (first < count) // a sample with nothing loud is kept whole
    {
        int lastLoud = last;
        if (first < last)
        {
            lastLoud = first;
            for (int i = last; i > first; --i)
                if (levelAt (audio, i) > silenceThreshold) { lastLoud = i; break; }
        }
        start = std::max (first - trimMargin, 0);
        end = std::min (lastLoud + trimMargin, last);
    }

    if (end - start + 1 <= smallestWorthWorking)
        return false;

    if (start > 0 || end < last)
    {
        const int channels = audio.getNumChannels();
        const int length = end - start + 1;
        juce::AudioBuffer<float> trimmed (channels, length);
        for (int c = 0; c < channels; ++c)
        {
            if (audio.hasBeenCleared())
                juce::FloatVectorOperations::clear (trimmed.getWritePointer (c), length);
            else
                juce::FloatVectorOperations::copy (trimmed.getWritePointer (c), audio.getReadPointer (c, start), length);
        }
        audio = std::move (trimmed);
    }
    return true;
}

/** Levels the audio; returns false when it is too quiet to level (the period is then kept). */
bool levelLoudness (SampleData& sample)
{
    auto& audio = sample.audio;
    const int channels = audio.getNumChannels();
    const int count = audio.getNumSamples();
    const int n = std::min (truncCount (loudnessSeconds * sample.sampleRate), count);

    double sumOfSquares = 0.0;
    for (int c = 0; c < channels; ++c)
    {
        float rmsC = 0.0f;
        if (n > 0 && ! audio.hasBeenCleared())
        {
            const float* x = audio.getReadPointer (c);
            double sum = 0.0;
            for (int i = 0; i < n; ++i)
            {
                const float sq = x[i] * x[i];
                sum += sq;
            }
            rmsC = (float) std::sqrt (sum / n);
        }
        const float sq = rmsC * rmsC;
        sumOfSquares += sq;
    }
    const float rms = (float) std::sqrt (sumOfSquares / channels);

    float peak = 0.0f;
    for (int c = 0; c < channels; ++c)
    {
        const float* x = audio.getReadPointer (c);
        for (int i = 0; i < count; ++i)
            peak = std::max (peak, std::abs (x[i]));
    }

    if (rms < levelFloor || peak < levelFloor)
        return false;

    const float gain = std::min (peakCeiling / peak, targetRms / rms);
    if (std::abs (gain - 1.0f) > std::numeric_limits<float>::epsilon() && ! audio.hasBeenCleared())
    {
        for (int c = 0; c < channels; ++c)
        {
            float* x = audio.getWritePointer (c);
            for (int i = 0; i < count; ++i)
                x[i] *= gain;
        }
    }
    return true;
}

/** Normalised autocorrelation of m at lags lo..hi (one entry per lag), each a plain running sum.
    Four lags run side by side for speed; each lag still sums its products in index order. */
std::vector<double> autocorrelation (const std::vector<float>& m, int lo, int hi, double e0)
{
    const int size = (int) m.size();
    std::vector<double> r ((size_t) (hi - lo + 1), 0.0);
    int lag = lo;
    for (; lag + 3 <= hi; lag += 4)
    {
        double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
        const int common = size - lag - 3; // indexes every one of the four lags reaches
        int i = 0;
        for (; i < common; ++i)
        {
            const double a = m[(size_t) i];
            s0 += a * m[(size_t) (i + lag)];
            s1 += a * m[(size_t) (i + lag + 1)];
            s2 += a * m[(size_t) (i + lag + 2)];
            s3 += a * m[(size_t) (i + lag + 3)];
        }
        for (int j = std::max (i, 0); j < size - lag; ++j)
        {
            const double a = m[(size_t) j];
            s0 += a * m[(size_t) (j + lag)];
            if (j < size - lag - 1) s1 += a * m[(size_t) (j + lag + 1)];
            if (j < size - lag - 2) s2 += a * m[(size_t) (j + lag + 2)];
        }
        r[(size_t) (lag - lo)] = s0 / e0;
        r[(size_t) (lag - lo + 1)] = s1 / e0;
        r[(size_t) (lag - lo + 2)] = s2 / e0;
        r[(size_t) (lag - lo + 3)] = s3 / e0;
    }
    for (; lag <= hi; ++lag)
    {
        double s = 0.0;
        for (int i = 0; i < size - lag; ++i)
            s += (double) m[(size_t) i] * m[(size_t) (i + lag)];
        r[(size_t) (lag - lo)] = s / e0;
    }
    return r;
}

void estimatePeriod (SampleData& sample)
{
    const auto& audio = sample.audio;
    const int channels = audio.getNumChannels();
    const int count = audio.getNumSamples();
    const double rate = sample.sampleRate;

    const int window = std::min (truncCount (periodWindowSeconds * rate), count);
    int minLag = truncCount (rate / 1000.0);
    if (minLag < 3)
        minLag = 2;
    const int maxLag = std::min (truncCount (rate / 50.0), window / 2);

    sample.period = defaultPeriodSeconds * rate;
    if (maxLag <= minLag + 2)
        return;

    // Analyse the loudest half-overlapping window; ties keep the earlier one.
    const int hop = std::max (window / 2, 1);
    int best = 0;
    float bestEnergy = -1.0f;
    for (int s = 0; s <= count - window; s += hop)
    {
        float energy = 0.0f;
        for (int c = 0; c < channels; ++c)
        {
            const float* x = audio.getReadPointer (c, s);
            double sum = 0.0;
            for (int i = 0; i < window; ++i)
            {
                const float sq = x[i] * x[i];
                sum += sq;
            }
            energy += (float) std::sqrt (sum / window);
        }
        if (energy > bestEnergy)
        {
            bestEnergy = energy;
            best = s;
        }
    }

    std::vector<float> mono ((size_t) window, 0.0f);
    for (int c = 0; c < channels; ++c)
    {
        const float* x = audio.getReadPointer (c, best);
        for (int i = 0; i < window; ++i)
            mono[(size_t) i] += x[i];
    }

    double e0 = 0.0;
    for (float v : mono)
        e0 += (double) v * (double) v;
    if (e0 < smallestWindowEnergy)
        return;

    const auto r = autocorrelation (mono, minLag, maxLag, e0);
    const auto at = [&] (int lag) { return r[(size_t) (lag - minLag)]; };

    double highest = 0.0;
    for (double v : r)
        highest = std::max (highest, v);
    if (highest < pitchedThreshold)
        return;

    for (int lag = minLag + 1; lag < maxLag; ++lag)
    {
        if (at (lag) > peakFraction * highest && at (lag) >= at (lag - 1) && at (lag) >= at (lag + 1))
        {
            sample.period = (double) lag;
            return;
        }
    }
}

} // namespace

void normaliseSample (SampleData& sample)
{
    if (sample.audio.getNumSamples() < 2 || sample.audio.getNumChannels() < 1)
        return;

    bringIntoRange (sample.audio);

    if (! trimSilence (sample))
        return;

    if (! levelLoudness (sample))
        return;

    estimatePeriod (sample);
}

} // namespace ql
