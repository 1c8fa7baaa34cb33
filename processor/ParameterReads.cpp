// Host parameters read by their IDs, for the views: a plain value, a switch, a choice.

#include "processor/PluginProcessor.h"

#include "processor/ParameterRefs.h"

float QuillonAudioProcessor::plainValueOf (const juce::String& id) const noexcept
{
    const auto* value = apvts.getRawParameterValue (id);
    return value != nullptr ? value->load (std::memory_order_relaxed) : 0.0f;
}

bool QuillonAudioProcessor::isParameterOn (const juce::String& id) const noexcept
{
    const auto* value = apvts.getRawParameterValue (id);
    return value != nullptr && switchedOn (value);
}

int QuillonAudioProcessor::choiceOf (const juce::String& id) const noexcept
{
    const auto* value = apvts.getRawParameterValue (id);
    return value != nullptr ? truncatedValue (value) : 0;
}
