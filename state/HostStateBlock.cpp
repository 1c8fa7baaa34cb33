#include "processor/PluginProcessor.h"

void QuillonAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto held = lockState();
    copyXmlToBinary (*stateXml (false), destData);
}

void QuillonAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (apvts.state.getType().toString()))
        return;

    // The whole restore is one step for the editor, which may be editing on its own thread.
    const auto held = lockState();
    loadStateXml (*xml, false);
    savedKey = compareKey();
    ++stateCounter;
}
