#include "state/StateDocument.h"

#include "state/StateText.h"

namespace stateDocument
{

bool isKeptOutOfKey (const juce::String& parameterId)
{
    for (const auto* id : keyExcludedParameters)
        if (parameterId == id)
            return true;
    return false;
}

int integerAttribute (const juce::XmlElement& xml, const juce::String& name, int fallback)
{
    // The framework's own reader wraps around on long digit strings; this one saturates.
    return xml.hasAttribute (name) ? ql::stateText::readInteger (xml.getStringAttribute (name)) : fallback;
}

float floatAttribute (const juce::XmlElement& xml, const juce::String& name, float fallback)
{
    return xml.hasAttribute (name) ? ql::stateText::readFloat (xml.getStringAttribute (name)) : fallback;
}

const juce::XmlElement* childWithId (const juce::XmlElement& xml, const juce::String& id)
{
    for (const auto* child : xml.getChildIterator())
        if (child->getStringAttribute ("id") == id)
            return child;
    return nullptr;
}

float parameterValue (QuillonAudioProcessor& p, const juce::String& id)
{
    const auto* value = p.apvts.getRawParameterValue (id);
    return value != nullptr ? value->load() : 0.0f;
}

void setParameterValue (QuillonAudioProcessor& p, const juce::String& id, float plainValue)
{
    setPlainValue (p.apvts.getParameter (id), plainValue);
}

} // namespace stateDocument
