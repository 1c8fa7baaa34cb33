// Drives the headless host's render loop with a probe processor that has
// real latency, to check what a host owes a plug-in: input delivered in
// order, MIDI at its sample, the transport at each block start, and the
// output shifted back by the reported latency.

#include "tools/render/OfflineRender.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
/** Passes its input through a delay of `latency` samples and reports that
    delay, like any look-ahead plug-in; notes what the host hands it. */
class DelayProbe : public juce::AudioProcessor
{
public:
    // Both buses are stereo and enabled by default; the latency is only stored here and reaches
    // the host in prepareToPlay.
    explicit DelayProbe (int latencyToReport)
        : juce::AudioProcessor (BusesProperties()
                                    .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                    .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
          latency (latencyToReport)
    {
    }

    // The latency is reported at prepare time, so a host must read it after preparing. The delay
    // line holds latency + 1 samples: with 77 that is 78 slots, and the slot after the write index
    // is the one written 77 samples earlier. Clearing it makes the first 77 output samples silent.
    void prepareToPlay (double, int) override
    {
        setLatencySamples (latency);
        delay.setSize (2, latency + 1);
        delay.clear();
        writeIndex = 0;
    }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        // The transport is recorded at each block start; a missing position, time or PPQ value is
        // stored as -1, which no expected value in the tests matches.
        const auto position = getPlayHead()->getPosition();
        const auto blockStart = position ? position->getTimeInSamples().orFallback (-1) : -1;
        blockStarts.push_back (blockStart);
        blockPpq.push_back (position ? position->getPpqPosition().orFallback (-1.0) : -1.0);

        // Note-ons are stored in song samples, block start plus offset in the block, so the check
        // does not depend on the block size; other MIDI messages are ignored.
        for (const auto metadata : midi)
            if (metadata.getMessage().isNoteOn())
                noteOnSamples.push_back (blockStart + metadata.samplePosition);

        const auto size = delay.getNumSamples();
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            for (int ch = 0; ch < 2; ++ch)
            {
                // Writing before reading matters for latency 0: the line then has one slot,
                // (writeIndex + 1) % 1 is the slot just written, and audio passes straight
                // through.
                delay.setSample (ch, writeIndex, buffer.getSample (ch, i));
                buffer.setSample (ch, i, delay.getSample (ch, (writeIndex + 1) % size));
            }
            writeIndex = (writeIndex + 1) % size;
        }
    }

    void releaseResources() override {}
    const juce::String getName() const override { return "DelayProbe"; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    // Public so a test can read what the host delivered after the render returns.
    std::vector<juce::int64> blockStarts, noteOnSamples;
    std::vector<double> blockPpq;

private:
    int latency;
    juce::AudioBuffer<float> delay;
    int writeIndex = 0;
};

// Returns an empty buffer and leaves sampleRate untouched when no registered format reads the
// file, so a failed read shows up as a length mismatch.
juce::AudioBuffer<float> readWav (const juce::File& file, double& sampleRate)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    juce::AudioBuffer<float> audio;
    if (reader != nullptr)
    {
        audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        sampleRate = reader->sampleRate;
    }
    return audio;
}

// Always writes a 24-bit stereo header. The inputs below are multiples of 1/1024 and 1/512, which
// 24-bit PCM holds exactly, so the round trip loses nothing.
bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    juce::WavAudioFormat wav;
    auto stream = std::unique_ptr<juce::OutputStream> (file.createOutputStream());
    if (stream == nullptr)
        return false;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, 2, 24, {}, 0));
    if (writer == nullptr)
        return false;
    // Once the writer exists it owns the stream, so the unique_ptr gives it up; if writer creation
    // failed, the unique_ptr still deletes the stream.
    stream.release();
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

// Each test gets its own folder named with a fresh UUID, removed with its contents afterwards.
class RenderHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                  .getChildFile ("vellicor-render-host-" + juce::Uuid().toString());
        ASSERT_TRUE (dir.createDirectory().wasOk());
    }
    void TearDown() override { dir.deleteRecursively(); }

    juce::File dir;
};
} // namespace

// Block sizes 333 and 4096 do not divide 16000, so the last block is partial. The output can only
// equal the input if the host feeds 77 samples past the bar and drops the first 77 it gets back.
TEST_F (RenderHost, OutputIsLatencyCompensatedInputWhateverTheBlockSize)
{
    // One bar at 120 BPM and 8 kHz: 16000 samples of distinct values per channel.
    constexpr double rate = 8000.0;
    juce::AudioBuffer<float> input (2, 16000);
    for (int i = 0; i < input.getNumSamples(); ++i)
    {
        // Channel 0 repeats every 997 samples and channel 1 every 389 with another scale and sign,
        // so a shift shorter than a period or swapped channels gives mismatches.
        input.setSample (0, i, (float) ((i % 997) - 498) / 1024.0f);
        input.setSample (1, i, (float) ((i % 389) - 194) / -512.0f);
    }
    ASSERT_TRUE (writeWav (dir.getChildFile ("in.wav"), input, rate));

    for (const int block : { 1, 64, 333, 4096 })
    {
        DelayProbe probe (77);
        render::RenderOptions options;
        options.edition = QuillonAudioProcessor::Edition::effect;
        options.bars = 1;
        options.bpm = 120.0;
        options.tailSeconds = 0.0;
        options.blockSize = block;
        options.input = dir.getChildFile ("in.wav");
        options.output = dir.getChildFile ("out.wav");

        const auto result = render::renderToFile (probe, options);
        ASSERT_TRUE (result.ok) << result.error;
        EXPECT_EQ (result.latencySamples, 77);

        double outRate = 0.0;
        const auto output = readWav (options.output, outRate);
        ASSERT_EQ (output.getNumSamples(), input.getNumSamples()) << "block " << block;
        // No sample rate is set in the options; the output is expected to carry the input's 8 kHz.
        EXPECT_EQ (outRate, rate);
        int mismatches = 0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < input.getNumSamples(); ++i)
                if (std::abs (output.getSample (ch, i) - input.getSample (ch, i)) > 1.0e-6f)
                    ++mismatches;
        EXPECT_EQ (mismatches, 0) << "block " << block;
    }
}

// At 150 BPM a beat is 0.4 s, 19200 samples at 48 kHz; starting at beat 0.25 puts the first block
// at 4800, the next at 5300 with 500-sample blocks, and the third at PPQ 0.25 + 1000/19200.
TEST_F (RenderHost, TransportAndMidiArriveAtTheirSamples)
{
    // Notes on beats 0.5 and 2.25 of a MIDI file, rendered from song beat 0.25
    // at 150 BPM and 48 kHz: one beat is 19200 samples.
    juce::MidiMessageSequence notes;
    notes.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 90), 0.0);   // before the start: dropped
    // At 960 ticks per beat, tick 480 is beat 0.5 (sample 9600) and 2160 is beat 2.25 (sample
    // 43200), both inside the bar from beat 0.25 to 4.25.
    notes.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 480.0);
    notes.addEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 90), 2160.0);
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (960);
    midi.addTrack (notes);
    {
        // Scoped so the file is flushed and closed before the render opens it.
        juce::FileOutputStream stream (dir.getChildFile ("notes.mid"));
        ASSERT_TRUE (stream.openedOk() && midi.writeTo (stream));
    }

    DelayProbe probe (10);
    render::RenderOptions options;
    options.edition = QuillonAudioProcessor::Edition::instrument;
    options.bars = 1;
    options.bpm = 150.0;
    options.sampleRate = 48000.0;
    options.tailSeconds = 0.0;
    options.blockSize = 500;
    options.startBeat = 0.25;
    options.midi = dir.getChildFile ("notes.mid");
    options.output = dir.getChildFile ("out.wav");

    const auto result = render::renderToFile (probe, options);
    ASSERT_TRUE (result.ok) << result.error;

    // The play head counts song time, so block starts sit 0.25 beat (4800 samples) in.
    ASSERT_GE (probe.blockStarts.size(), 3u);
    EXPECT_EQ (probe.blockStarts[0], 4800);
    EXPECT_EQ (probe.blockStarts[1], 5300);
    EXPECT_DOUBLE_EQ (probe.blockPpq[0], 0.25);
    EXPECT_NEAR (probe.blockPpq[2], 0.25 + 1000.0 / 19200.0, 1.0e-12);

    // 9600 and 43200, in order: the note before the start beat must not appear.
    const std::vector<juce::int64> expected { (juce::int64) (0.5 * 19200), (juce::int64) (2.25 * 19200) };
    EXPECT_EQ (probe.noteOnSamples, expected);
}

// Index 3 of the choice is "8" and 32 bars is index 5. The first render fails on the unreadable
// MIDI file and must leave both the parameter and the old out.wav as they were.
TEST_F (RenderHost, FailedRenderLeavesProcessorAndFileAlone)
{
    juce::AudioParameterChoice* length = nullptr;
    DelayProbe probe (5);
    // The processor owns the parameter; the raw pointer is kept only to read its index.
    probe.addParameter (length = new juce::AudioParameterChoice ("length", "Length", { "1", "2", "4", "8", "16", "32" }, 3));
    ASSERT_TRUE (dir.getChildFile ("out.wav").replaceWithText ("old"));
    ASSERT_TRUE (dir.getChildFile ("bad.mid").replaceWithText ("nope"));

    render::RenderOptions options;
    options.bars = 32;
    options.midi = dir.getChildFile ("bad.mid");
    options.output = dir.getChildFile ("out.wav");

    const auto result = render::renderToFile (probe, options);
    EXPECT_FALSE (result.ok);
    EXPECT_EQ (length->getIndex(), 3);
    EXPECT_EQ (dir.getChildFile ("out.wav").loadFileAsString(), "old");

    // With good inputs the requested length lands on the parameter.
    options.midi = juce::File();
    options.tailSeconds = 0.0;
    // At 240 BPM the 32 bars take 32 s.
    options.bpm = 240.0;
    ASSERT_TRUE (render::renderToFile (probe, options).ok);
    EXPECT_EQ (length->getIndex(), 5);
}

TEST_F (RenderHost, InstrumentSidechainReceivesTheInput)
{
    // In Audio Trigger mode the build starts at a burst on the sidechain: with the input
    // delivered, the render is silent until the burst and sounds after it.
    constexpr double rate = 48000.0;
    // 96000 samples at 48 kHz is one bar at 120 BPM; the burst fills samples 24000 to 24479, so
    // the output is measured before and from sample 24000.
    juce::AudioBuffer<float> input (2, 96000);
    input.clear();
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 24000; i < 24480; ++i)
            input.setSample (ch, i, 0.8f);
    ASSERT_TRUE (writeWav (dir.getChildFile ("side.wav"), input, rate));

    auto processor = render::createProcessor (QuillonAudioProcessor::Edition::instrument);
    auto* trigMode = processor->apvts.getParameter ("trigMode");
    // The parameter takes a normalised value, so the plain value 2 is converted into 0..1 first.
    trigMode->setValueNotifyingHost (trigMode->convertTo0to1 (2.0f));

    render::RenderOptions options;
    options.bars = 1;
    options.bpm = 120.0;
    options.tailSeconds = 0.0;
    options.input = dir.getChildFile ("side.wav");
    options.output = dir.getChildFile ("out.wav");
    const auto result = render::renderToFile (*processor, options);
    ASSERT_TRUE (result.ok) << result.error;

    double outRate = 0.0;
    const auto output = readWav (options.output, outRate);
    ASSERT_EQ (output.getNumSamples(), 96000);
    // getMagnitude covers every channel over the range: silent up to the burst, audible from it to
    // the end.
    EXPECT_LT (output.getMagnitude (0, 24000), 1.0e-6f);
    EXPECT_GT (output.getMagnitude (24000, 24000), 0.01f);
}
