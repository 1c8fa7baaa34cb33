#pragma once

#include "engine/Settings.h"

#include <array>

/** How one lane turns into one value at one build position. The engine's chunk control applies
    the same rules, so what the editor draws with laneAt is what the engine plays.
*/
namespace ql
{

using LaneLine = std::array<float, laneResolution>;

/** Reads a 1024-point line at build position pos (0..1, clamped) by linear interpolation between
    neighbouring points; the interpolation weight is taken in single precision. */
float readLane (const LaneLine& line, double pos) noexcept;

/** Applies an active lane LFO's wave w to a lane value, the way the lane combines it: additive for
    Pitch, Pan, LFO Rate and Hit Rate, around the middle for Width, multiplicative for the rest.
    The result is clamped to 0..1. */
float applyLaneLfo (int lane, float v, float w, float depth) noexcept;

/** True when a lane LFO takes part: switched on with a depth above 0.001. */
bool laneLfoActive (const LaneLfo& lfo) noexcept;

/** The build amount 0..1 at build position pos: the host Build knob when macroMode is set, else
    the Dry/Wet line (whatever its switches), with lane 0's LFO scaling it. This is the `master`
    that laneAt and the engine's lanes are scaled by. */
float buildAmountAt (const Settings& settings, const Lanes& lanes, double pos, double bpm) noexcept;

/** Value of lane `lane` (0..14) at build position pos (0 = start, 1 = end), given the build amount
    `master` already worked out for that position and the tempo for free-running lane LFOs.
    Switched-off lanes give their off value; lanes 1..10 are pulled toward their neutral value by
    the dry/wet knob and the master line. Lane numbers outside 0..14 give 0. */
float laneAt (const Settings& settings, const Lanes& lanes, int lane, double pos, float master, double bpm) noexcept;

} // namespace ql
