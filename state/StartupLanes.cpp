#include "state/StartupLanes.h"

#include "engine/LaneShapes.h"
#include "engine/ShaperCurves.h"

#include <algorithm>
#include <cmath>

namespace ql
{
namespace
{
// What preset 0 holds: an 8-bar build rising on shape 1 ("Exponential"), the reverb lane drawn
// with shape 9 ("Late Climb"), the knob amounts below, the hit rate moving from 3/9 to 5/9.
constexpr int bars = 8;
constexpr int buildShape = 1;
constexpr int reverbShape = 9;
constexpr float hp = 0.55f, lp = 0.2f, reverb = 0.4f, delay = 0.1f, width = 0.3f;
constexpr float hitFrom = 3.0f / 9.0f, hitTo = 5.0f / 9.0f;

// Every conversion ends with the filter lanes kept inside 85 % of their sweep.
constexpr float filterReach = 0.85f;

float unit (float v) { return std::clamp (v, 0.0f, 1.0f); }
} // namespace

void startupLanes (Lanes& lanes)
{
    lanes.drawn.fill (false);
    lanes.on.fill (false);
    lanes.masterOn = false; // a lane drawn under an active knob turns the master line off

    // Lanes 1..8 follow their knobs (all active), so they are switched on; pan, LFO depth, the
    // LFO-rate, Chop and hit-rate lanes and the BOMBER lane are off.
    for (int lane = lanePitch; lane <= laneWidth; ++lane)
        lanes.on[(size_t) lane] = true;

    for (int lane : { laneHp, laneLp, laneReverb, laneDelay, laneWidth, laneHitRate })
        lanes.drawn[(size_t) lane] = true;

    for (int i = 0; i < laneResolution; ++i)
    {
        const auto x = (float) i / (float) (laneResolution - 1);
        const auto build = shapeValue (buildShape, x, bars);
        auto value = [&lanes, i] (int lane) -> float& { return lanes.curves[(size_t) lane][(size_t) i]; };

        value (laneBuild) = build;
        value (lanePitch) = unit (0.5f + build * 12.0f / 24.0f);
        value (laneHp) = build * hp * filterReach;
        value (laneLp) = 1.0f - filterReach * (1.0f - (1.0f - lp * (1.0f - build)));
        value (laneReverb) = shapeValue (reverbShape, x, bars) * reverb;
        value (laneDelay) = std::pow (unit (build * delay), 1.3333334f);
        value (laneVol) = 0.04f + 0.96f * unit (build);
        value (laneGate) = build;
        value (laneWidth) = 0.5f + 0.5f * unit (build * width);
        value (lanePan) = 0.5f;
        value (laneLfoDepth) = 1.0f;
        value (laneLfoRate) = 0.0f;
        value (laneGlitch) = 0.0f;
        value (laneHitRate) = unit (hitFrom + (hitTo - hitFrom) * (float) std::min (1.0, i / 1023.0));
        value (laneBomber) = 1.0f;
    }

    shaperCurves (0, lanes.shaper);
}

} // namespace ql
