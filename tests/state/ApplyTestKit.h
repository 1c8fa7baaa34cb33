/*
 * Gives preset tests plain-value access to the processor's parameters and lane lines, plus a way
 * to push every parameter off its default. Snapshot gathers everything a preset may write:
 * parameters, lines, drawn flags, switches, shaper curves, sequencer steps, indices, change
 * counters and the chop pattern and first slot sample. A test takes one before and one after a
 * call and compares them with ==.
 */
#pragma once

// A processor to apply presets to, with plain-value access to its parameters and lane lines.

#include "support/ProcessorTestAccess.h"
#include "processor/PluginProcessor.h"
#include "support/JuceEnvironment.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace applykit
{
using Edition = QuillonAudioProcessor::Edition;

inline float param (const QuillonAudioProcessor& p, const juce::String& id)
{
    const auto* value = p.apvts.getRawParameterValue (id);
    // A missing ID fails the test but still returns 0, so the caller can go on.
    EXPECT_NE (value, nullptr) << id;
    return value != nullptr ? value->load() : 0.0f;
}

/** Sets a parameter's plain value as a host would. */
inline void setParam (QuillonAudioProcessor& p, const juce::String& id, float plain)
{
    auto* parameter = p.apvts.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    // The host side takes normalised values: convertTo0to1 maps the plain value through the
    // parameter's range.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

inline std::vector<float> line (const QuillonAudioProcessor& p, int lane)
{
    std::vector<float> values;
    for (const auto& v : p.laneCurve[(size_t) lane])
        values.push_back (v.load());
    return values;
}

inline void fillLine (QuillonAudioProcessor& p, int lane, float value)
{
    // Every point of the lane gets the same value; for example, fillLine (p, 2, 0.5f) leaves lane
    // 2 flat at 0.5.
    for (auto& v : ProcessorTestAccess::model (p).laneCurve[(size_t) lane])
        v.store (value);
}

/** Every parameter's normalised value by ID. */
inline std::map<juce::String, float> normalisedValues (const QuillonAudioProcessor& p)
{
    std::map<juce::String, float> values;
    // Parameters that are not RangedAudioParameter have no paramID here and are left out of the
    // map.
    for (auto* parameter : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            values[ranged->paramID] = ranged->getValue();
    return values;
}

/** Moves every parameter away from its default (to the far end of its range), as a user who has
    touched everything would leave it. */
inline void moveEveryParameter (QuillonAudioProcessor& p)
{
    for (auto* parameter : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            ranged->setValueNotifyingHost (ranged->getDefaultValue() < 0.5f ? 1.0f : 0.0f);
}

/** The whole model a preset may write, to compare before and after a call. */
struct Snapshot
{
    std::map<juce::String, float> parameters;
    std::vector<std::vector<float>> lines;
    std::vector<bool> drawn;
    std::vector<float> switches;
    std::vector<std::vector<float>> shaper;
    std::vector<int> seq;
    int shaperIndex = 0, masterShape = 0;
    // Any counter that moved between two snapshots makes them unequal.
    int lanes = 0, hits = 0, chops = 0, slots = 0;
    // Addresses, not contents: a rebuilt chop pattern or first-slot sample counts as a change even
    // when it holds the same data.
    const void* chopPattern = nullptr;
    const void* slot0 = nullptr;

    explicit Snapshot (const QuillonAudioProcessor& p)
        : parameters (normalisedValues (p)),
          shaperIndex (p.shaperIndex),
          masterShape (p.masterShape),
          lanes (p.lanesCounter.load()),
          hits (p.hitsCounter.load()),
          chops (p.chopsCounter.load()),
          slots (p.slotsCounter.load()),
          chopPattern (p.chopPattern.get()),
          slot0 (p.slotSamples[0].get())
    {
        for (int lane = 0; lane < ql::numLanes; ++lane)
        {
            lines.push_back (line (p, lane));
            drawn.push_back (p.laneDrawn[(size_t) lane].load());
            switches.push_back (p.laneOnRef[(size_t) lane].get());
        }
        // The master switch follows the numLanes lane switches, so switches holds numLanes + 1
        // entries.
        switches.push_back (p.masterOnRef.get());

        for (const auto& band : p.shaperCurve)
        {
            shaper.emplace_back();
            for (const auto& v : band)
                shaper.back().push_back (v.load());
        }

        for (const auto& step : p.seqSteps)
            seq.push_back (step.load());
    }

    bool operator== (const Snapshot& o) const
    {
        return parameters == o.parameters && lines == o.lines && drawn == o.drawn && switches == o.switches
               && shaper == o.shaper && seq == o.seq && shaperIndex == o.shaperIndex && masterShape == o.masterShape
               && lanes == o.lanes && hits == o.hits && chops == o.chops && slots == o.slots
               && chopPattern == o.chopPattern && slot0 == o.slot0;
    }
};
} // namespace applykit
