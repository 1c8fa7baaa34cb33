#include "processor/PluginProcessor.h"

#include "editor/PluginEditor.h"
#include "engine/sounds/Builtins.h"

#include <cmath>

namespace
{
bool isMonoOrStereo (const juce::AudioChannelSet& set)
{
    return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo();
}
} // namespace

QuillonAudioProcessor::BusesProperties QuillonAudioProcessor::busesFor (Edition e)
{
    if (e == Edition::effect)
        return BusesProperties()
            .withInput ("Input", juce::AudioChannelSet::stereo(), true)
            .withOutput ("Output", juce::AudioChannelSet::stereo(), true);

    return BusesProperties()
        .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

QuillonAudioProcessor::QuillonAudioProcessor (Edition e)
    : juce::AudioProcessor (busesFor (e)),
      apvts (*this, nullptr, "Quillon", createLayout (e)),
      edition (e)
{
    patternValue = apvts.getRawParameterValue ("pattern");
    lengthValue = apvts.getRawParameterValue ("length");
    tempoValue = apvts.getRawParameterValue ("tempo");
    inputValue = apvts.getRawParameterValue ("input");
    gateMixValue = apvts.getRawParameterValue ("gateMix");

    // Until the lane model lands, the build rises over its whole length on the Dry/Wet line.
    auto& line = audioLanes.curves[ql::laneBuild];
    for (size_t i = 0; i < line.size(); ++i)
        line[i] = (float) i / (float) (line.size() - 1);

    if (! isEffectEdition())
        engineA.setSample (0, ql::makeBuiltin (0));
}

QuillonAudioProcessor::~QuillonAudioProcessor() = default;

const juce::String QuillonAudioProcessor::getName() const
{
    return isEffectEdition() ? "Vellicor FX" : "Vellicor";
}

void QuillonAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    engineA.prepare (sampleRate, samplesPerBlock);
    stoppedBeat = 0.0;

    const int n = juce::jmax (1, samplesPerBlock);
    if (dryInput.getNumChannels() != 2 || dryInput.getNumSamples() != n)
        dryInput.setSize (2, n);

    const auto latency = engineA.lookahead;

    // Only a real change is announced: hosts may rebuild their delay
    // compensation on every notice.
    if (latency != getLatencySamples())
        setLatencySamples (latency);
}

void QuillonAudioProcessor::releaseResources() {}

ql::Settings QuillonAudioProcessor::makeSettings() const noexcept
{
    ql::Settings s;
    s.pattern = ql::patternFromValue (patternValue->load());
    s.bars = ql::barsFromLengthIndex ((int) lengthValue->load());

    if (isEffectEdition())
    {
        s.midiOnly = false;
        s.input = inputValue->load();
        s.autoGain = false;
        s.noVoices = true;
        s.rateGate = s.pattern == ql::ratePatternIndex;
        s.inputGateMix = gateMixValue->load();
        s.voiceGateMix = 0.0f;
    }
    else
    {
        s.voiceGateMix = gateMixValue->load();
    }

    return s;
}

void QuillonAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    const int channels = juce::jmin (2, buffer.getNumChannels());
    const auto settings = makeSettings();

    // Tempo, song position and play state from the host; our own tempo when it gives none.
    double bpm = tempoValue->load();
    double songBeat = stoppedBeat;
    bool playing = false;
    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
        {
            if (const auto hostBpm = position->getBpm())
                bpm = *hostBpm;
            if (const auto ppq = position->getPpqPosition())
                songBeat = *ppq;
            playing = position->getIsPlaying();
        }

    // The engine writes its output over the buffer, so the effect edition keeps the incoming
    // track aside first; blocks longer than the prepared size go through in pieces.
    const int piece = dryInput.getNumSamples();
    const double beatsPerSample = juce::jmax (bpm, 1.0) / 60.0 / getSampleRate();

    for (int start = 0; start < numSamples; start += piece)
    {
        const int n = juce::jmin (piece, numSamples - start);
        juce::AudioBuffer<float> out (buffer.getArrayOfWritePointers(), channels, start, n);

        const juce::AudioBuffer<float>* input = nullptr;
        if (isEffectEdition() && getTotalNumInputChannels() > 0)
        {
            for (int ch = 0; ch < 2; ++ch)
                dryInput.copyFrom (ch, 0, buffer, juce::jmin (ch, getTotalNumInputChannels() - 1), start, n);
            input = &dryInput;
        }

        const double beat = playing ? songBeat + start * beatsPerSample : stoppedBeat;
        engineA.process (out, 0, n, beat, bpm, playing, settings, audioLanes, input, beat);
    }

    if (playing)
        stoppedBeat = songBeat + numSamples * beatsPerSample;

    for (int ch = channels; ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, numSamples);
}

bool QuillonAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    if (! isMonoOrStereo (output))
        return false;

    const auto input = layouts.getMainInputChannelSet();

    if (isEffectEdition())
        return input == output;

    // The sidechain may be switched off (no channels), mono or stereo.
    return input.isDisabled() || isMonoOrStereo (input);
}

juce::AudioProcessorEditor* QuillonAudioProcessor::createEditor()
{
    return new QuillonAudioProcessorEditor (*this);
}

void QuillonAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = apvts.copyState();
    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void QuillonAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (apvts.state.getType()))
        return;

    apvts.replaceState (juce::ValueTree::fromXml (*xml));
}
