#include "processor/ParameterLayout.h"
#include "processor/PluginProcessor.h"

juce::String QuillonAudioProcessor::compareKey() const
{
    // Until the state document exists, the key covers the parameters: every ID with its value.
    juce::String key;

    for (const auto* parameter : getParameters())
        if (const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (parameter))
            key << withId->paramID << '=' << paramLayout::fixedText (parameter->getValue(), 7) << ';';

    return key;
}
