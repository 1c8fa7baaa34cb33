#pragma once

// Reads parameter descriptions out of an LV2 bundle's dsp.ttl as JUCE's LV2
// helper and our correction write them: one Turtle statement per parameter,
// "plug:<id>" on its own line, statements separated by a blank line.

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace lv2turtle
{

/** The statement about plug:<id>, or an empty string. */
inline juce::String parameterBlock (const juce::String& dsp, const juce::String& id)
{
    const auto start = dsp.indexOf ("\nplug:" + id + "\n");
    if (start < 0)
        return {};
    const auto end = dsp.indexOf (start + 1, "\n\n");
    return dsp.substring (start + 1, end < 0 ? dsp.length() : end);
}

/** The object of a one-line property of the statement ("lv2:default" -> "126"). */
inline juce::String valueOf (const juce::String& block, const juce::String& property)
{
    return block.fromFirstOccurrenceOf ("\t" + property + " ", false, false)
        .upToFirstOccurrenceOf (" ;", false, false)
        .upToFirstOccurrenceOf (" .", false, false)
        .trim();
}

/** The scale points of the statement, as (label, value text) in order. */
inline std::vector<std::pair<juce::String, juce::String>> scalePoints (const juce::String& block)
{
    std::vector<std::pair<juce::String, juce::String>> points;
    auto rest = block.fromFirstOccurrenceOf ("lv2:scalePoint", false, false);
    while (rest.contains ("rdfs:label \""))
    {
        rest = rest.fromFirstOccurrenceOf ("rdfs:label \"", false, false);
        const auto label = rest.upToFirstOccurrenceOf ("\"", false, false);
        rest = rest.fromFirstOccurrenceOf ("rdf:value ", false, false);
        points.emplace_back (label, rest.upToFirstOccurrenceOf (" ;", false, false).trim());
    }
    return points;
}

} // namespace lv2turtle
