#pragma once

#include "engine/Settings.h"

namespace ui
{

/** Where the global modulation LFO stands at one beat of the build, as the engine works it out. */
struct LfoPoint
{
    float master = 0.0f; ///< the build amount 0..1 the lanes are scaled by
    float rate = 0.0f;   ///< the rate 0..1 (a division step when synced, else the free-rate exponent)
    float depth = 0.0f;  ///< "lfoDepth" x the LFO Depth lane, 0..1
};

/**
    The global LFO's build amount, rate and depth at `beat` beats from the build start. Lines are
    read at the beat's place in the build, clamped to its start and end; `bpm` drives the
    free-running lane LFOs. Pure: it reads only the snapshot and lanes given.
*/
LfoPoint lfoPointAt (const ql::Settings& settings, const ql::Lanes& lanes, double beat, double bpm) noexcept;

/**
    The global LFO's momentary output 0..1 at `beat`: its shape at the phase reached times its
    depth. The phase runs from the unclamped beat (synced: the division's cycles per beat; free:
    seconds at the tempo times 0.02 .. 2000 Hz), so it keeps moving past the build's end.
*/
float lfoAmountAt (const ql::Settings& settings, const ql::Lanes& lanes, double beat, double bpm) noexcept;

} // namespace ui
