#pragma once

#include <vector>

namespace ql
{

/** Number of lane shapes offered by shapeValue (0..28). */
constexpr int numLaneShapes = 29;

/** Number of curve transforms offered by transformCurve (0..7). */
constexpr int numCurveTransforms = 8;

/** The 29 lane shape names followed directly by the 8 curve transform names. */
inline constexpr const char* shapeAndTransformNames[numLaneShapes + numCurveTransforms] = {
    "Linear", "Exponential", "Logarithmic", "S-Curve", "Late Surge", "Steps (8)", "Stairs (4)",
    "Double Rise", "Swell & Dip", "Late Climb", "Pump Rise", "Tremolo Rise", "Bounce Rise",
    "Saw Waves", "Wave Rise", "Plateau", "Flat Full", "On / Off per Bar", "On / Off per 1/2 Bar",
    "Throw on Beat 4", "L / R Swap", "Saw per Bar", "Fall Off", "On / Off per Beat",
    "Scratch (zigzag)", "Gate 1/2 Bar Rising", "Stretch (speed up, dip, back up)", "Flat Middle",
    "Flat Zero",
    "Flip Vertical", "Flip Horizontal", "Mirror (there and back)", "Double Speed", "Half Speed",
    "Shift Left", "Shift Right", "Stretch to 0 - 100%"
};

/** Lane shape names (29), index = shape number of shapeValue. */
inline constexpr const char* const* shapeNames = shapeAndTransformNames;

/** Curve transform names (8), index = operation of transformCurve. */
inline constexpr const char* const* transformNames = shapeAndTransformNames + numLaneShapes;

/** Value 0..1 of lane shape `shape` at position x (0..1 along the line) in a build of `bars` bars.
    Per-bar and per-beat shapes follow the build's bar grid; shapes outside 0..28 behave as "Linear";
    x outside 0..1 reads the nearest end. */
float shapeValue (int shape, float x, int bars) noexcept;

/** The shape numbers offered in menus, in order: 0..28 without 25 (which stays computable only).
    Built once on first use; safe to call from any thread. */
const std::vector<int>& visibleShapes();

/** Applies curve transform `op` (0..7) to the points in place. `shift` is the number of points
    Shift Left / Shift Right move by. Lines of fewer than two points and unknown operations are left
    unchanged; nothing is clamped (callers clamp when they store). */
void transformCurve (std::vector<float>& points, int op, int shift);

} // namespace ql
