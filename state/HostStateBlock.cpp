// The host state block: the full state document with the MIDI-learn map, in the framework's binary
// XML form (magic, text length, single-line XML, a zero byte). What comes back from a host is
// outside input: it is checked before it is parsed and changes nothing unless it is accepted.

#include "processor/PluginProcessor.h"

#include "state/DocumentText.h"
#include "state/OutsideDocument.h"
#include "state/StateDocument.h"
#include "state/StateText.h"

#include <cstring>
#include <unordered_map>

namespace
{
/** The framework's binary XML magic: "VC2!". */
constexpr juce::uint32 blockMagic = 0x21324356;
constexpr int blockHeaderBytes = 8;

const juce::String midiMapAttribute (ql::stateDocument::midiMapAttribute);
const juce::String editedAttribute (ql::stateDocument::editedAttribute);
} // namespace

void QuillonAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto held = lockState();
    juce::ValueTree parameterTree;
    auto xml = stateRoot (false, parameterTree);

    // Learned controllers by parameter ID, so a map outlives a change of the parameter order.
    const auto& parameters = getParameters();
    juce::StringArray entries;
    for (int controller = 0; controller < numControllers; ++controller)
    {
        const int index = learnMap[(size_t) controller].load();
        if (index < 0 || index >= parameters.size())
            continue;

        if (const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (parameters[index]))
            entries.add (juce::String (controller) + ":" + withId->paramID);
    }

    // Edits that no preset or save holds keep their mark across a reload. The key comes from
    // the same copy of the state, without what only the full state holds.
    {
        juce::XmlElement keyRoot (*xml);
        for (const auto* name : ql::stateDocument::fullStateOnlyAttributes)
            keyRoot.removeAttribute (name);
        if (isUnsaved (ql::stateDocument::keyText (keyRoot, parameterTree)))
            xml->setAttribute (editedAttribute, 1);
    }

    if (! entries.isEmpty())
        xml->setAttribute (midiMapAttribute, entries.joinIntoString (";"));

    ql::stateDocument::writeBinaryBlock (ql::stateDocument::singleLineText (*xml, parameterTree, nullptr, true), destData);
}

void QuillonAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= blockHeaderBytes)
        return;

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != blockMagic)
        return;

    const auto length = (juce::int32) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length <= 0)
        return;

    // A length beyond the data cuts the text at the data's end; the check refuses oversized and
    // deeply nested text before the parser could recurse into it.
    const auto textBytes = (size_t) juce::jmin (sizeInBytes - blockHeaderBytes, (int) length);
    auto xml = ql::stateDocument::parseOutsideText (bytes + blockHeaderBytes, textBytes);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (apvts.state.getType().toString()))
        return;

    ql::stateDocument::defaultUnusableValues (*this, *xml);

    // The whole restore is one step for the editor, which may be editing on its own thread.
    const auto held = lockState();
    loadStateXml (*xml, false);

    for (auto& entry : learnMap)
        entry.store (-1);

    const auto pieces = juce::StringArray::fromTokens (xml->getStringAttribute (midiMapAttribute), ";", "");
    std::unordered_map<juce::String, int> positions;
    const auto& parameters = getParameters();
    if (! pieces.isEmpty())
        for (int i = parameters.size(); --i >= 0;) // the first of equal IDs wins
            if (const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (parameters[i]))
                positions[withId->paramID] = i;

    for (const auto& piece : pieces)
    {
        const int controller = ql::stateText::readInteger (piece.upToFirstOccurrenceOf (":", false, false));
        const auto found = positions.find (piece.fromFirstOccurrenceOf (":", false, false));
        if (controller >= 0 && controller < numControllers && found != positions.end())
            learnMap[(size_t) controller].store (found->second);
    }

    rescanUserPresets();

    const int last = (int) model.presetList.size() - 1;
    model.presetIndex = juce::jlimit (0, juce::jmax (0, last), ql::stateDocument::integerAttribute (*xml, "preset", 0));

    const auto name = xml->getStringAttribute ("presetName");
    const auto category = xml->getStringAttribute ("presetCategory");
    if (name.isNotEmpty())
        for (int row = 0; row <= last; ++row)
            if (model.presetList[(size_t) row].name == name && model.presetList[(size_t) row].category == category)
                model.presetIndex = row;

    // A block saved while its edits were not saved comes back still unsaved; one without the
    // mark (or from before it existed) counts as saved.
    markSaved();
    model.restoredEdited = ql::stateDocument::integerAttribute (*xml, editedAttribute, 0) != 0;
    ++stateCounter;
}
