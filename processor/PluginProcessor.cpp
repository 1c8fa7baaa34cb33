#include "processor/PluginProcessor.h"

#include "editor/PluginEditor.h"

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
      parameters (*this, nullptr, "Quillon", createLayout (e)),
      edition (e)
{
}

QuillonAudioProcessor::~QuillonAudioProcessor() = default;

const juce::String QuillonAudioProcessor::getName() const
{
    return isEffectEdition() ? "Vellicor FX" : "Vellicor";
}

int QuillonAudioProcessor::latencyForSampleRate (double sampleRate) noexcept
{
    // std::lround rounds halves away from zero.
    return juce::jmax (1, (int) std::lround (0.0015 * sampleRate));
}

void QuillonAudioProcessor::prepareToPlay (double sampleRate, int /*samplesPerBlock*/)
{
    const auto latency = latencyForSampleRate (sampleRate);

    // Only a real change is announced: hosts may rebuild their delay
    // compensation on every notice.
    if (latency != getLatencySamples())
        setLatencySamples (latency);
}

void QuillonAudioProcessor::releaseResources() {}

void QuillonAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();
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
    const auto state = parameters.copyState();
    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void QuillonAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (parameters.state.getType()))
        return;

    parameters.replaceState (juce::ValueTree::fromXml (*xml));
}
