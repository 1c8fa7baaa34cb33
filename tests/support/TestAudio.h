#pragma once

// Small measurements for asserting on rendered audio in tests.

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace testaudio
{

/** Largest absolute sample over all channels (or one channel when given). */
inline float peak (const juce::AudioBuffer<float>& buffer, int channel = -1)
{
    float result = 0.0f;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        if (channel < 0 || ch == channel)
            result = juce::jmax (result, buffer.getMagnitude (ch, 0, buffer.getNumSamples()));
    return result;
}

/** Root mean square over all channels (or one channel when given). */
inline double rms (const juce::AudioBuffer<float>& buffer, int channel = -1)
{
    double sum = 0.0;
    long count = 0;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        if (channel >= 0 && ch != channel)
            continue;
        const auto* data = buffer.getReadPointer (ch);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            sum += (double) data[i] * (double) data[i];
        count += buffer.getNumSamples();
    }
    return count > 0 ? std::sqrt (sum / (double) count) : 0.0;
}

/** Level in decibels, with silence clamped to -200 dB. */
inline double toDb (double gain)
{
    return gain > 1.0e-10 ? 20.0 * std::log10 (gain) : -200.0;
}

/** True when every sample is exactly zero. */
inline bool isSilent (const juce::AudioBuffer<float>& buffer)
{
    return peak (buffer) == 0.0f;
}

/** True when no sample is NaN or infinite. */
inline bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (ch, i)))
                return false;
    return true;
}

/** Index of the first sample whose magnitude exceeds threshold on any channel, or -1. */
inline int firstSampleAbove (const juce::AudioBuffer<float>& buffer, float threshold)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            if (std::abs (buffer.getSample (ch, i)) > threshold)
                return i;
    return -1;
}

} // namespace testaudio
