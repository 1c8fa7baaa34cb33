/*
 * Provides lane tests with a fixture holding one instrument-edition processor. set converts a
 * plain value through the parameter's own range before notifying the host, and get reads the plain
 * value back. fill writes a lane's curve through ProcessorTestAccess::model, and line copies that
 * curve out of laneCurve so whole lines can be compared with ==.
 */
#pragma once

// A processor with helpers to set parameters by their plain values and read and write lane lines.

#include "support/ProcessorTestAccess.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <vector>

namespace lanekit
{
struct LaneFixture : ::testing::Test
{
    QuillonAudioProcessor p { QuillonAudioProcessor::Edition::instrument };

    void set (const char* id, float plain)
    {
        auto* parameter = p.apvts.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }

    float get (const char* id) const { return p.apvts.getRawParameterValue (id)->load(); }

    template <typename ValueAt>
    void fill (int lane, ValueAt valueAt)
    {
        for (int i = 0; i < ql::laneResolution; ++i)
            ProcessorTestAccess::model (p).laneCurve[(size_t) lane][(size_t) i] = (float) valueAt (i);
    }

    std::vector<float> line (int lane) const
    {
        std::vector<float> values;
        for (const auto& v : p.laneCurve[(size_t) lane])
            values.push_back (v.load());
        return values;
    }
};

// Spreads indices evenly from 0 to 1 with both ends included: position (0) is 0 and position
// (laneResolution - 1) is exactly 1.
inline float position (int i) { return (float) i / (float) (ql::laneResolution - 1); }
} // namespace lanekit
