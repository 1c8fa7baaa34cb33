/*
 * Implements the shared readers of the state document. isKept answers which parameters a change of
 * state leaves alone. The attribute readers fall back when an attribute is absent, and parameter
 * access by ID tolerates IDs the layout lacks. isOpenableSample checks sample paths, and
 * isUnusableValue feeds defaultUnusableValues, which gives an outside document's unreadable
 * numbers their parameter defaults.
 */
#include "state/StateDocument.h"

#include "processor/ParameterLayout.h"
#include "state/StateText.h"

#include <sys/stat.h>

#include <cmath>
#include <limits>

namespace ql::stateDocument
{

bool isKept (const juce::String& parameterId, Kept reach)
{
    // Kept is compared by declaration order (byUndo < byPresets < byInit), so each reach also
    // matches the entries of the earlier reaches. For example, "tempo" (byUndo) is kept for
    // byPresets, while "length" is kept only for byInit.
    for (const auto& kept : keptParameters)
        if (kept.reach <= reach && parameterId == kept.id)
            return true;

    // Slot parameters are matched by building every slot-and-key ID, and only for Init.
    if (reach == Kept::byInit)
        for (int slot = 0; slot < ql::numSlots; ++slot)
            for (const auto* key : ql::paramLayout::slotParamKeys)
                if (parameterId == ql::paramLayout::slotParamId (slot, key))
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
    // The tag is ignored, so a child of any kind with a matching "id" is returned; only the first
    // match counts.
    for (const auto* child : xml.getChildIterator())
        if (child->getStringAttribute ("id") == id)
            return child;
    return nullptr;
}

float parameterValue (QuillonAudioProcessor& p, const juce::String& id)
{
    const auto* value = p.apvts.getRawParameterValue (id);
    // A missing ID reads as 0 rather than failing, so callers need no null check.
    return value != nullptr ? value->load() : 0.0f;
}

void setParameterValue (QuillonAudioProcessor& p, const juce::String& id, float plainValue)
{
    setPlainValue (p.apvts.getParameter (id), plainValue);
}

bool isOpenableSample (const juce::AudioFormatManager& formats, const juce::String& path)
{
    // A path starting with '~' is refused, since no home expansion happens here.
    if (! juce::File::isAbsolutePath (path) || path.startsWithChar ('~'))
        return false;

    struct stat info {};
    // stat follows symbolic links, so a link that leads to a regular file passes.
    if (::stat (path.toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
        return false;

    return formats.findFormatForFileExtension (juce::File (path).getFileExtension()) != nullptr;
}

bool isUnusableValue (const juce::String& valueText)
{
    // The usual texts ("0.5", "-12.0"): digits, points and minus signs only, too short to reach
    // a float's limit without an exponent, so the general reading is not needed to tell.
    const char* text = valueText.toRawUTF8();
    size_t length = 0;
    // Scans at most 32 characters. When the whole text is digits, points and minus signs (for
    // example "-12.0"), it stops on the terminator and counts as usable. The empty text also
    // counts as usable. Anything else, such as "1e40", goes to the general reading.
    for (; length < 32 && ((text[length] >= '0' && text[length] <= '9') || text[length] == '.' || text[length] == '-'); ++length)
    {
    }
    if (text[length] == 0)
        return false;

    const double value = valueText.getDoubleValue();
    // For example, "1e40" reads as a double above the float maximum, so it is unusable.
    return ! std::isfinite (value) || std::abs (value) > std::numeric_limits<float>::max();
}

void defaultUnusableValues (const QuillonAudioProcessor& p, juce::XmlElement& document)
{
    for (auto* child : document.getChildWithTagNameIterator ("PARAM"))
    {
        if (! child->hasAttribute ("value") || ! isUnusableValue (child->getStringAttribute ("value")))
            continue;

        // The stored value is plain, so the normalised default is converted first.
        if (const auto* parameter = p.apvts.getParameter (child->getStringAttribute ("id")))
            child->setAttribute ("value", (double) parameter->convertFrom0to1 (parameter->getDefaultValue()));
        else
            child->removeAttribute ("value");
    }
}

} // namespace ql::stateDocument
