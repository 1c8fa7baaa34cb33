// The lock groups of a preset switch: what each group puts back from the state document taken just
// before the switch, parameters by ID and the model data from the document's attributes.

#include "processor/PluginProcessor.h"
#include "processor/ParameterLayout.h"
#include "processor/SlotSource.h"

#include "engine/Numbers.h"
#include "engine/Melodies.h"
#include "engine/ShaperPresets.h"
#include "engine/sounds/Builtins.h"
#include "state/StateDocument.h"
#include "state/StateText.h"

#include <algorithm>

namespace text = ql::stateText;
using namespace ql::stateDocument;

namespace
{
// The parameter IDs each lock group puts back, in the order restoreParameters sets them.
constexpr const char* lengthParameters[] { "length" };

constexpr const char* patternParameters[] { "pattern", "hitFrom", "hitTo", "hitSync", "seqOn",
                                            "seqLen",  "seqMode", "swing", "swingGrid" };

/** A locked slot keeps its parameters but "Loop", which follows the new preset. */
bool keptBySoundsLock (const char* slotKey)
{
    return juce::String (slotKey) != "Loop";
}

constexpr const char* chopParameters[] { "glitch",   "tapeStop", "endFill",  "chopRow0",
                                         "chopRow1", "chopRow2", "chopRow3", "chopRow4" };

constexpr const char* sidechainParameters[] { "scOn",     "scMulti",  "scFollow", "scLen",   "scDepth0",
                                              "scDepth1", "scDepth2", "bandLow",  "bandHigh" };

constexpr const char* effectParameters[] { "revType",    "revSize",    "revTone",    "revPre",     "echoType",
                                           "echoTime",   "echoFb",     "echoTone",   "echoHp",     "echoLp",
                                           "revBand0",   "revBand1",   "revBand2",   "echoBand0",  "echoBand1",
                                           "echoBand2",  "widthBand0", "widthBand1", "widthBand2", "compOn",
                                           "compThresh", "compRatio",  "limOn",      "ceiling" };

/** Sets a parameter to its value in the previous state; IDs the state or the layout lack are
    skipped, and a child without a value gives 0. */
void restoreParameter (QuillonAudioProcessor& p, const juce::XmlElement& previous, const juce::String& id)
{
    if (const auto* child = childWithId (previous, id))
        setParameterValue (p, id, text::readFloat (child->getStringAttribute ("value")));
}

// The array-reference parameter takes each list's length from its declaration.
template <size_t n>
void restoreParameters (QuillonAudioProcessor& p, const juce::XmlElement& previous, const char* const (&ids)[n])
{
    for (const auto* id : ids)
        restoreParameter (p, previous, id);
}

/** Values of a float list attribute when it holds exactly `count` of them. */
std::vector<float> exactly (const juce::XmlElement& xml, const juce::String& name, int count)
{
    auto values = text::textToFloats (xml.getStringAttribute (name));
    // On a count mismatch the list comes back empty, so callers write nothing and the current
    // curve stays whole.
    if ((int) values.size() != count)
        values.clear();
    return values;
}

} // namespace

void QuillonAudioProcessor::restoreLocked (const juce::XmlElement& previous)
{
    const auto& prev = previous;

    if (model.locks[lockLength])
        restoreParameters (*this, prev, lengthParameters);

    if (model.locks[lockPatternAndSequence])
    {
        restoreParameters (*this, prev, patternParameters);

        setNotePattern (editedNotes (*text::textToNotes (prev.getStringAttribute ("notes"))));
        // A missing attribute reads -1, meaning no melody; larger values clamp to the last melody.
        model.melodyIndex = std::clamp (integerAttribute (prev, "midiMelody", -1), -1, ql::numMelodies - 1);

        // The edited hits come back for what they were edited for; none in the old state drops any
        // that came with the new preset.
        if (const auto hits = text::textToCustomPattern (prev.getStringAttribute ("hits")))
            setCustomPattern (editedHits (hits->hits, hits->pattern, hits->bars));
        else if (model.customPattern != nullptr)
            setCustomPattern (nullptr);

        const auto steps = text::textToSeqSteps (prev.getStringAttribute ("seq"));
        // Steps are stored one by one; a shorter list leaves later steps as the new preset set
        // them.
        for (size_t k = 0; k < steps.size(); ++k)
            model.seqSteps[k].store (steps[k]);
        model.seqPatternIndex = std::clamp (integerAttribute (prev, "seqPattern", -1), -1, ql::numSeqPatterns - 1);

        // The curve returns only at full length, while the drawn flag is read regardless and reads
        // false when absent.
        const auto rate = exactly (prev, "lane_hitRate", ql::laneResolution);
        for (size_t i = 0; i < rate.size(); ++i)
            model.laneCurve[ql::laneHitRate][i].store (ql::clampUnit (rate[i]));
        model.laneDrawn[ql::laneHitRate].store (prev.getBoolAttribute ("custom_hitRate", false));
        model.pointsValid[ql::laneHitRate] = false;
    }

    if (model.locks[lockSounds])
    {
        for (int slot = 0; slot < ql::numSlots; ++slot)
        {
            // Every slot parameter but Loop returns, for all numSlots slots, including ones beyond
            // the used count.
            for (const auto* key : ql::paramLayout::slotParamKeys)
                if (keptBySoundsLock (key))
                    restoreParameter (*this, prev, slotParamId (slot, key));

            const auto source = prev.getStringAttribute ("slot" + juce::String (slot));
            // An unchanged source string skips reloading.
            if (source == model.slotSources[(size_t) slot])
                continue;

            bool loaded = false;
            if (source.startsWith (ql::builtinSourcePrefix))
            {
                // The builtin number follows the first colon and must lie within 0..numBuiltins-1.
                const int n = text::readInteger (source.fromFirstOccurrenceOf (":", false, false));
                if (n >= 0 && n < ql::numBuiltins)
                {
                    loadBuiltin (slot, n);
                    loaded = true;
                }
            }
            else if (source.startsWith (ql::fileSourcePrefix))
            {
                const auto path = source.fromFirstOccurrenceOf (":", false, false);
                loaded = isOpenableSample (formatManager, path) && loadSample (slot, juce::File (path));
            }

            // Any other source, or one that fails to load, leaves the slot empty.
            if (! loaded)
                setSlotSample (slot, nullptr, {});
        }

        // The slot count clamps to 1..numSlots and keeps the current count when absent; the
        // selection then clamps into it, so 3 of 2 used slots becomes 1.
        model.usedSlots = std::clamp (integerAttribute (prev, "slots", model.usedSlots), 1, ql::numSlots);
        model.selectedSlot = std::clamp (model.selectedSlot, 0, model.usedSlots - 1);
        ++slotsCounter;
    }

    if (model.locks[lockChopsAndTapeStop])
    {
        restoreParameters (*this, prev, chopParameters);
        setChopPattern (text::textToChops (prev.getStringAttribute ("chops")));
    }

    if (model.locks[lockSidechain])
    {
        restoreParameters (*this, prev, sidechainParameters);

        for (size_t band = 0; band < (size_t) ql::numBands; ++band)
        {
            // Each band's curve returns only when it holds exactly shaperResolution values.
            const auto curve = exactly (prev, "sc" + juce::String ((int) band), ql::shaperResolution);
            for (size_t i = 0; i < curve.size(); ++i)
                model.shaperCurve[band][i].store (ql::clampUnit (curve[i]));
        }

        // The index clamps to -1..last shaper row, and a missing attribute gives -1.
        model.shaperIndex = std::clamp (integerAttribute (prev, "shaper", -1), -1, (int) ql::shaperPresets().size() - 1);
    }

    if (model.locks[lockReverbEchoDynamics])
        restoreParameters (*this, prev, effectParameters);

    // Rises on every call, whichever locks are set.
    ++lanesCounter;
}
