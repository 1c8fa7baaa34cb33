#pragma once

// Audio files the slot tests write for themselves: through the framework's writers for each
// format, or byte by byte for WAV headers that declare whatever a test needs.

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace samplefiles
{
/** Channel c's level: each channel twice as loud as the one before, so a test can tell which
    channels arrived; every sample is loud, so normalising trims nothing. */
inline float level (int channel) { return 0.1f * (float) (channel + 1); }
inline float squareAt (int channel, int i) { return (i / 8) % 2 == 0 ? -level (channel) : level (channel); }

/** Writes a square wave through one of the framework's writers. */
inline void write (const juce::File& file, juce::AudioFormat& format, int channels, int frames, double rate, int bits)
{
    juce::AudioBuffer<float> audio (channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            audio.setSample (c, i, squareAt (c, i));

    file.deleteFile();
    auto out = file.createOutputStream();
    ASSERT_NE (out, nullptr);
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (out.get(), rate, (unsigned int) channels, bits, {}, 0));
    ASSERT_NE (writer, nullptr) << file.getFileName();
    out.release(); // the writer owns the stream now
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, frames));
}

/** What a hand-made WAV header declares. */
struct WavHeader
{
    int format = 1; // 1 integer PCM, 3 float
    int channels = 1;
    std::uint32_t rate = 44100;
    int bits = 16;
    int frames = 0;                 // frames of data actually written
    std::int64_t declaredBytes = -1; // the data chunk's size as declared, -1 for the real one
};

/** A WAV file's bytes: the header exactly as declared, then the square wave (as 16-bit integers
    or 32-bit floats), with `poison` put into the float samples at every 100th frame. */
inline juce::MemoryBlock wavBytes (const WavHeader& h, float poison = 0.0f)
{
    const int bytesPerSample = h.bits / 8;
    const auto dataBytes = (std::int64_t) h.frames * h.channels * bytesPerSample;
    const auto declared = (std::uint32_t) (h.declaredBytes >= 0 ? h.declaredBytes : dataBytes);

    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    out.writeInt ((int) (declared + 36));
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort ((short) h.format);
    out.writeShort ((short) h.channels);
    out.writeInt ((int) h.rate);
    out.writeInt ((int) (h.rate * (std::uint32_t) (h.channels * bytesPerSample)));
    out.writeShort ((short) (h.channels * bytesPerSample));
    out.writeShort ((short) h.bits);
    out.write ("data", 4);
    out.writeInt ((int) declared);

    for (int i = 0; i < h.frames; ++i)
        for (int c = 0; c < h.channels; ++c)
        {
            if (h.format == 3)
                out.writeFloat (i % 100 == 50 ? poison : squareAt (c, i));
            else
                out.writeShort ((short) (squareAt (c, i) * 32767.0f));
        }

    return out.getMemoryBlock();
}

inline void writeBytes (const juce::File& file, const juce::MemoryBlock& bytes)
{
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize())) << file.getFullPathName();
}

/** A program on the PATH, or none. */
inline juce::File findProgram (const juce::String& name)
{
    for (const auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {}))
        if (juce::File::isAbsolutePath (folder))
            if (const auto candidate = juce::File (folder).getChildFile (name); candidate.existsAsFile())
                return candidate;
    return {};
}
} // namespace samplefiles
