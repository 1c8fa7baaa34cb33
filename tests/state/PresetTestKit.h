#pragma once

#include "state/PresetConversion.h"

#include <memory>

/** Small helpers for the preset tests: a converted pair kept off the stack. */
namespace presettest
{

struct Converted
{
    ql::Settings settings;
    std::unique_ptr<ql::Lanes> lanes = std::make_unique<ql::Lanes>();

    const std::array<float, ql::laneResolution>& lane (int index) const { return lanes->curves[(size_t) index]; }
};

/** Runs the whole factory conversion on a record. */
inline Converted convert (const ql::Preset& preset)
{
    Converted c;
    c.settings = ql::convertPreset (preset, *c.lanes);
    return c;
}

/** Position of lane point i along the build, as the conversion computes it. */
inline float positionOf (int i)
{
    return (float) i / 1023.0f;
}

} // namespace presettest
