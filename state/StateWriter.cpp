// The state document: the parameters as the parameter state holds them, plus the model that
// lives outside the parameters, as attributes in a fixed order.

#include "processor/PluginProcessor.h"

#include "state/StateDocument.h"
#include "state/StateText.h"

#include <array>
#include <tuple>
#include <type_traits>

namespace text = ql::stateText;

namespace
{
juce::String flag (bool on)
{
    return on ? "1" : "0";
}

/** The tree's own attributes on `xml`, as the library's conversion to XML names and writes them,
    but named by the tree's identifiers instead of looking each name up again in the shared
    string pool. */
void copyAttributes (const juce::ValueTree& tree, juce::XmlElement& xml)
{
    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);
        const auto& value = tree.getProperty (name);
        if (const auto* data = value.getBinaryData())
            xml.setAttribute ("base64:" + name.toString(), data->toBase64Encoding());
        else
            xml.setAttribute (name, value.toString());
    }
}

/** The tree as the library's own conversion makes it, attribute for attribute. */
std::unique_ptr<juce::XmlElement> xmlOf (const juce::ValueTree& tree)
{
    auto xml = std::make_unique<juce::XmlElement> (tree.getType());
    copyAttributes (tree, *xml);

    // Prepended last to first: appending walks the whole list each time.
    for (int i = tree.getNumChildren(); --i >= 0;)
        xml->prependChildElement (xmlOf (tree.getChild (i)).release());
    return xml;
}
} // namespace

std::unique_ptr<juce::XmlElement> QuillonAudioProcessor::stateXml (bool forKey) const
{
    const auto held = lockState();
    juce::ValueTree parameters;
    auto xml = stateRoot (forKey, parameters);

    // Prepended last to first: appending walks the whole list each time.
    for (int i = parameters.getNumChildren(); --i >= 0;)
        if (const auto child = parameters.getChild (i); ! (forKey && ql::stateDocument::isKeptOutOfKey (child)))
            xml->prependChildElement (xmlOf (child).release());
    return xml;
}

std::unique_ptr<juce::XmlElement> QuillonAudioProcessor::stateRoot (bool forKey, juce::ValueTree& parameters) const
{
    const auto held = lockState();

    // The parameter state copies itself under its own lock, values flushed into the tree first
    // (hence not const, though nothing the processor holds changes). The tree carries the
    // attributes of the last loaded document, which keep their places.
    parameters = const_cast<juce::AudioProcessorValueTreeState&> (apvts).copyState();
    auto xml = std::make_unique<juce::XmlElement> (parameters.isValid() ? parameters.getType() : apvts.state.getType());
    copyAttributes (parameters, *xml);

    xml->setAttribute ("offsetModel", ql::stateDocument::currentOffsetModel);
    xml->setAttribute ("laneModel", ql::stateDocument::currentLaneModel);

    // The lists as plain floats, to compare with the values their kept texts were written from.
    const auto listText = [] (const auto& list, ql::stateText::FloatListText& kept)
    {
        std::array<float, std::tuple_size_v<std::decay_t<decltype (list)>>> values;
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = list[i].load();
        return kept.textOf (values.data(), (int) values.size());
    };

    for (size_t lane = 0; lane < (size_t) numLanes; ++lane)
    {
        const juce::String id (ql::laneId[lane]);
        xml->setAttribute ("lane_" + id, listText (model.laneCurve[lane], laneTexts[lane]));
        xml->setAttribute ("custom_" + id, flag (lane == (size_t) ql::laneBuild || model.laneDrawn[lane].load()));
        xml->setAttribute ("on_" + id, flag (model.laneOnRef[lane].isOn()));
    }

    xml->setAttribute ("master", flag (model.masterOnRef.isOn()));

    // Patterns that are gone leave no attribute behind from the document they came from, or
    // the next load would bring them back.
    const auto setOrRemove = [&xml] (const char* name, bool present, const auto& makeText)
    {
        if (present)
            xml->setAttribute (name, makeText());
        else
            xml->removeAttribute (name);
    };

    setOrRemove ("hits", model.customPattern != nullptr, [this] { return text::customPatternToText (*model.customPattern); });
    setOrRemove ("chops", model.chopPattern != nullptr, [this] { return text::chopsToText (*model.chopPattern); });

    xml->setAttribute ("laneLfos", text::laneLfosToText (makeSettings().laneLfos));

    std::array<int, numSeqSteps> steps {};
    for (size_t i = 0; i < steps.size(); ++i)
        steps[i] = model.seqSteps[i].load();
    xml->setAttribute ("seq", text::seqStepsToText (steps));
    xml->setAttribute ("seqPattern", model.seqPatternIndex);

    setOrRemove ("notes", model.notePattern != nullptr, [this] { return text::notesToText (*model.notePattern); });
    xml->setAttribute ("midiMelody", model.melodyIndex);

    for (size_t band = 0; band < (size_t) ql::numBands; ++band)
    {
        xml->setAttribute ("sc" + juce::String ((int) band), listText (model.shaperCurve[band], shaperTexts[band]));
    }

    xml->setAttribute ("shaper", model.shaperIndex);

    for (size_t slot = 0; slot < (size_t) ql::numSlots; ++slot)
        xml->setAttribute ("slot" + juce::String ((int) slot), model.slotSources[slot]);

    xml->setAttribute ("slots", model.usedSlots);
    xml->setAttribute ("shape", model.masterShape);

    // The learn map and the mark of unsaved edits belong to the host's block, which adds them
    // when they apply; ones left from a restored block would bring cleared mappings back, or
    // carry the mark into preset files and the key.
    xml->removeAttribute (ql::stateDocument::midiMapAttribute);
    xml->removeAttribute (ql::stateDocument::editedAttribute);

    if (forKey)
    {
        // A loaded document leaves these on the tree; the key never holds them.
        for (const auto* name : ql::stateDocument::fullStateOnlyAttributes)
            xml->removeAttribute (name);
    }
    else
    {
        const bool onRow = model.presetIndex >= 0 && model.presetIndex < (int) model.presetList.size();
        xml->setAttribute ("preset", model.presetIndex);
        xml->setAttribute ("presetName", onRow ? model.presetList[(size_t) model.presetIndex].name : juce::String ("Init"));
        xml->setAttribute ("presetCategory", onRow ? model.presetList[(size_t) model.presetIndex].category : juce::String ("User"));
        xml->setAttribute ("theme", model.theme);

        int lockBits = 0;
        for (size_t k = 0; k < model.locks.size(); ++k)
            if (model.locks[k])
                lockBits |= 1 << k;
        xml->setAttribute ("locks", lockBits);
    }

    return xml;
}
