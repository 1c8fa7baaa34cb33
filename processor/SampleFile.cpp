#include "processor/SampleFile.h"

#include "engine/sounds/Normalise.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ql::sampleFile
{
namespace
{
/** Formats that store their samples as they are: a header can promise no more of them than
    the file has bytes for. */
bool storesPlainSamples (const juce::AudioFormatReader& reader)
{
    const auto& name = reader.getFormatName();
    return name == "WAV file" || name == "AIFF file";
}

/** How many samples to read, or 0 when the header's numbers are not those of a real file. */
int samplesToRead (const juce::AudioFormatReader& reader)
{
    const double rate = reader.sampleRate;
    if (! std::isfinite (rate) || rate <= 0.0 || rate > maxSampleRate)
        return 0;

    if (reader.numChannels == 0 || reader.numChannels > maxChannels)
        return 0;

    const auto cap = (juce::int64) (rate * maxSeconds); // at most 15.36 M samples: fits an int
    const juce::int64 length = std::min (reader.lengthInSamples, cap);
    if (length < 2)
        return 0;

    if (storesPlainSamples (reader) && reader.input != nullptr)
    {
        // A header that declares more audio than the file holds belongs to a file cut short
        // (or made up): the decoder would hand back silence for the missing part.
        const auto bytesPerSample = (juce::int64) std::max (1u, reader.bitsPerSample / 8);
        const auto needed = length * (juce::int64) reader.numChannels * bytesPerSample;
        if (needed > reader.input->getTotalLength())
            return 0;
    }

    return (int) length;
}

void silenceNonFinite (juce::AudioBuffer<float>& audio)
{
    for (int c = 0; c < audio.getNumChannels(); ++c)
    {
        auto* data = audio.getWritePointer (c);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            if (! std::isfinite (data[i]))
                data[i] = 0.0f;
    }
}
} // namespace

std::shared_ptr<ql::SampleData> read (juce::AudioFormatManager& formats, const juce::File& file)
{
    if (formats.getNumKnownFormats() == 0 || ! file.existsAsFile())
        return {};

    // The formats are asked in their registered order, each only for files with its extensions.
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return {};

    const int length = samplesToRead (*reader);
    if (length == 0)
        return {};

    auto sample = std::make_shared<ql::SampleData>();
    const int channels = (int) std::min (reader->numChannels, 2u);
    sample->audio.setSize (channels, length);

    if (! reader->read (sample->audio.getArrayOfWritePointers(), channels, 0, length))
        return {};

    silenceNonFinite (sample->audio); // a float file may carry NaN or infinities
    sample->sampleRate = reader->sampleRate;
    sample->name = file.getFileNameWithoutExtension();

    ql::normaliseSample (*sample);
    return sample;
}

} // namespace ql::sampleFile
