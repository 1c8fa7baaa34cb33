#include "processor/SampleFile.h"

#include "engine/sounds/Normalise.h"
#include "state/OutsideFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ql::sampleFile
{
namespace
{
/** Frames looked at per read while a file is surveyed. */
constexpr int surveyFrames = 8192;

/** Formats that store their samples as they are: every sample kept comes from bytes of the
    file, so a read that comes up short means the file ends before its header says. */
bool storesPlainSamples (const juce::AudioFormatReader& reader)
{
    const auto& name = reader.getFormatName();
    return name == "WAV file" || name == "AIFF file";
}

/** How many samples to keep, or 0 when the header's numbers are not those of a real file. */
int samplesToKeep (const juce::AudioFormatReader& reader)
{
    const double rate = reader.sampleRate;
    if (! std::isfinite (rate) || rate <= 0.0 || rate > maxSampleRate)
        return 0;

    if (reader.numChannels == 0 || reader.numChannels > maxChannels)
        return 0;

    const auto cap = (juce::int64) (rate * maxSeconds); // at most 15.36 M samples: fits an int
    const juce::int64 length = std::min (reader.lengthInSamples, cap);
    return length < 2 ? 0 : (int) length;
}

bool isSound (float x) noexcept
{
    return std::isfinite (x) && std::abs (x) > silenceLevel;
}

/** Reads the stretch a slot would keep once, a little at a time, before anything is sized by
    the header: whether the decoder gave every sample, and where its sound ends. */
struct Survey
{
    bool complete = false; // every read succeeded, and a plain file had the bytes for it
    int soundEnd = 0;      // one past the last sample that is sound; 0 when none is
};

Survey survey (juce::AudioFormatReader& reader, ql::OutsideFileStream& stream, int channels, int length)
{
    juce::AudioBuffer<float> chunk (channels, surveyFrames);
    Survey result;
    stream.clearShortRead();

    for (int start = 0; start < length; start += surveyFrames)
    {
        const int n = std::min (surveyFrames, length - start);
        if (! reader.read (chunk.getArrayOfWritePointers(), channels, start, n))
            return result;

        for (int c = 0; c < channels; ++c)
        {
            const auto* x = chunk.getReadPointer (c);
            for (int i = n; --i >= 0;)
                if (isSound (x[i]))
                {
                    result.soundEnd = std::max (result.soundEnd, start + i + 1);
                    break;
                }
        }
    }

    result.complete = ! (storesPlainSamples (reader) && stream.hadShortRead());
    return result;
}

/** Whether the survey shows a real recording: complete, with sound in it, and (for formats whose
    decoders hand back silence where the data ends) sound beyond the first tenth of what the
    header declares. */
bool isBelievable (const juce::AudioFormatReader& reader, const Survey& found, int length)
{
    if (! found.complete || found.soundEnd == 0)
        return false;

    return storesPlainSamples (reader) || found.soundEnd >= length / 10;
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

std::shared_ptr<ql::SampleData> decode (juce::AudioFormatReader& reader, ql::OutsideFileStream& stream,
                                        const juce::File& file)
{
    const int length = samplesToKeep (reader);
    if (length == 0)
        return {};

    const int channels = (int) std::min (reader.numChannels, 2u);
    if (! isBelievable (reader, survey (reader, stream, channels, length), length))
        return {};

    auto sample = std::make_shared<ql::SampleData>();
    sample->audio.setSize (channels, length);
    if (! reader.read (sample->audio.getArrayOfWritePointers(), channels, 0, length))
        return {};

    silenceNonFinite (sample->audio); // a float file may carry NaN or infinities
    sample->sampleRate = reader.sampleRate;
    sample->name = file.getFileNameWithoutExtension();

    ql::normaliseSample (*sample);
    return sample;
}
} // namespace

std::shared_ptr<ql::SampleData> read (juce::AudioFormatManager& formats, const juce::File& file)
{
    // The formats are asked in their registered order, each only for files with its extensions,
    // and each opens the file afresh; the first reader made is used.
    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
    {
        auto* format = formats.getKnownFormat (i);
        if (! format->canHandleFile (file))
            continue;

        auto stream = ql::OutsideFileStream::open (file, ql::OutsideKind::sample);
        if (stream == nullptr)
            return {}; // what one format may not open, none may

        auto& input = *stream;
        const std::unique_ptr<juce::AudioFormatReader> reader (format->createReaderFor (stream.release(), true));
        if (reader != nullptr)
            return decode (*reader, input, file);
    }

    return {};
}

} // namespace ql::sampleFile
