#pragma once

// The parameter values an LV2 host should learn from the plug-in, as the plug-in's own
// processor holds them: keyed by each parameter's LV2 URI, in the parameter's own units
// (what patch:Set carries). Shared by the tests that run the built LV2 libraries.

#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>

namespace testaudio
{
using Lv2Values = std::map<std::string, float>;

/** Each parameter's value, by URI (`uri:<parameter ID>`). */
inline Lv2Values lv2ValuesOf (QuillonAudioProcessor& processor, const juce::String& uri)
{
    Lv2Values values;
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            values[(uri + ":" + ranged->paramID).toStdString()] = ranged->convertFrom0to1 (ranged->getValue());
    return values;
}

/** A processor with a factory preset that sets many parameters and a tempo of the user's own
    (140 BPM, which no preset sets): a state whose values a host cannot guess. Null when the
    preset is missing. */
inline std::unique_ptr<QuillonAudioProcessor> processorWithPresetAndTempo (QuillonAudioProcessor::Edition edition)
{
    auto processor = std::make_unique<QuillonAudioProcessor> (edition);
    const auto& rows = processor->presetList;
    const auto row = std::find_if (rows.begin(), rows.end(), [] (const auto& r) { return r.name == "Bass Duck, Mids Breathe"; });
    if (row == rows.end() || ! processor->applyPreset ((int) (row - rows.begin())))
        return nullptr;
    auto* tempo = processor->apvts.getParameter ("tempo");
    tempo->setValueNotifyingHost (tempo->convertTo0to1 (140.0f));
    return processor;
}

/** How many values differ between two sets. */
inline int countDifferent (const Lv2Values& a, const Lv2Values& b)
{
    int different = 0;
    for (const auto& [uri, value] : a)
        if (const auto it = b.find (uri); it == b.end() || std::abs (it->second - value) > 1e-4f)
            ++different;
    return different;
}

/** Every expected value was received, and received as it is (to float precision). */
inline void expectLv2Values (const Lv2Values& received, const Lv2Values& expected)
{
    EXPECT_EQ (received.size(), expected.size());
    for (const auto& [uri, value] : expected)
    {
        const auto it = received.find (uri);
        if (it == received.end())
            ADD_FAILURE() << "no value for " << uri;
        else
            EXPECT_NEAR (it->second, value, 1e-4f * std::max (1.0f, std::abs (value))) << uri;
    }
}
} // namespace testaudio
