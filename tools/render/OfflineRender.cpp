#include "OfflineRender.h"

#include "SimulatedPlayHead.h"

#include "processor/SafeFileWrite.h"

#include "engine/Settings.h"

#include <algorithm>
#include <cmath>
#include <vector>


namespace render
{
namespace
{
constexpr double defaultSampleRate = 48000.0;
constexpr double fallbackBpm = 126.0;
constexpr int fallbackBars = 8;
constexpr double longestInputSeconds = 3600.0;

RenderResult fail (const juce::String& message)
{
    RenderResult result;
    result.error = message;
    return result;
}

/** The input file as stereo float audio at its own sample rate. */
struct InputAudio
{
    juce::AudioBuffer<float> audio { 2, 0 };
    double sampleRate = 0.0;
};

using PathKind = SafeFileWrite::PathKind;

/** Why a file cannot be read as input (a FIFO would block, a device never end), or nothing. */
juce::String unreadable (const juce::File& file)
{
    switch (SafeFileWrite::kindOf (file, true))
    {
        case PathKind::missing: return "no such file";
        case PathKind::other: return "not a regular file";
        case PathKind::regular: break;
    }
    return {};
}

/** For formats that store plain samples (WAV, AIFF): whether the file really holds every sample
    its header declares. Other formats decode what is there. */
bool holdsDeclaredSamples (juce::AudioFormatManager& formats, const juce::File& file,
                           const juce::AudioFormatReader& reader)
{
    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
    {
        auto* format = formats.getKnownFormat (i);
        if (format->getFormatName() != reader.getFormatName())
            continue;

        const std::unique_ptr<juce::MemoryMappedAudioFormatReader> mapped (format->createMemoryMappedReader (file));
        if (mapped == nullptr)
            return true; // compressed: nothing to map

        // The mapping covers only what the file holds; a header only maps nothing at all.
        return mapped->mapEntireFile() && mapped->getMappedSection().getLength() == reader.lengthInSamples;
    }
    return true;
}

juce::String readInput (const juce::File& file, InputAudio& input)
{
    const auto name = file.getFullPathName();
    if (const auto why = unreadable (file); why.isNotEmpty())
        return "cannot read input " + name + ": " + why;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return "cannot read input " + name + ": not an audio file in a known format";

    if (reader->numChannels == 0 || reader->lengthInSamples <= 0)
        return "cannot read input " + name + ": it holds no audio";

    // Checked before anything is sized by the header's word.
    if (! holdsDeclaredSamples (formats, file, *reader))
        return "cannot read input " + name + ": the file is cut short";

    if (reader->sampleRate < 8000.0 || reader->sampleRate > 384000.0)
        return "cannot read input " + name + ": unsupported sample rate " + juce::String (reader->sampleRate, 1);

    if ((double) reader->lengthInSamples > longestInputSeconds * reader->sampleRate)
        return "cannot read input " + name + ": longer than one hour";

    const auto length = (int) reader->lengthInSamples;
    input.sampleRate = reader->sampleRate;
    input.audio.setSize (2, length);
    input.audio.clear();

    // A mono file feeds both channels; channels past the second are ignored.
    if (! reader->read (&input.audio, 0, length, 0, true, reader->numChannels > 1))
        return "cannot read input " + name + ": the file is damaged";
    if (reader->numChannels == 1)
        input.audio.copyFrom (1, 0, input.audio, 0, 0, length);

    return {};
}

/** One MIDI event placed on the render timeline. */
struct TimedMidi
{
    juce::int64 sample;
    juce::MidiMessage message;
};

/** Reads a Standard MIDI File whose ticks count beats from the song start and
    places its events on the timeline; events before the start beat are dropped. */
juce::String readMidi (const juce::File& file, double bpm, double sampleRate, double startBeat,
                       std::vector<TimedMidi>& events)
{
    const auto name = file.getFullPathName();
    if (const auto why = unreadable (file); why.isNotEmpty())
        return "cannot read MIDI file " + name + ": " + why;

    juce::FileInputStream stream (file);
    if (! stream.openedOk())
        return "cannot read MIDI file " + name + ": no such file";

    juce::MidiFile midi;
    if (! midi.readFrom (stream))
        return "cannot read MIDI file " + name + ": not a Standard MIDI File";

    const auto ticksPerBeat = (double) midi.getTimeFormat();
    if (ticksPerBeat <= 0.0)
        return "cannot read MIDI file " + name + ": SMPTE-timed files are not supported";

    for (int track = 0; track < midi.getNumTracks(); ++track)
    {
        for (const auto* holder : *midi.getTrack (track))
        {
            const auto& message = holder->message;
            const auto beat = message.getTimeStamp() / ticksPerBeat;
            if (message.isMetaEvent() || message.isSysEx() || beat < startBeat)
                continue;
            events.push_back ({ (juce::int64) std::llround ((beat - startBeat) * 60.0 / bpm * sampleRate), message });
        }
    }

    std::stable_sort (events.begin(), events.end(), [] (const auto& a, const auto& b) { return a.sample < b.sample; });
    return {};
}

juce::RangedAudioParameter* findParameter (juce::AudioProcessor& processor, const char* id)
{
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (ranged->getParameterID() == id)
                return ranged;
    return nullptr;
}
} // namespace

std::unique_ptr<QuillonAudioProcessor> createProcessor (QuillonAudioProcessor::Edition edition)
{
    return std::make_unique<QuillonAudioProcessor> (edition);
}

RenderResult renderToFile (const RenderOptions& options)
{
    const auto processor = createProcessor (options.edition);
    return renderToFile (*processor, options);
}

RenderResult renderToFile (juce::AudioProcessor& processor, const RenderOptions& options)
{
    if (options.output == juce::File())
        return fail ("no output file given");
    if (options.output.isDirectory())
        return fail ("cannot write " + options.output.getFullPathName() + ": it is a folder");

    // The finished file replaces a regular file only: never a link (nor what it points to), a
    // device or a FIFO.
    if (SafeFileWrite::kindOf (options.output, false) == PathKind::other)
        return fail ("cannot write " + options.output.getFullPathName() + ": not a regular file");
    if (options.blockSize < 1)
        return fail ("the block size must be at least 1");

    const bool effect = options.edition == QuillonAudioProcessor::Edition::effect;
    const bool hasInput = options.input != juce::File();
    if (effect && ! hasInput)
        return fail ("the fx edition needs an input file");

    InputAudio input;
    if (hasInput)
        if (const auto error = readInput (options.input, input); error.isNotEmpty())
            return fail (error);

    const auto sampleRate = options.sampleRate.value_or (hasInput ? input.sampleRate : defaultSampleRate);
    if (hasInput && input.sampleRate != sampleRate)
        return fail ("the input is at " + juce::String (input.sampleRate, 0) + " Hz but --rate asks for "
                     + juce::String (sampleRate, 0) + " Hz; leave --rate out to use the input's rate");

    // Build length and tempo: the command line wins, else the plug-in's own settings.
    auto* length = findParameter (processor, "length");
    auto bars = fallbackBars;
    if (options.bars)
        bars = *options.bars;
    else if (length != nullptr)
        bars = ql::barsFromLengthIndex ((int) std::lround (length->convertFrom0to1 (length->getValue())));

    auto bpm = fallbackBpm;
    if (options.bpm)
        bpm = *options.bpm;
    else if (auto* tempo = findParameter (processor, "tempo"))
        bpm = tempo->convertFrom0to1 (tempo->getValue());

    const auto tailSeconds = options.tailSeconds.value_or (processor.getTailLengthSeconds());

    std::vector<TimedMidi> midiEvents;
    if (options.midi != juce::File())
        if (const auto error = readMidi (options.midi, bpm, sampleRate, options.startBeat, midiEvents); error.isNotEmpty())
            return fail (error);

    // Write next to the target and move into place only when complete, so a
    // failed render never leaves a truncated file behind.
    if (! options.output.getParentDirectory().createDirectory())
        return fail ("cannot create the folder " + options.output.getParentDirectory().getFullPathName());

    SafeFileWrite file (options.output);
    std::unique_ptr<juce::AudioFormatWriter> writer;
    auto stream = file.openStream();
    if (stream == nullptr)
        return fail ("cannot write " + options.output.getFullPathName());

    auto* const out = stream.get();
    {
        juce::WavAudioFormat wav;
        writer.reset (wav.createWriterFor (out, sampleRate, 2, 24, {}, 0));
        if (writer == nullptr)
            return fail ("cannot create a WAV writer for " + options.output.getFullPathName());
        stream.release(); // now owned by the writer
    }

    // Set the processor up the way a host does before playback.
    auto layout = processor.getBusesLayout();
    if (layout.outputBuses.isEmpty())
        return fail ("the processor has no audio output");
    if (hasInput && layout.inputBuses.isEmpty())
        return fail ("the processor has no audio input to feed --in into");

    // The bus sets themselves: the layout's accessors hand out copies.
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::stereo();
    if (! layout.inputBuses.isEmpty())
        layout.inputBuses.getReference (0) = hasInput ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::disabled();

    if (! processor.setBusesLayout (layout))
        return fail ("the processor refused a stereo bus layout");

    if (options.bars && length != nullptr)
        length->setValueNotifyingHost (length->convertTo0to1 ((float) lengthIndexForBars (bars)));

    SimulatedPlayHead playHead (sampleRate, bpm, options.startBeat, options.playing);
    processor.setNonRealtime (true);
    processor.setPlayHead (&playHead);
    processor.setRateAndBufferSizeDetails (sampleRate, options.blockSize);
    processor.prepareToPlay (sampleRate, options.blockSize);

    const auto latency = (juce::int64) juce::jmax (0, processor.getLatencySamples());
    const auto buildSamples = (juce::int64) std::llround (bars * 4.0 * 60.0 / bpm * sampleRate);
    const auto tailSamples = (juce::int64) std::llround (tailSeconds * sampleRate);
    // A track longer than the build is played to its end (the build windows repeat or stay
    // closed as the plug-in's mode has it), then the tail.
    const auto playedSamples = hasInput ? juce::jmax (buildSamples, (juce::int64) input.audio.getNumSamples()) : buildSamples;
    const auto totalSamples = playedSamples + tailSamples;

    const auto channels = juce::jmax (2, processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (channels, options.blockSize);
    juce::MidiBuffer midi;
    size_t nextMidi = 0;
    bool writeOk = true;

    // The timeline runs `latency` samples longer than the output: the first
    // `latency` output samples are dropped, as a host's delay compensation would.
    for (juce::int64 position = 0; position < totalSamples + latency && writeOk;)
    {
        const auto numSamples = (int) juce::jmin ((juce::int64) options.blockSize, totalSamples + latency - position);
        buffer.setSize (channels, numSamples, false, false, true);
        buffer.clear();

        if (hasInput && processor.getTotalNumInputChannels() > 0 && position < input.audio.getNumSamples())
        {
            const auto available = (int) juce::jmin ((juce::int64) numSamples, input.audio.getNumSamples() - position);
            for (int ch = 0; ch < juce::jmin (2, processor.getTotalNumInputChannels()); ++ch)
                buffer.copyFrom (ch, 0, input.audio, ch, (int) position, available);
        }

        midi.clear();
        for (; nextMidi < midiEvents.size() && midiEvents[nextMidi].sample < position + numSamples; ++nextMidi)
            midi.addEvent (midiEvents[nextMidi].message, (int) (midiEvents[nextMidi].sample - position));

        playHead.setTimelineSample (position);
        processor.processBlock (buffer, midi);

        const auto skip = (int) juce::jlimit ((juce::int64) 0, (juce::int64) numSamples, latency - position);
        if (skip < numSamples)
            writeOk = writer->writeFromAudioSampleBuffer (buffer, skip, numSamples - skip);

        position += numSamples;
    }

    processor.releaseResources();
    processor.setPlayHead (nullptr);
    writeOk = writeOk && writer->flush() && SafeFileWrite::reachedDisk (*out);
    writer.reset(); // completes the header and closes the file

    if (! writeOk)
        return fail ("writing " + options.output.getFullPathName() + " failed");
    switch (file.commit (SafeFileWrite::Commit::replaceRegular))
    {
        case SafeFileWrite::Moved::done: break;
        case SafeFileWrite::Moved::notRegular:
            return fail ("cannot write " + options.output.getFullPathName() + ": not a regular file");
        case SafeFileWrite::Moved::nameTaken:
        case SafeFileWrite::Moved::failed:
            return fail ("cannot replace " + options.output.getFullPathName());
    }

    RenderResult result;
    result.ok = true;
    result.samplesWritten = totalSamples;
    result.sampleRate = sampleRate;
    result.bpm = bpm;
    result.bars = bars;
    result.latencySamples = (int) latency;
    return result;
}

} // namespace render
