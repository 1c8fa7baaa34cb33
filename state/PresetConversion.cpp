/*
 * Converts a factory preset record into the current settings and lanes in four steps that share
 * one Settings and Lanes pair. legacyPresetSettings fills the knob amounts and choices.
 * legacyPresetLanes draws the older model's lines from the record's shapes. upgradeLegacyLanes
 * derives the lane switches and the master-line switch from the knobs, and rescales pitch and
 * volume. modernisePreset then multiplies the master line and the knob amounts into the lanes, so
 * each step reads what the one before it wrote. Both later steps first pass the pair through
 * sanitise, which puts each non-finite value back to its field's default.
 */
#include "state/PresetConversion.h"

#include "engine/Numbers.h"
#include "engine/ChoiceTables.h"
#include "engine/LaneShapes.h"
#include "engine/Melodies.h"
#include "engine/ShaperCurves.h"

#include <algorithm>
#include <cmath>

namespace ql
{
namespace
{
using Line = std::array<float, laneResolution>;

float finiteOr (float value, float fallback) noexcept
{
    // NaN and both infinities take the fallback; every finite value passes, however large.
    return std::isfinite (value) ? value : fallback;
}

float positionOf (int i) noexcept
{
    // Spreads sample indices over 0..1, so the first sample reads 0 and the last reads exactly 1.
    return (float) i / (float) (laneResolution - 1);
}

bool isLane (int lane) noexcept
{
    // The unsigned cast turns a negative lane into a huge value, so one comparison rejects values
    // below 0 and values at or above numLanes.
    return (unsigned) lane < (unsigned) numLanes;
}

/** Lanes 1..10 carry a knob of the older design; returns whether that knob still acted. */
bool knobActive (const Settings& s, int lane) noexcept
{
    // Each knob acts only above a small threshold, so tiny leftovers count as off; volume instead
    // acts when its start sits below -0.05.
    switch (lane)
    {
        case lanePitch:    return s.pitch > 0.01f;
        case laneHp:       return s.hp > 0.001f;
        case laneLp:       return s.lp > 0.001f;
        case laneReverb:   return s.reverb > 0.001f;
        case laneDelay:    return s.delay > 0.001f;
        case laneVol:      return s.volStart < -0.05f;
        case laneGate:     return s.gate > 0.001f;
        case laneWidth:    return s.width > 0.001f;
        case laneLfoDepth: return s.lfoDepth > 0.001f;
        default:           return false; // pan counts only when drawn
    }
}

template <typename Fn>
void forEachSample (Line& line, Fn&& fn)
{
    // Rewrites every sample in place from its old value and its index; callers ignore whichever
    // argument they don't need.
    for (int i = 0; i < laneResolution; ++i)
        line[(size_t) i] = fn (line[(size_t) i], i);
}

/** Replaces what the upgrade and the bake read, where it is not finite, by the field's default. */
void sanitise (Settings& s, Lanes& lanes) noexcept
{
    // A default-constructed Settings supplies each fallback, so a bad value returns to what a
    // fresh state holds.
    const Settings d;

    // Pointers to members let one loop check all eleven scalar knobs.
    for (auto field : { &Settings::pitch, &Settings::hp, &Settings::lp, &Settings::reverb, &Settings::delay,
                        &Settings::volStart, &Settings::gate, &Settings::width, &Settings::lfoDepth,
                        &Settings::hitFrom, &Settings::hitTo })
        s.*field = finiteOr (s.*field, d.*field);

    for (auto& lfo : s.laneLfos)
        lfo.depth = finiteOr (lfo.depth, LaneLfo {}.depth);

    // Targets and mods fall back element by element to the default at the same index.
    for (size_t k = 0; k < s.targets.size(); ++k)
    {
        s.targets[k].lo = finiteOr (s.targets[k].lo, d.targets[k].lo);
        s.targets[k].hi = finiteOr (s.targets[k].hi, d.targets[k].hi);
    }

    for (size_t k = 0; k < s.mods.size(); ++k)
        s.mods[k].depth = finiteOr (s.mods[k].depth, d.mods[k].depth);

    // Curve samples fall back to 0, not to a default line.
    for (auto& line : lanes.curves)
        for (auto& v : line)
            v = finiteOr (v, 0.0f);
}

} // namespace

//==============================================================================
Settings legacyPresetSettings (const Preset& p)
{
    // s starts from the defaults, so fields the record does not carry keep them; d stays pristine
    // for the fallbacks.
    Settings s;
    const Settings d;

    s.pattern = p.pattern;
    s.glide = p.glide;
    s.hp = finiteOr (p.hp, d.hp);
    s.lp = finiteOr (p.lp, d.lp);
    s.reverb = finiteOr (p.reverb, d.reverb);
    s.delay = finiteOr (p.delay, d.delay);
    s.volStart = finiteOr (p.volStart, d.volStart);
    s.gate = finiteOr (p.gate, d.gate);
    s.width = finiteOr (p.width, d.width);
    s.pan = finiteOr (p.pan, d.pan);
    s.endFill = p.endFill;
    s.lfoDepth = finiteOr (p.lfoDepth, d.lfoDepth);
    s.lfoFrom = finiteOr (p.lfoFrom, d.lfoFrom);
    s.lfoTo = finiteOr (p.lfoTo, d.lfoTo);
    s.lfoShape = p.lfoShape;
    s.lfoTarget = p.lfoTarget;
    s.glitch = finiteOr (p.glitch, d.glitch);
    s.hitFrom = finiteOr (p.hitFrom, d.hitFrom);
    s.hitTo = finiteOr (p.hitTo, d.hitTo);
    s.hitSync = p.hitSync;
    s.revType = p.revType;
    s.echoType = p.echoType;
    s.echoTime = p.echoTime;
    // The record's pitchRange becomes the pitch knob, and lfoSync is the inverse of the record's
    // lfoFree.
    s.pitch = finiteOr (p.pitchRange, d.pitch);
    s.lfoSync = ! p.lfoFree;

    // Indices outside their lists read the nearest entry rather than past the table.
    s.bars = barsFromLengthIndex (p.length);
    s.tapeStop = tapeStopFromIndex (p.tapeStop);
    // With the gap switched off, dropGap is 0 whatever index the record holds.
    s.dropGap = p.dropGapOn ? dropGapFromIndex (p.dropGap) : 0.0;

    // Slots naming no valid lane are dropped; a later slot for the same lane overwrites an earlier
    // one.
    for (const auto& slot : p.laneLfos)
    {
        if (! isLane (slot.lane))
            continue;

        LaneLfo lfo;
        lfo.on = true;
        lfo.sync = true;
        lfo.shape = slot.shape;
        // Rate is the index over 9, so index 9 gives 1 and index 4 gives about 0.444.
        lfo.rate = (float) slot.rateIndex / 9.0f;
        lfo.depth = finiteOr (slot.depth, LaneLfo {}.depth);
        lfo.ramp = false;
        lfo.to = 5.0f / 9.0f;
        lfo.curve = 0.0f;
        s.laneLfos[(size_t) slot.lane] = lfo;
    }

    // A pattern number of 0 or less leaves the sequencer off, though its steps are still loaded.
    s.seqOn = p.seqPattern > 0;
    s.seq = seqPattern (p.seqPattern);

    const auto& shapers = shaperPresets();
    // The unsigned compare rejects a negative row as well as one past the table, and the sidechain
    // then keeps its defaults.
    if ((unsigned) p.shaper < (unsigned) shapers.size())
    {
        const auto& row = shapers[(size_t) p.shaper];
        s.scOn = true;
        s.scMulti = row.multi;
        s.scLen = row.scLen;
        s.bandLow = finiteOr (row.bandLow, d.bandLow);
        s.bandHigh = finiteOr (row.bandHigh, d.bandHigh);
        for (size_t b = 0; b < s.scDepth.size(); ++b)
            s.scDepth[b] = finiteOr (row.depth[b], d.scDepth[b]);
    }

    for (size_t k = 0; k < s.targets.size(); ++k)
    {
        // Bit k of bomberMask switches target k: mask 5 (binary 101) turns on targets 0 and 2,
        // each with its range reset to 0..transitionDefaultHi[k].
        s.targets[k].on = ((p.bomberMask >> k) & 1u) != 0;
        s.targets[k].lo = 0.0f;
        s.targets[k].hi = transitionDefaultHi[k];
    }

    return s;
}

//==============================================================================
void legacyPresetLanes (const Preset& p, Lanes& lanes)
{
    const int bars = barsFromLengthIndex (p.length);
    lanes.masterOn = false;

    for (int lane = 0; lane < numLanes; ++lane)
    {
        // Every lane starts off, undrawn and flat, pan at 0.5 and the rest at 0, so nothing of an
        // earlier preset survives.
        lanes.drawn[(size_t) lane] = false;
        lanes.on[(size_t) lane] = false;
        lanes.curves[(size_t) lane].fill (lane == lanePan ? 0.5f : 0.0f);
    }

    // The build line always follows the record's build shape over its bar count and is not marked
    // drawn.
    forEachSample (lanes.curves[laneBuild], [&] (float, int i) { return shapeValue (p.buildShape, positionOf (i), bars); });

    // These full-height drawn lines can still be overwritten by a record curve on the same lane
    // below.
    if (p.lfoDepthLane)
    {
        lanes.curves[laneLfoDepth].fill (1.0f);
        lanes.drawn[laneLfoDepth] = true;
    }

    if (p.chopStyle != 0)
    {
        lanes.curves[laneGlitch].fill (1.0f);
        lanes.drawn[laneGlitch] = true;
    }

    // Each curve maps its shape onto from..to: with from 0.2, to 0.8 and a shape value of 0.5, the
    // sample is 0.5.
    for (const auto& c : p.curves)
    {
        if (! isLane (c.lane))
            continue;

        const float from = finiteOr (c.from, 0.0f);
        const float to = finiteOr (c.to, 1.0f);
        lanes.drawn[(size_t) c.lane] = true;
        forEachSample (lanes.curves[(size_t) c.lane], [&] (float, int i)
        {
            // Extreme ends can overflow their difference; such a point falls back to the default.
            return finiteOr (from + (to - from) * shapeValue (c.shape, positionOf (i), bars), 0.0f);
        });
    }

    // A negative shaper index takes row 0's curves, though legacyPresetSettings left the sidechain
    // off for it.
    shaperCurves (std::max (p.shaper, 0), lanes.shaper);
}

//==============================================================================
void upgradeLegacyLanes (Settings& s, Lanes& lanes)
{
    sanitise (s, lanes);

    // The master line turns off when any drawn lane from pitch to width has an acting knob, when
    // pan is drawn, or when LFO depth is drawn with its knob acting.
    bool masterOn = true;
    for (int lane = lanePitch; lane <= laneWidth; ++lane)
        if (lanes.drawn[(size_t) lane] && knobActive (s, lane))
            masterOn = false;
    if (lanes.drawn[lanePan] || (lanes.drawn[laneLfoDepth] && knobActive (s, laneLfoDepth)))
        masterOn = false;
    lanes.masterOn = masterOn;

    // With pitch 7, range is 12 and pitchScale is 7/24 ≈ 0.292, so a pitch sample of 1 becomes
    // 0.792 while 0 becomes 0.5.
    const float pitch = s.pitch;
    const float range = std::max (std::ceil (pitch), 12.0f);
    const float pitchScale = pitch / (2.0f * range);

    for (int lane = lanePitch; lane <= laneLfoDepth; ++lane)
    {
        const auto idx = (size_t) lane;
        const bool drawn = lanes.drawn[idx];
        const bool on = drawn || knobActive (s, lane);
        lanes.on[idx] = on;

        // An undrawn lane gets one of four fills: pan 0.5; a switched-off lane flat at rest (pitch
        // 0.5, others 1); full height when the master rides it; otherwise a copy of the build
        // line.
        if (! drawn)
        {
            if (lane == lanePan)
                lanes.curves[idx].fill (0.5f);
            else if (! on)
                lanes.curves[idx].fill (lane == lanePitch ? 0.5f : 1.0f);
            else if (masterOn)
                lanes.curves[idx].fill (1.0f);
            else
                lanes.curves[idx] = lanes.curves[laneBuild];
        }

        // Runs after the fill, so drawn and filled pitch lines alike are re-centred on 0.5; an off
        // pitch lane keeps its flat 0.5.
        if (lane == lanePitch && on)
            forEachSample (lanes.curves[idx], [&] (float v, int) { return ql::clampUnit (0.5f + v * pitchScale); });
    }

    lanes.on[laneBomber] = false;
    lanes.drawn[laneBomber] = false;
    lanes.curves[laneBomber].fill (1.0f);

    // The pitch knob now holds the range, and the pitch lane LFO depth shrinks by the same scale
    // as its line.
    s.pitch = range;
    s.laneLfos[lanePitch].depth *= pitchScale;

    // The volume lane moves onto 0.04..1, and volStart is divided by 0.96 to match, with a floor
    // of -30; for example, -12 becomes -12.5.
    forEachSample (lanes.curves[laneVol], [] (float v, int) { return 0.04f + 0.96f * ql::clampUnit (v); });

    // A start volume beyond float range would overflow here; it falls back to the default.
    s.volStart = finiteOr (std::max (s.volStart / 0.96f, -30.0f), Settings {}.volStart);
}

//==============================================================================
void modernisePreset (const Preset&, Settings& s, Lanes& lanes)
{
    sanitise (s, lanes);

    const auto& master = lanes.curves[laneBuild];
    const auto isOn = [&] (int lane) { return lanes.on[(size_t) lane]; };

    // The master line is baked in only while it is on and no LFO rides the build line, a
    // switched-on pitch lane or a switched-on pan lane.
    const bool bake = lanes.masterOn
                      && ! s.laneLfos[laneBuild].on
                      && ! (isOn (lanePitch) && s.laneLfos[lanePitch].on)
                      && ! (isOn (lanePan) && s.laneLfos[lanePan].on);
    if (bake)
    {
        for (int lane = lanePitch; lane <= laneLfoDepth; ++lane)
        {
            if (! isOn (lane))
                continue;

            // Volume keeps its 0.04 floor and scales above it, so 0.52 under a master of 0.5 gives
            // 0.28. Pitch and pan scale around 0.5, and the others scale toward 0.
            forEachSample (lanes.curves[(size_t) lane], [&] (float v, int i)
            {
                const float m = master[(size_t) i];
                if (lane == laneVol)
                    return v < 0.04f ? v : (v - 0.04f) * m + 0.04f;
                if (lane == lanePitch || lane == lanePan)
                    return (v - 0.5f) * m + 0.5f;
                return v * m;
            });
            lanes.drawn[(size_t) lane] = true;
        }

        lanes.masterOn = false;
    }

    // Folds a knob amount into its lane and marks that lane drawn.
    const auto scaleLane = [&] (int lane, float amount)
    {
        forEachSample (lanes.curves[(size_t) lane], [amount] (float v, int) { return v * amount; });
        lanes.drawn[(size_t) lane] = true;
    };

    if (isOn (laneReverb))
        scaleLane (laneReverb, s.reverb);

    if (isOn (laneDelay))
    {
        scaleLane (laneDelay, s.delay);
        // After scaling, delay is raised to the 4/3 power, so 0.5 becomes about 0.397.
        forEachSample (lanes.curves[laneDelay], [] (float v, int) { return std::pow (ql::clampUnit (v), 1.3333334f); });
    }

    if (isOn (laneWidth))
        scaleLane (laneWidth, s.width);

    // When only one filter lane is on, its amount is raised to at least 0.9.
    if (isOn (laneHp))
        scaleLane (laneHp, isOn (laneLp) ? s.hp : std::max (s.hp, 0.9f));

    if (isOn (laneLp))
    {
        const float f = isOn (laneHp) ? s.lp : std::max (s.lp, 0.9f);
        // LP scales the distance from 1: with f at 0.6, a sample of 0.5 becomes 0.7.
        forEachSample (lanes.curves[laneLp], [f] (float v, int) { return 1.0f - f * (1.0f - v); });
        lanes.drawn[laneLp] = true;
    }

    // Consumed knobs stand at 1 afterwards, including those whose lane was off.
    s.hp = s.lp = s.reverb = s.delay = s.width = 1.0f;

    // The older design's filter rides are narrowed by a fixed factor, whatever the flags.
    constexpr float filterReach = 0.85f;
    forEachSample (lanes.curves[laneHp], [] (float v, int) { return v * filterReach; });
    forEachSample (lanes.curves[laneLp], [] (float v, int) { return 1.0f - filterReach * (1.0f - v); });
    // Targets 1 and 2, and mods aimed at targets 0 or 1, take the same narrowing.
    for (int k : { 1, 2 })
    {
        s.targets[(size_t) k].lo *= filterReach;
        s.targets[(size_t) k].hi *= filterReach;
    }
    for (auto& mod : s.mods)
        if (mod.target == 0 || mod.target == 1)
            mod.depth *= filterReach;

    // Width moves onto 0.5..1.
    forEachSample (lanes.curves[laneWidth], [] (float v, int) { return 0.5f + 0.5f * ql::clampUnit (v); });

    // An undrawn hit-rate lane runs from hitFrom to hitTo along the master line while it is still
    // on, otherwise along a straight ramp. With 0.2 and 0.6, the ramp's midpoint gives 0.4.
    if (! lanes.drawn[laneHitRate])
    {
        const double from = s.hitFrom, to = s.hitTo;
        forEachSample (lanes.curves[laneHitRate], [&] (float, int i)
        {
            const double t = lanes.masterOn ? (double) master[(size_t) i]
                                            : std::min (1.0, (double) i / (double) (laneResolution - 1));
            return (float) std::clamp (from + (to - from) * t, 0.0, 1.0);
        });
        lanes.drawn[laneHitRate] = true;
    }
}

//==============================================================================
Settings convertPreset (const Preset& preset, Lanes& lanes)
{
    // Each step reads what the previous one wrote, so this order is required.
    auto settings = legacyPresetSettings (preset);
    legacyPresetLanes (preset, lanes);
    upgradeLegacyLanes (settings, lanes);
    modernisePreset (preset, settings, lanes);
    return settings;
}

} // namespace ql
