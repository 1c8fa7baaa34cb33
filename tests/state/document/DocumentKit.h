#pragma once

// Helpers for the state document tests: documents as text, lane and curve values read back,
// and documents written by hand in the forms older versions wrote.

#include "processor/PluginProcessor.h"
#include "processor/model/ModelTestKit.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace documentkit
{
using modelkit::param;
using modelkit::setParam;
using Edition = QuillonAudioProcessor::Edition;

/** The state document as the text a preset file or host block would carry. */
inline juce::String textOf (const juce::XmlElement& xml)
{
    return xml.toString();
}

inline juce::String stateText (const QuillonAudioProcessor& p, bool forKey = false)
{
    return textOf (*p.stateXml (forKey));
}

inline std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
{
    auto xml = juce::parseXML (text);
    EXPECT_NE (xml, nullptr);
    return xml;
}

inline float lanePoint (const QuillonAudioProcessor& p, int lane, int i)
{
    return p.laneCurve[(size_t) lane][(size_t) i].load();
}

/** A lane text of n values, value i given by `at`, three decimals as the writer writes them. */
inline juce::String lineText (int n, const std::function<float (int)>& at)
{
    juce::StringArray values;
    for (int i = 0; i < n; ++i)
        values.add (juce::String (at (i), 3));
    return values.joinIntoString (",");
}

inline juce::String flatLine (int n, float v)
{
    return lineText (n, [v] (int) { return v; });
}

/** Every point of a lane equal to v within the writer's three decimals. */
inline void expectFlat (const QuillonAudioProcessor& p, int lane, float v, const char* what)
{
    for (int i = 0; i < ql::laneResolution; i += 97)
        ASSERT_NEAR (lanePoint (p, lane, i), v, 1e-4f) << what << " point " << i;
}

/** Sets or adds the "PARAM" child of one parameter. */
inline void setParamChild (juce::XmlElement& doc, const juce::String& id, const juce::String& value)
{
    for (auto* child : doc.getChildIterator())
        if (child->getStringAttribute ("id") == id)
        {
            child->setAttribute ("value", value);
            return;
        }

    auto* child = doc.createNewChildElement ("PARAM");
    child->setAttribute ("id", id);
    child->setAttribute ("value", value);
}

/** Removes every child whose id starts with `prefix`. */
inline void removeParamChildren (juce::XmlElement& doc, const juce::String& prefix)
{
    for (int i = doc.getNumChildElements(); --i >= 0;)
        if (doc.getChildElement (i)->getStringAttribute ("id").startsWith (prefix))
            doc.removeChildElement (doc.getChildElement (i), true);
}
} // namespace documentkit
