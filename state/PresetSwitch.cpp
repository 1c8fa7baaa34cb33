// Switching to a row of the preset list: Init, a factory preset (one of them shipped as an embedded
// preset file instead of being generated from its record) or a user's preset file; then the lock
// groups put back, and the result counts as saved.

#include "processor/PluginProcessor.h"

#include "state/FactoryPresets.h"
#include "state/OutsideDocument.h"
#include "state/StateDocument.h"

#include <BinaryData.h>

#include <cmath>

namespace
{
/** The embedded preset file of factory preset `index`, parsed; null when the resources hold none
    for it or its bytes do not parse. */
std::unique_ptr<juce::XmlElement> embeddedPreset (int index)
{
    const auto& preset = ql::presets()[(size_t) index];
    const auto fileName = juce::String (preset.category) + " - " + preset.name + QuillonAudioProcessor::presetFileExtension;

    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const auto* resource = BinaryData::namedResourceList[i];
        const auto* original = BinaryData::getNamedResourceOriginalFilename (resource);
        if (original == nullptr || fileName != juce::String::fromUTF8 (original))
            continue;

        int size = 0;
        const auto* data = BinaryData::getNamedResource (resource, size);
        if (data == nullptr || size <= 0)
            return nullptr;

        return juce::parseXML (juce::String::fromUTF8 (data, size));
    }

    return nullptr;
}

/** A user's preset file as a state document; null when it cannot be one. */
std::unique_ptr<juce::XmlElement> userPreset (const QuillonAudioProcessor& p, const juce::File& file)
{
    auto document = ql::stateDocument::parseOutsideFile (file);
    if (document == nullptr || ! document->getTagName().equalsIgnoreCase (p.apvts.state.getType().toString()))
        return nullptr;

    ql::stateDocument::defaultUnusableValues (p, *document);
    return document;
}
} // namespace

bool QuillonAudioProcessor::applyPreset (int index)
{
    const auto held = lockState();
    if ((unsigned) index >= (unsigned) model.presetList.size())
        return false;

    const auto row = model.presetList[(size_t) index];

    // A user's file is read before anything changes: one that is gone or broken changes nothing.
    std::unique_ptr<juce::XmlElement> userDocument;
    if (row.kind < 0 && row.kind != initPresetKind)
    {
        userDocument = userPreset (*this, row.file);
        if (userDocument == nullptr)
            return false;
    }

    const auto previous = stateXml (false);

    // The effect edition keeps a build that runs on the hit-rate lane doing so, whatever the preset.
    const bool keepRatePattern = isEffectEdition() && row.kind != initPresetKind
                                 && (int) ql::stateDocument::parameterValue (*this, "pattern") == ql::ratePatternIndex;

    if (row.kind == initPresetKind)
    {
        applyInit();
    }
    else if (row.kind >= 0)
    {
        if (auto embedded = row.kind < (int) ql::presets().size() ? embeddedPreset (row.kind) : nullptr)
            loadEmbeddedPreset (*embedded);
        else
            applyFactoryPreset (row.kind);
    }
    else
    {
        loadStateXml (*userDocument, true);
    }

    model.presetIndex = index;
    restoreLocked (*previous);

    if (keepRatePattern)
        ql::stateDocument::setParameterValue (*this, "pattern", (float) ql::ratePatternIndex);

    markSaved();
    ++stateCounter;
    return true;
}

void QuillonAudioProcessor::loadEmbeddedPreset (juce::XmlElement& document)
{
    // The host, trigger and output settings stay as they are.
    for (const auto& kept : ql::stateDocument::keptParameters)
    {
        const juce::String id (kept.id);
        if (! ql::stateDocument::isKept (id, ql::stateDocument::Kept::byPresets))
            continue;

        const auto* parameter = apvts.getParameter (id);
        if (parameter == nullptr)
            continue;

        const double value = parameter->convertFrom0to1 (parameter->getValue());
        for (auto* child : document.getChildIterator())
            if (child->getTagName().equalsIgnoreCase ("PARAM") && child->getStringAttribute ("id") == id)
                child->setAttribute ("value", value);
    }

    // Its offset parameter is now the current one, already in the present encoding.
    document.setAttribute ("offsetModel", ql::stateDocument::currentOffsetModel);

    if (model.locks[lockSounds] && model.slotSamples[0] != nullptr)
        document.setAttribute ("slot0", model.slotSources[0]);

    loadStateXml (document, true);
}
