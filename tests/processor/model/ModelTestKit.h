#pragma once

// Small helpers for the model-operation tests: setting parameters as the editor or a host
// would, and reading hit lists as plain numbers.

#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <vector>

namespace modelkit
{
using Edition = QuillonAudioProcessor::Edition;

/** Sets a parameter's plain value (a choice by its index) through the parameter state. */
inline void setParam (QuillonAudioProcessor& p, const char* id, float plain)
{
    auto* param = p.apvts.getParameter (id);
    ASSERT_NE (param, nullptr) << id;
    param->setValueNotifyingHost (param->convertTo0to1 (plain));
}

inline float param (const QuillonAudioProcessor& p, const char* id)
{
    return p.apvts.getRawParameterValue (id)->load();
}

/** "length" index of a build length in bars (1, 2, 4, 8, 16, 32). */
inline float lengthIndex (int bars)
{
    int index = 0;
    while ((1 << index) < bars)
        ++index;
    return (float) index;
}

/** Sets the build length and the drop gap (as a "dropGap" index: 0 off, 3 one beat, 5 one bar). */
inline void setBuild (QuillonAudioProcessor& p, int bars, int dropGapIndex = 0, int pattern = 0)
{
    setParam (p, "length", lengthIndex (bars));
    setParam (p, "dropGap", (float) dropGapIndex);
    setParam (p, "pattern", (float) pattern);
}

inline ql::Hit hitAt (double time, double duration = 0.0)
{
    ql::Hit h;
    h.time = time;
    h.duration = duration;
    return h;
}

inline std::vector<ql::Hit> hitsAt (const std::vector<double>& times)
{
    std::vector<ql::Hit> hits;
    for (auto t : times)
        hits.push_back (hitAt (t));
    return hits;
}

inline std::vector<double> timesOf (const std::vector<ql::Hit>& hits)
{
    std::vector<double> times;
    for (const auto& h : hits)
        times.push_back (h.time);
    return times;
}

/** Times equal within a millionth of a beat. */
inline void expectTimes (const std::vector<double>& actual, const std::vector<double>& expected)
{
    ASSERT_EQ (actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR (actual[i], expected[i], 1e-6) << "hit " << i;
}
} // namespace modelkit
