// Conversions of state documents written by older versions, each keyed to the version, or the
// missing parameters, that tell the older form apart.

#include "state/StateDocument.h"

#include "engine/Numbers.h"
#include "state/PresetConversion.h"
#include "state/StateText.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace text = ql::stateText;

namespace ql::stateDocument
{
namespace
{
/** Grid offsets used to count from on-grid at 0; the present list has on-grid at index 11. */
constexpr int onGridOffsetIndex = 11;

/** The filter lanes and their targets were narrowed to this share of their old range. */
constexpr float filterRangeScale = 0.85f;

template <typename Map>
void mapLane (ql::ProcessorModel& model, int lane, Map map)
{
    for (auto& v : model.laneCurve[(size_t) lane])
        v.store (map (v.load()));
}
} // namespace

void convertOffsets (juce::XmlElement& parameters)
{
    for (auto* child : parameters.getChildWithTagNameIterator ("PARAM"))
    {
        if (child->getStringAttribute ("id") != "offset")
            continue;

        // Nearest integer, ties to even; a number far outside the list only has to stay far.
        const double old = std::nearbyint (std::clamp (text::readDecimal (child->getStringAttribute ("value")), -1.0e6, 1.0e6));
        child->setAttribute ("value", old > 0.0 ? (int) old + onGridOffsetIndex : onGridOffsetIndex);
    }
}

void readLegacyLaneSwitches (QuillonAudioProcessor& p, ql::ProcessorModel& model, const juce::XmlElement& document)
{
    for (int lane = ql::lanePitch; lane <= ql::laneBomber; ++lane)
    {
        if (lane > ql::laneLfoDepth && lane != ql::laneBomber)
            continue;

        const bool on = document.getBoolAttribute ("on_" + juce::String (ql::laneId[(size_t) lane]), false);
        model.laneOnRef[(size_t) lane].set (on ? 1.0f : 0.0f);
    }

    model.masterOnRef.set (document.getBoolAttribute ("master", true) ? 1.0f : 0.0f);
    setParameterValue (p, "pitchAmt", 1.0f);
}

void readLegacyLaneLfos (QuillonAudioProcessor& p, const juce::XmlElement& document)
{
    const auto lfos = text::textToLaneLfos (document.getStringAttribute ("laneLfos"));

    for (size_t lane = 0; lane < lfos.size(); ++lane)
        if (lfos[lane])
            p.setLaneLfo ((int) lane, *lfos[lane]); // clamps what it writes
}

void upgradeLaneModel (QuillonAudioProcessor& p, ql::ProcessorModel& model, const juce::XmlElement& document,
                       int laneModel)
{
    if (laneModel < 2)
    {
        // The knob-based model: lanes, switches and the pitch range move to the lane design.
        auto s = p.makeSettings();
        const auto* pitch = childWithId (document, "pitch");
        s.pitch = pitch != nullptr ? text::readFloat (pitch->getStringAttribute ("value")) : 12.0f;

        auto lanes = std::make_unique<ql::Lanes>(); // large: off the stack
        p.copyLanes (*lanes);
        ql::upgradeLegacyLanes (s, *lanes);

        for (size_t lane = 0; lane < (size_t) ql::numLanes; ++lane)
        {
            model.laneOnRef[lane].set (lanes->on[lane] ? 1.0f : 0.0f);
            for (size_t i = 0; i < (size_t) ql::laneResolution; ++i)
                model.laneCurve[lane][i].store (lanes->curves[lane][i]);
        }

        model.masterOnRef.set (lanes->masterOn ? 1.0f : 0.0f);
        setParameterValue (p, "pitch", s.pitch);
        setParameterValue (p, "volStart", s.volStart);
        p.setLaneLfo (ql::lanePitch, s.laneLfos[ql::lanePitch]);
    }
    else if (laneModel == 2)
    {
        // The volume lane gained a floor of 0.04; the start volume moved with it.
        const auto s = p.makeSettings();
        mapLane (model, ql::laneVol, [] (float v) { return 0.04f + 0.96f * ql::clampUnit (v); });
        setParameterValue (p, "volStart", std::max (s.volStart / 0.96f, -30.0f));
    }

    if (laneModel < 4)
        mapLane (model, ql::laneWidth, [] (float v) { return 0.5f + 0.5f * ql::clampUnit (v); });
}

void loopSlotsForLongHits (QuillonAudioProcessor& p, int laneModel)
{
    if (laneModel > 4)
        return;

    const auto hits = p.getHits();
    const bool anyLong = std::any_of (hits.begin(), hits.end(), [] (const ql::Hit& h) { return h.duration > 0.000001; });
    if (! anyLong)
        return;

    for (int slot = 0; slot < ql::numSlots; ++slot)
        setParameterValue (p, QuillonAudioProcessor::slotParamId (slot, "Loop"), 1.0f);
}

void rescaleFilterRanges (QuillonAudioProcessor& p, ql::ProcessorModel& model, int laneModel)
{
    if (laneModel > 5)
        return;

    mapLane (model, ql::laneHp, [] (float v) { return filterRangeScale * v; });
    mapLane (model, ql::laneLp, [] (float v) { return 1.0f - filterRangeScale * (1.0f - v); });

    for (const auto* id : { "tk_lo_hp", "tk_hi_hp", "tk_lo_lp", "tk_hi_lp" })
        setParameterValue (p, id, filterRangeScale * parameterValue (p, id));

    // MOD targets 0 and 1 are the high-pass and low-pass sweeps.
    for (int k = 1; k <= ql::numModSlots; ++k)
    {
        const auto mod = "mod" + juce::String (k);
        const auto target = std::nearbyint (parameterValue (p, mod + "Target"));
        if (target == 0.0f || target == 1.0f)
            setParameterValue (p, mod + "Depth", filterRangeScale * parameterValue (p, mod + "Depth"));
    }
}

} // namespace ql::stateDocument
