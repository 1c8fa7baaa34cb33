// Reading a state document back into the processor: every version the program has written, the
// older ones converted on the way (StateMigrations.cpp). The document itself is never changed.

#include "processor/PluginProcessor.h"
#include "processor/SlotSource.h"

#include "engine/Numbers.h"
#include "engine/LaneShapes.h"
#include "engine/Melodies.h"
#include "engine/ShaperPresets.h"
#include "engine/sounds/Builtins.h"
#include "state/StateDocument.h"
#include "state/StateText.h"
#include "state/ThemeIndex.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <limits>

namespace text = ql::stateText;
using namespace ql::stateDocument;

namespace
{
/** A list of exactly as many values as `list` holds, each clamped to 0..1, into `list`; false,
    with the list untouched, for any other count. When the values need no clamping and the text is
    what the writer gives for them, `kept` keeps it, so the next save need not write it again. */
template <size_t N>
bool readFullList (std::array<LaneValue, N>& list, const juce::String& attribute, text::FloatListText& kept)
{
    bool asWritten = false;
    const auto values = text::textToFloats (attribute, asWritten);
    if (values.size() != N)
        return false;

    bool clamped = false;
    LaneValue::storeAll (list, [&] (size_t j)
    {
        const float v = ql::clampUnit (values[j]);
        clamped = clamped || std::memcmp (&v, &values[j], sizeof (v)) != 0;
        return v;
    });

    if (asWritten && ! clamped)
        kept.keep (values.data(), (int) N, attribute);
    return true;
}

/** A lane attribute's line stretched over the lane's points, each value repeated as often as
    needed; false, with the lane untouched, for fewer than two values. */
bool readLine (std::array<LaneValue, ql::laneResolution>& lane, const juce::String& attribute, text::FloatListText& kept)
{
    if (readFullList (lane, attribute, kept))
        return true;

    const auto values = text::textToFloats (attribute);
    const auto n = (std::int64_t) values.size();
    if (n < 2)
        return false;

    LaneValue::storeAll (lane, [&] (size_t j)
    {
        return ql::clampUnit (values[(size_t) std::min ((std::int64_t) j * n / ql::laneResolution, n - 1)]);
    });

    return true;
}

/** The lane LFO settings a new instance gives a lane LFO that has no parameters: off, synced,
    everything else 0. */
ql::LaneLfo parameterlessLaneLfo() noexcept
{
    ql::LaneLfo lfo;
    lfo.on = false;
    lfo.sync = true;
    lfo.shape = 0;
    lfo.rate = lfo.depth = lfo.to = lfo.curve = 0.0f;
    lfo.ramp = false;
    return lfo;
}

/** The value a lane without a line of its own starts from; negative for the lanes that keep
    whatever they hold (the Dry/Wet line and the lanes that follow their knobs until drawn). */
float flatValueOf (int lane) noexcept
{
    switch (lane)
    {
        case ql::laneBuild:
        case ql::laneLfoRate:
        case ql::laneGlitch:
        case ql::laneHitRate: return -1.0f;
        case ql::lanePitch:
        case ql::lanePan:     return 0.5f;
        default:              return 1.0f;
    }
}

/** Whether any parameter value is one the framework itself would read as infinite or NaN, or
    too large for a float. */
bool holdsUnusableValue (const juce::XmlElement& parameters)
{
    for (const auto* child : parameters.getChildIterator())
        if (child->hasAttribute ("value") && isUnusableValue (child->getStringAttribute ("value")))
            return true;
    return false;
}

/** Parameter values the framework itself would read as infinite or NaN, or too large for a
    float, read as 0 like any other unreadable number. */
void sanitiseParameterValues (juce::XmlElement& parameters)
{
    for (auto* child : parameters.getChildIterator())
    {
        if (! child->hasAttribute ("value"))
            continue;

        if (isUnusableValue (child->getStringAttribute ("value")))
            child->setAttribute ("value", "0");
    }
}

} // namespace

void QuillonAudioProcessor::loadStateXml (const juce::XmlElement& document, bool keepThemeAndLocks)
{
    const auto held = lockState();
    const auto& doc = document;

    // An absent version counts as the oldest.
    const int laneModel = integerAttribute (doc, "laneModel", 0);
    const int offsetModel = integerAttribute (doc, "offsetModel", 0);

    // Lane lines and flags. Every lane's point list is fitted anew when next asked for.
    for (int lane = 0; lane < numLanes; ++lane)
    {
        const auto l = (size_t) lane;
        const juce::String id (ql::laneId[l]);
        const auto name = lane == ql::laneBuild && ! doc.hasAttribute ("lane_build") ? juce::String ("curve")
                                                                                       : "lane_" + id;

        if (! readLine (model.laneCurve[l], doc.getStringAttribute (name), laneTexts[l]))
            if (const float flat = flatValueOf (lane); flat >= 0.0f)
                LaneValue::storeAll (model.laneCurve[l], [flat] (size_t) { return flat; });

        model.laneDrawn[l].store (doc.getBoolAttribute ("custom_" + id, false));
        model.pointsValid[l] = false;
    }

    model.masterShape = std::clamp (integerAttribute (doc, "shape", -1), -1, ql::numLaneShapes - 1);

    if (! keepThemeAndLocks)
    {
        model.theme = ql::clampThemeIndex (integerAttribute (doc, "theme", 0));
        const int lockBits = integerAttribute (doc, "locks", 0);
        for (size_t k = 0; k < model.locks.size(); ++k)
            model.locks[k] = (lockBits >> k) & 1;
    }

    // The parameters: the document, converted where it is older, becomes the parameter state's
    // tree; parameters it lacks take their defaults, its attributes stay on the tree. The tree
    // keeps the parameter state's own type whatever the document's root is called.
    {
        const auto type = apvts.state.getType().toString();
        if (offsetModel > 1 && doc.getTagName() == type && ! holdsUnusableValue (doc))
        {
            apvts.replaceState (juce::ValueTree::fromXml (doc)); // nothing to change, nothing to copy
        }
        else
        {
            juce::XmlElement parameters (doc);
            parameters.setTagName (type);
            if (offsetModel <= 1)
                convertOffsets (parameters);
            sanitiseParameterValues (parameters);
            apvts.replaceState (juce::ValueTree::fromXml (parameters));
        }
    }

    if (childWithId (doc, "masterOn") == nullptr)
        readLegacyLaneSwitches (*this, model, doc);

    // Edited hits, filtered and finished like any edit, for the pattern and length they name.
    if (const auto hits = text::textToCustomPattern (doc.getStringAttribute ("hits")))
        setCustomPattern (editedHits (hits->hits, hits->pattern, hits->bars));
    else if (model.customPattern != nullptr)
        setCustomPattern (nullptr);

    setChopPattern (text::textToChops (doc.getStringAttribute ("chops")));

    if (childWithId (doc, "lfo_build_on") == nullptr)
    {
        readLegacyLaneLfos (*this, doc);
    }
    else
    {
        // A lane LFO without parameters of its own (the Chop lane's) is kept only in the list;
        // a document without its item gives it the settings a new instance starts with.
        const auto lfos = text::textToLaneLfos (doc.getStringAttribute ("laneLfos"));
        for (int lane = 0; lane < numLanes; ++lane)
            if (laneLfoRef[(size_t) lane][0].parameter == nullptr)
                setLaneLfo (lane, lfos[(size_t) lane].value_or (parameterlessLaneLfo()));
    }

    upgradeLaneModel (*this, model, doc, laneModel);

    // A hit-rate lane without a line of its own gets the ride it followed: the hit rate range
    // along the Dry/Wet line, or along the build while that line is off.
    if (! model.laneDrawn[ql::laneHitRate].load())
    {
        const auto s = makeSettings();
        const bool alongMaster = model.masterOnRef.isOn();
        auto& rate = model.laneCurve[ql::laneHitRate];

        for (size_t j = 0; j < rate.size(); ++j)
        {
            const float x = alongMaster ? model.laneCurve[ql::laneBuild][j].load() : (float) j / (ql::laneResolution - 1);
            rate[j].store (ql::clampUnit (s.hitFrom + (s.hitTo - s.hitFrom) * x));
        }
        model.laneDrawn[ql::laneHitRate].store (true);
    }

    const auto steps = text::textToSeqSteps (doc.getStringAttribute ("seq"));
    for (size_t k = 0; k < steps.size(); ++k)
        model.seqSteps[k].store (steps[k]);

    model.seqPatternIndex = std::clamp (integerAttribute (doc, "seqPattern", 0), -1, ql::numSeqPatterns - 1);
    setNotePattern (editedNotes (*text::textToNotes (doc.getStringAttribute ("notes"))));
    model.melodyIndex = std::clamp (integerAttribute (doc, "midiMelody", 0), -1, ql::numMelodies - 1);

    for (size_t band = 0; band < (size_t) ql::numBands; ++band)
        readFullList (model.shaperCurve[band], doc.getStringAttribute ("sc" + juce::String ((int) band)), shaperTexts[band]);

    model.shaperIndex = std::clamp (integerAttribute (doc, "shaper", 0), -1, (int) ql::shaperPresets().size() - 1);
    ++lanesCounter;

    readSampleSlots (doc);

    loopSlotsForLongHits (*this, laneModel);
    rescaleFilterRanges (*this, model, laneModel);

    ++slotsCounter;
}

void QuillonAudioProcessor::readSampleSlots (const juce::XmlElement& doc)
{
    const bool hasSlot0 = doc.hasAttribute ("slot0");

    for (int slot = 0; slot < ql::numSlots; ++slot)
    {
        const auto s = (size_t) slot;
        auto source = doc.getStringAttribute ("slot" + juce::String (slot));

        // The oldest documents kept the first slot's file as a plain path; with neither, the
        // first slot keeps its sound.
        if (slot == 0 && ! hasSlot0)
        {
            const auto path = doc.getStringAttribute ("sample");
            if (path.isEmpty())
                continue;
            source = ql::fileSourcePrefix + path;
        }

        // An unchanged slot is not read again.
        if (source == model.slotSources[s] && (source.isEmpty() || model.slotSamples[s] != nullptr))
            continue;

        if (source.startsWith (ql::builtinSourcePrefix))
        {
            const int n = text::readInteger (source.fromFirstOccurrenceOf (":", false, false));
            if (n >= 0 && n < ql::numBuiltins)
                loadBuiltin (slot, n);
            else
                setSlotSample (slot, nullptr, {});
        }
        else if (source.startsWith (ql::fileSourcePrefix))
        {
            const auto path = source.fromFirstOccurrenceOf (":", false, false);
            if (isOpenableSample (formatManager, path) && loadSample (slot, juce::File (path)))
                continue;

            // A file that is not on this machine (or not readable) keeps its reference: the slot
            // is silent and shown as missing, and saving again does not lose where it was.
            if (model.slotSamples[s] != nullptr || model.slotSources[s] != source)
                setSlotSample (slot, nullptr, source);
        }
        else
        {
            setSlotSample (slot, nullptr, {});
        }
    }

    // A slot above the ones in use that holds a sound, or a missing file, is in use too.
    int highest = 0;
    for (int slot = 1; slot < ql::numSlots; ++slot)
        if (model.slotSamples[(size_t) slot] != nullptr || model.slotSources[(size_t) slot].isNotEmpty())
            highest = slot;

    model.usedSlots = std::clamp (std::max (integerAttribute (doc, "slots", 1), highest + 1), 1, ql::numSlots);
    model.selectedSlot = std::clamp (model.selectedSlot, 0, model.usedSlots - 1);
}
