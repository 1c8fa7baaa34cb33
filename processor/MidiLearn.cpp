// MIDI learn as the message side drives it: arming a parameter, the controllers bound to one, and
// clearing them. The audio thread binds the armed parameter (MidiInput.cpp).

#include "processor/PluginProcessor.h"

// A linear search over the parameters that have an ID; -1 when none matches.
int QuillonAudioProcessor::indexOfParameter (const juce::String& parameterId) const
{
    const auto& parameters = getParameters();
    for (int i = 0; i < parameters.size(); ++i)
        if (const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (parameters[i]);
            withId != nullptr && withId->paramID == parameterId)
            return i;
    return -1;
}

bool QuillonAudioProcessor::isLearnArmed (const juce::String& parameterId) const
{
    // pendingLearn holds an armed parameter's index; negative or out of range means nothing is
    // armed.
    const int armed = pendingLearn.load();
    const auto& parameters = getParameters();
    if (armed < 0 || armed >= parameters.size())
        return false;
    const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (parameters[armed]);
    return withId != nullptr && withId->paramID == parameterId;
}

void QuillonAudioProcessor::toggleLearn (const juce::String& parameterId)
{
    // A second call for the armed parameter disarms it; an unknown ID stores -1, which also
    // disarms.
    pendingLearn.exchange (isLearnArmed (parameterId) ? -1 : indexOfParameter (parameterId));
    learnedValues.wake();
}

int QuillonAudioProcessor::learnedController (int index) const
{
    // Each learnMap slot is a controller number holding a parameter index; the first slot bound to
    // the index is returned.
    if (index < 0)
        return -1;
    for (size_t c = 0; c < learnMap.size(); ++c)
        if (learnMap[c].load() == index)
            return (int) c;
    return -1;
}

void QuillonAudioProcessor::clearLearn (const juce::String& parameterId)
{
    const int index = indexOfParameter (parameterId);
    // An unknown ID changes nothing; every controller bound to a known one is unbound.
    if (index < 0)
        return;

    for (auto& entry : learnMap)
        if (entry.load() == index)
            entry.store (-1);
}
