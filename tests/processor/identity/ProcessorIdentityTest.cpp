// The plug-in as a host sees it before any audio: names, buses, accepted
// layouts, latency, flags, programs, state blocks and a headless editor.

#include "support/JuceEnvironment.h"

#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using Edition = QuillonAudioProcessor::Edition;
using Set = juce::AudioChannelSet;

// Builds a layout with exactly one input bus and one output bus, the shape every row of the layout
// table is checked in. A disabled set still occupies the input slot, so "no sidechain" is written
// as a disabled input rather than a missing bus.
juce::AudioProcessor::BusesLayout makeLayout (Set input, Set output)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (input);
    layout.outputBuses.add (output);
    return layout;
}

/** Counts the latency notices a host would get. */
struct LatencyListener : juce::AudioProcessorListener
{
    // Parameter changes are not counted; only a change notice whose latency flag is set raises the
    // count, so other change notices leave it alone.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.latencyChanged)
            ++notices;
    }
    // Each edition in the latency test gets a fresh listener, so the expected counts of 1 and 2
    // refer to that processor alone.
    int notices = 0;
};
} // namespace

// The editions differ in what their single input bus means. The instrument's is an optional stereo
// sidechain that starts disabled. The effect's input is enabled and stereo. Both have one stereo
// output.
TEST (ProcessorIdentity, EditionsHaveTheirNamesAndBuses)
{
    QuillonAudioProcessor instrument (Edition::instrument);
    EXPECT_EQ (instrument.getName(), "Vellicor");
    EXPECT_FALSE (instrument.isEffectEdition());
    ASSERT_EQ (instrument.getBusCount (true), 1);
    ASSERT_EQ (instrument.getBusCount (false), 1);
    EXPECT_EQ (instrument.getBus (true, 0)->getName(), "Sidechain");
    EXPECT_EQ (instrument.getBus (true, 0)->getDefaultLayout(), Set::stereo());
    EXPECT_FALSE (instrument.getBus (true, 0)->isEnabledByDefault());
    EXPECT_EQ (instrument.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (instrument.getBus (false, 0)->getCurrentLayout(), Set::stereo());
    // The instrument has an input bus yet reports no input channels while the sidechain is off;
    // the layout test later shows the count rising to 2 once the bus is enabled.
    EXPECT_EQ (instrument.getTotalNumInputChannels(), 0);
    EXPECT_EQ (instrument.getTotalNumOutputChannels(), 2);

    QuillonAudioProcessor effect (Edition::effect);
    EXPECT_EQ (effect.getName(), "Vellicor FX");
    EXPECT_TRUE (effect.isEffectEdition());
    ASSERT_EQ (effect.getBusCount (true), 1);
    ASSERT_EQ (effect.getBusCount (false), 1);
    EXPECT_EQ (effect.getBus (true, 0)->getName(), "Input");
    EXPECT_TRUE (effect.getBus (true, 0)->isEnabledByDefault());
    EXPECT_EQ (effect.getBus (true, 0)->getCurrentLayout(), Set::stereo());
    EXPECT_EQ (effect.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (effect.getBus (false, 0)->getCurrentLayout(), Set::stereo());
}

TEST (ProcessorIdentity, LayoutCheckPerEdition)
{
    struct Case
    {
        Edition edition;
        Set input, output;
        bool accepted;
    };
    // The instrument takes any mono or stereo output with a disabled, mono or stereo sidechain,
    // even of a different width, but refuses surround on either side and a disabled output. The
    // effect needs an enabled input of the same mono or stereo width as its output.
    const Case cases[] {
        { Edition::instrument, Set::disabled(), Set::stereo(), true },
        { Edition::instrument, Set::disabled(), Set::mono(), true },
        { Edition::instrument, Set::mono(), Set::stereo(), true },
        { Edition::instrument, Set::stereo(), Set::mono(), true },
        { Edition::instrument, Set::stereo(), Set::create5point1(), false },
        { Edition::instrument, Set::create5point1(), Set::stereo(), false },
        { Edition::instrument, Set::disabled(), Set::disabled(), false },
        { Edition::effect, Set::stereo(), Set::stereo(), true },
        { Edition::effect, Set::mono(), Set::mono(), true },
        { Edition::effect, Set::mono(), Set::stereo(), false },
        { Edition::effect, Set::stereo(), Set::mono(), false },
        { Edition::effect, Set::disabled(), Set::stereo(), false },
        { Edition::effect, Set::create5point1(), Set::create5point1(), false },
    };

    QuillonAudioProcessor instrument (Edition::instrument);
    QuillonAudioProcessor effect (Edition::effect);
    for (const auto& c : cases)
    {
        // Both processors are built once and asked about every row in turn.
        auto& processor = c.edition == Edition::effect ? effect : instrument;
        EXPECT_EQ (processor.checkBusesLayoutSupported (makeLayout (c.input, c.output)), c.accepted)
            << processor.getName() << ": " << c.input.getDescription() << " -> " << c.output.getDescription();
    }

    // Asked directly, the instrument also takes a layout without any input bus.
    juce::AudioProcessor::BusesLayout outputOnly;
    // This layout has no input bus at all, unlike the disabled-input rows, so it is put to
    // isBusesLayoutSupported itself rather than through checkBusesLayoutSupported.
    outputOnly.outputBuses.add (Set::stereo());
    EXPECT_TRUE (instrument.isBusesLayoutSupported (outputOnly));

    // A host can switch the sidechain on.
    EXPECT_TRUE (instrument.setBusesLayout (makeLayout (Set::stereo(), Set::stereo())));
    // Enabling the stereo sidechain raises the input channel total from 0 to 2; the instrument is
    // not used after this.
    EXPECT_EQ (instrument.getTotalNumInputChannels(), 2);
}

TEST (ProcessorIdentity, LatencyIsTheEngineLookAheadAndAnnouncedOnlyOnChange)
{
    EXPECT_EQ (ql::lookaheadSamples (44100.0), 66);
    EXPECT_EQ (ql::lookaheadSamples (48000.0), 72);
    EXPECT_EQ (ql::lookaheadSamples (96000.0), 144);
    EXPECT_EQ (ql::lookaheadSamples (22050.0), 33); // 33.075
    EXPECT_EQ (ql::lookaheadSamples (1000.0), 2);   // 1.5: halves away from zero
    EXPECT_EQ (ql::lookaheadSamples (100.0), 1);    // never below one sample

    for (auto edition : { Edition::instrument, Edition::effect })
    {
        QuillonAudioProcessor processor (edition);
        LatencyListener listener;
        processor.addListener (&listener);

        // The first prepare moves the latency to 72 samples at 48 kHz (48000 × 0.0015) and sends
        // exactly one notice.
        processor.prepareToPlay (48000.0, 512);
        EXPECT_EQ (processor.getLatencySamples(), 72);
        EXPECT_EQ (listener.notices, 1);

        // The block size plays no part in the latency, so changing only the block size sends no
        // notice.
        processor.prepareToPlay (48000.0, 128); // same rate: no notice
        EXPECT_EQ (listener.notices, 1);

        // A block size of 0 is still accepted. At 44.1 kHz the latency becomes 66 samples, which
        // is a change, so a second notice is sent.
        processor.prepareToPlay (44100.0, 0);
        EXPECT_EQ (processor.getLatencySamples(), 66);
        EXPECT_EQ (listener.notices, 2);

        // 1.5 ms rounded, halves away from zero.
        const std::pair<double, int> rates[] { { 96000.0, 144 }, { 22050.0, 33 }, { 192000.0, 288 } };
        // Only the latency is checked here, not the notices; for example 192000 × 0.0015 = 288.
        for (const auto& [rate, samples] : rates)
        {
            processor.prepareToPlay (rate, 256);
            EXPECT_EQ (processor.getLatencySamples(), samples) << rate;
        }

        // The listener is declared after the processor and so is destroyed first; it is removed so
        // the processor is not left holding a pointer to it.
        processor.removeListener (&listener);
    }
}

// A block that arrives before any prepareToPlay must come back silent even though it was filled
// with 0.5. The note-on at sample 3 must not be passed on either, so the MIDI buffer ends empty.
TEST (ProcessorIdentity, BlockBeforePrepareIsSilentAtOnce)
{
    for (auto edition : { Edition::instrument, Edition::effect })
    {
        QuillonAudioProcessor processor (edition);
        juce::AudioBuffer<float> buffer (2, 256);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.5f, 256);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 3);

        processor.processBlock (buffer, midi);

        // getMagnitude covers every channel, so a result of zero means both channels were cleared
        // over all 256 samples.
        EXPECT_EQ (buffer.getMagnitude (0, 256), 0.0f);
        EXPECT_TRUE (midi.isEmpty());
    }
}

// Both editions report the same host flags: a 4-second tail, MIDI in but not out, and an editor.
// The single program ignores setCurrentProgram (3), and every index, including 7 beyond the
// program count, names an empty string.
TEST (ProcessorIdentity, HostFlagsAndSingleUnnamedProgram)
{
    for (auto edition : { Edition::instrument, Edition::effect })
    {
        QuillonAudioProcessor processor (edition);
        EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 4.0);
        EXPECT_TRUE (processor.acceptsMidi());
        EXPECT_FALSE (processor.producesMidi());
        EXPECT_FALSE (processor.isMidiEffect());
        EXPECT_TRUE (processor.hasEditor());
        EXPECT_EQ (processor.getNumPrograms(), 1);
        EXPECT_EQ (processor.getCurrentProgram(), 0);
        processor.setCurrentProgram (3);
        EXPECT_EQ (processor.getCurrentProgram(), 0);
        EXPECT_TRUE (processor.getProgramName (0).isEmpty());
        EXPECT_TRUE (processor.getProgramName (7).isEmpty());
        EXPECT_EQ (processor.apvts.state.getType().toString(), "Quillon");
    }
}

// The first parameter is pushed to the opposite end of its range before saving, so the saved value
// and the value restored afterwards are sure to differ. Loading the saved block must bring back
// the changed value.
TEST (ProcessorIdentity, StateBlockRoundTripsAndBadBlocksChangeNothing)
{
    QuillonAudioProcessor processor (Edition::instrument);
    auto& params = processor.getParameters();
    if (params.isEmpty())
        GTEST_SKIP() << "no parameters to round-trip";

    auto* param = params.getFirst();
    const auto original = param->getValue();
    // For example, an original of 0.2 gives a changed value of 1.0, and an original of 0.7 gives
    // 0.0.
    const auto changed = original < 0.5f ? 1.0f : 0.0f;

    param->setValueNotifyingHost (changed);
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    // A valid block must not be empty; the half-length and negative-size cases below depend on it
    // holding data.
    ASSERT_GT (saved.getSize(), 0u);

    param->setValueNotifyingHost (original);
    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_FLOAT_EQ (param->getValue(), changed);

    // Garbage, a truncated block, foreign XML and nothing at all: state stays.
    juce::MemoryBlock foreign;
    // This is a block JUCE can decode as XML, but its root element is not the plug-in's state, so
    // the bad case is the content and not the encoding.
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("SomethingElse"), foreign);
    const juce::String garbage ("definitely not a state block");
    // Five bad blocks: text that is not a state block, the first half of a valid block, foreign
    // XML, a null pointer of size zero, and valid data with a negative size. After each one the
    // parameter must still hold its changed value, so none of them may reset the state to
    // defaults.
    const std::vector<std::pair<const void*, int>> badBlocks {
        { garbage.toRawUTF8(), (int) garbage.getNumBytesAsUTF8() },
        { saved.getData(), (int) saved.getSize() / 2 },
        { foreign.getData(), (int) foreign.getSize() },
        { nullptr, 0 },
        { saved.getData(), -5 },
    };
    for (const auto& [data, size] : badBlocks)
    {
        processor.setStateInformation (data, size);
        EXPECT_FLOAT_EQ (param->getValue(), changed) << "block of " << size << " bytes";
    }
}

// Opening and closing an editor twice must leave the saved state byte for byte the same, and
// compareKey must still equal savedKey afterwards.
TEST (ProcessorIdentity, EditorsComeAndGoWithoutChangingTheState)
{
    for (auto edition : { Edition::instrument, Edition::effect })
    {
        QuillonAudioProcessor processor (edition);
        juce::MemoryBlock before;
        processor.getStateInformation (before);

        for (int round = 0; round < 2; ++round)
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
            EXPECT_GT (editor->getWidth(), 0);
            EXPECT_GT (editor->getHeight(), 0);
            EXPECT_EQ (processor.getActiveEditor(), editor.get());
            // This must come before the reset: it clears the active editor, so getActiveEditor
            // does not return the editor once it has been freed.
            processor.editorBeingDeleted (editor.get()); // as a plug-in wrapper does
            editor.reset();
            EXPECT_EQ (processor.getActiveEditor(), nullptr);
        }

        juce::MemoryBlock after;
        processor.getStateInformation (after);
        EXPECT_EQ (after, before) << processor.getName();
        EXPECT_EQ (processor.compareKey(), processor.savedKey);
    }
}
