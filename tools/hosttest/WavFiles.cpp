/*
 * Reads and writes whole WAV files through JUCE's WAV format. readWav sizes the buffer from the
 * reader's header and reads it all; writeWav replaces the target with a 32-bit file.
 */
#include "tools/hosttest/WavFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <limits>

namespace hosttest
{

bool readWav (const juce::File& file, juce::AudioBuffer<float>& audio, double* sampleRate)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    // The buffer's length is an int, so longer files are refused.
    if (reader == nullptr || reader->lengthInSamples <= 0 || reader->lengthInSamples > std::numeric_limits<int>::max())
        return false;
    if (sampleRate != nullptr)
        *sampleRate = reader->sampleRate;
    audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    return reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
}

juce::String writeWav (const juce::File& target, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    juce::WavAudioFormat wav;
    // Deleted first, since a file output stream would otherwise write onto the existing file's
    // contents.
    target.deleteFile();
    std::unique_ptr<juce::OutputStream> stream (target.createOutputStream().release());
    std::unique_ptr<juce::AudioFormatWriter> writer (
        stream != nullptr ? wav.createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), 32, {}, 0) : nullptr);
    if (writer == nullptr)
        return "cannot write " + target.getFullPathName();
    // Until the writer exists the stream stays owned here, so a failed creation still frees it.
    stream.release(); // now the writer's
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()) ? juce::String() : "cannot write " + target.getFullPathName();
}

} // namespace hosttest
