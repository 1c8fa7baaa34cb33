#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

namespace hosttest
{

/** Reads a whole WAV file; false when it cannot be read or holds nothing. */
bool readWav (const juce::File&, juce::AudioBuffer<float>& audio, double* sampleRate = nullptr);

/** Writes the buffer as a 32-bit float WAV file in place of `target`; an error text, or nothing. */
juce::String writeWav (const juce::File& target, const juce::AudioBuffer<float>& audio, double sampleRate);

} // namespace hosttest
