/*
 * Turns lane data into one value per lane at a build position. buildAmountAt works out the master
 * amount first, and laneAt then combines each other lane's line, switches, knobs, dry/wet, master
 * and LFO, with applyLaneLfo deciding how the LFO enters.
 */
#include "engine/LaneEval.h"

#include "engine/Lfo.h"

#include <algorithm>

namespace ql
{

float readLane (const LaneLine& line, double pos) noexcept
{
    const double p = pos > 0.0 ? std::min (pos, 1.0) : 0.0; // NaN reads the first point
    // For pos 0.5 and 1024 points, x = 511.5, so the value lies halfway between points 511 and
    // 512.
    const double x = p * (double) (laneResolution - 1);
    const int i = std::min (static_cast<int> (x), laneResolution - 2);
    const auto f = static_cast<float> (x - (double) i);
    return line[(size_t) i] + (line[(size_t) i + 1] - line[(size_t) i]) * f;
}

bool laneLfoActive (const LaneLfo& lfo) noexcept
{
    return lfo.on && lfo.depth > 0.001f;
}

float applyLaneLfo (int lane, float v, float w, float depth) noexcept
{
    switch (lane)
    {
        case lanePitch:
        case lanePan:
        case laneLfoRate:
        case laneHitRate:
            // Additive lanes move by up to half the depth either way, so w = 1 at depth 1 adds
            // 0.5. The default case scales v down, so w = 0 at depth 1 gives 0.
            return std::clamp (v + (2.0f * w - 1.0f) * depth / 2.0f, 0.0f, 1.0f);

        case laneWidth:
            return std::clamp (0.5f + (v - 0.5f) * (1.0f - depth * (1.0f - w)), 0.0f, 1.0f);

        default:
            return std::clamp (v * (1.0f - depth * (1.0f - w)), 0.0f, 1.0f);
    }
}

float buildAmountAt (const Settings& settings, const Lanes& lanes, double pos, double bpm) noexcept
{
    float a = settings.macroMode ? settings.build : readLane (lanes.curves[laneBuild], pos);

    const auto& lfo = settings.laneLfos[laneBuild];
    if (laneLfoActive (lfo))
    {
        const double buildBeats = (double) settings.bars * 4.0;
        a = applyLaneLfo (laneBuild, a, laneLfoWave (lfo, buildBeats * pos, bpm, buildBeats), lfo.depth);
    }

    return std::clamp (a, 0.0f, 1.0f);
}

float laneAt (const Settings& settings, const Lanes& lanes, int lane, double pos, float master, double bpm) noexcept
{
    if (lane < 0 || lane >= numLanes)
        return 0.0f;

    if (lane == laneBuild)
        return master;

    const auto idx = (size_t) lane;
    const auto& lfo = settings.laneLfos[idx];
    const double buildBeats = (double) settings.bars * 4.0;

    // The LFO phase follows the unclamped position, so it keeps moving past the build end.
    const auto withLfo = [&] (float v)
    {
        if (! laneLfoActive (lfo))
            return v;
        const float w = laneLfoWave (lfo, buildBeats * pos, bpm, buildBeats);
        return applyLaneLfo (lane, v, w, lfo.depth);
    };

    if (lane == laneLfoRate || lane == laneGlitch || lane == laneHitRate)
    {
        float v = 0.0f;

        if (lanes.drawn[idx])
            v = readLane (lanes.curves[idx], pos);
        else if (lane == laneHitRate)
        {
            // Without a drawn line, Hit Rate follows master when the master line is on, else the
            // clamped position; LFO Rate follows master and Glitch is master itself.
            const float along = lanes.masterOn ? master : static_cast<float> (pos > 0.0 ? std::min (pos, 1.0) : 0.0);
            v = settings.hitFrom + (settings.hitTo - settings.hitFrom) * along;
        }
        else if (lane == laneLfoRate)
            v = settings.lfoFrom + (settings.lfoTo - settings.lfoFrom) * master;
        else
            v = master;

        return withLfo (std::clamp (v, 0.0f, 1.0f));
    }

    if (! lanes.on[idx])
        return laneOffValues[idx - 1];

    float v = withLfo (readLane (lanes.curves[idx], pos));

    if (lane == laneBomber)
        return v;

    const float n = laneNeutralValues[idx - 1];

    // Dry/wet and master each pull toward neutral: with n = 0.5 and v = 0.9, dry/wet 0.5 gives
    // 0.7, and master 0.5 then gives 0.6.
    if (settings.dryWet < 0.999f)
        v = n + (v - n) * std::clamp (settings.dryWet, 0.0f, 1.0f);

    if (lanes.masterOn)
        v = n + (v - n) * master;

    return v;
}

} // namespace ql
