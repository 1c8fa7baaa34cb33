#include "engine/Engine.h"
#include "engine/LaneEval.h"
#include "engine/Lfo.h"

#include <algorithm>
#include <cmath>

namespace ql
{

namespace
{
    /** A positive push never takes an amount above 0.85 (or above a base that is already higher). */
    float pushedAmount (float base, float push) noexcept
    {
        if (push > 0.0f)
            push = std::min (push, std::max (0.85f - base, 0.0f));

        return std::clamp (base + push, 0.0f, 1.0f);
    }
} // namespace

void Engine::computeModSlots (ChunkContext& ctx, const Settings& s)
{
    auto& k = ctx.ctl;
    k.modSum.fill (0.0f);

    for (int i = 0; i < numModSlots; ++i)
    {
        const auto& slot = s.mods[(size_t) i];

        if (! modSlotActive (slot))
            continue;

        // A free phase advances once per chunk (a whole chunk, wherever the calls cut it), and
        // only while its slot takes part.
        if (! slot.sync)
            modPhase[(size_t) i] = advanceModPhase (modPhase[(size_t) i], slot.rate, controlChunkSize, sampleRate);

        const double phase = modSlotPhase (slot, k.buildPos, modPhase[(size_t) i]);
        k.modSum[(size_t) slot.target] += modContribution (slot, lfoValueAtPhase (slot.shape, phase));
    }
}

void Engine::computeGlobalLfo (ChunkContext& ctx)
{
    const auto& s = *ctx.settings;
    const auto& lanes = *ctx.lanes;
    auto& k = ctx.ctl;
    const double bpm = ctx.call.bpm;

    const float depthLane = laneAt (s, lanes, laneLfoDepth, k.buildFrac, k.buildAmount, bpm);
    k.lfoDepthAmount = std::clamp (s.lfoDepth * depthLane, 0.0f, 1.0f);
    k.lfoRateValue = std::clamp (laneAt (s, lanes, laneLfoRate, k.buildFrac, k.buildAmount, bpm), 0.0f, 1.0f);
    k.lfoSyncCycles = lfoDivisions[(size_t) divisionIndex (k.lfoRateValue)];

    const double freeHz = lfoFreeHz (k.lfoRateValue);
    k.lfoFreeStep = freeHz / sampleRate;
    k.lfoSmoothed = s.lfoSync || freeHz <= 30.0;

    // The wave is worked out only where a target reads it: every sample of the chunk for Volume
    // and Pan (the whole chunk, also where the call ends inside it and the next call finishes
    // it), the chunk's first for Filter, none at depth 0. The free phase advances every sample
    // regardless.
    const bool active = k.lfoDepthAmount > 0.001f;
    const int needed = ! active ? 0
                     : (s.lfoTarget == lfoTargetVolume || s.lfoTarget == lfoTargetPan) ? controlChunkSize
                     : s.lfoTarget == lfoTargetFilter ? 1 : 0;

    // The synced phase moves with the build position (advance), so a held tail keeps a steady value.
    if (s.lfoSync)
    {
        for (int i = 0; i < needed; ++i)
            k.lfoValues[(size_t) i] = lfoValueAtPhase (s.lfoShape, ctx.chunkPositionAt (i) * k.lfoSyncCycles);
    }
    else
    {
        for (int i = 0; i < controlChunkSize; ++i)
        {
            if (i < needed)
                k.lfoValues[(size_t) i] = lfoValue (s.lfoShape, lfoPhase, lfoCycles);
            advanceFreeLfoPhase (lfoPhase, lfoCycles, k.lfoFreeStep);
        }
    }

    // Filter target: closes the low-pass further while the wave is low, at most to 0.85 on its own.
    if (s.lfoTarget == lfoTargetFilter && k.lfoDepthAmount > 0.001f)
    {
        const float v = k.lfoValues[0];
        float add = (k.lpAmount - k.lpBase) + (1.0f - v) * k.lfoDepthAmount * 0.85f * 0.85f;

        if (add > 0.0f)
            add = std::min (add, std::max (0.85f - k.lpBase, 0.0f));

        k.lpAmount = std::clamp (k.lpBase + add, 0.0f, 1.0f);
    }
}

void Engine::computeControls (ChunkContext& ctx)
{
    const auto& s = *ctx.settings;
    const auto& lanes = *ctx.lanes;
    const auto& cv = ctx.call;
    auto& k = ctx.ctl;
    const double bpm = cv.bpm;
    const double total = cv.totalBeats;

    // 1. Position (set by ChunkContext::beginChunk); a jump back restarts the free LFO's phase.
    const double pos = k.buildPos;

    if (lastChunkPos - 1e-9 > pos)
        lfoPhase = 0.0;

    lastChunkPos = pos;

    // 2. Build amount.
    float a = s.macroMode ? s.build : readLane (lanes.curves[laneBuild], k.buildFrac);
    const auto& buildLfo = s.laneLfos[laneBuild];

    if (laneLfoActive (buildLfo))
    {
        const float w = laneLfoWave (buildLfo, k.buildFrac * total, bpm, total);
        a = std::clamp (a * (1.0f - buildLfo.depth * (1.0f - w)), 0.0f, 1.0f);
    }

    k.buildAmount = std::clamp (a, 0.0f, 1.0f);
    liveBuild = k.buildAmount;
    const float master = k.buildAmount;

    const auto lane = [&] (int index) { return laneAt (s, lanes, index, k.buildFrac, master, bpm); };

    // 3. MOD slots, first pass.
    computeModSlots (ctx, s);
    const auto& mod = k.modSum;

    // 4. BOMBER: a switched-on Bomber lane replaces the knob.
    const float b = lanes.on[laneBomber] ? lane (laneBomber) : s.transition;
    k.bomber = std::clamp (b + mod[modBomber], 0.0f, 1.0f);

    const auto tk = [&] (int target) {
        const auto& t = s.targets[(size_t) target];
        return t.on ? t.lo + (t.hi - t.lo) * k.bomber : 0.0f;
    };

    // 5. Pitch: the BOMBER push is in units of 24 semitones, not scaled by the pitch range.
    const float p = lane (lanePitch);
    k.pitchSemis = std::clamp (((2.0f * p - 1.0f) * s.pitchAmt + mod[modPitch]) * s.pitch + 24.0f * tk (0),
                               -48.0f, 48.0f);

    // 6, 7. Filters.
    k.hpBase = s.hp * lane (laneHp);
    k.hpAmount = pushedAmount (k.hpBase, tk (1) + mod[modHpSweep]);
    k.lpBase = s.lp * (1.0f - lane (laneLp));
    k.lpAmount = pushedAmount (k.lpBase, tk (2) + mod[modLp]);

    // 8, 9. Sends.
    k.reverbAmount = std::clamp (s.reverb * lane (laneReverb) + tk (3) + mod[modReverb], 0.0f, 1.0f);
    const float echoLane = std::clamp (s.delay * lane (laneDelay), 0.0f, 1.0f);
    k.echoAmount = std::clamp (std::pow (echoLane, 0.75f) + tk (4) + mod[modEcho], 0.0f, 1.0f);

    // 10. Gate: with the Gate lane off the knob has no effect.
    const float g = lanes.on[laneGate] ? s.gate * (0.25f + 0.75f * lane (laneGate)) : 0.0f;
    k.gateAmount = std::clamp (g + tk (5) + mod[modGate], 0.0f, 1.0f);

    // 11. Width.
    const float sw = std::clamp (2.0f * s.width * (lane (laneWidth) - 0.5f) + tk (6) + mod[modWidth], -1.0f, 1.0f);
    k.widthUp = std::max (sw, 0.0f);
    k.widthDown = std::max (-sw, 0.0f);

    // 12. Chop.
    k.chopAmount = std::clamp (s.glitch * lane (laneGlitch) + tk (7) + mod[modChop], 0.0f, 1.0f);

    // 13. Pan.
    k.panPos = std::clamp (2.0f * (lane (lanePan) - 0.5f) + s.pan + mod[modPan], -1.0f, 1.0f);

    // 14. Echo feedback and reverb size.
    k.echoFeedback = std::clamp (s.echoFb + 0.5f * mod[modEchoFeedback], 0.0f, 0.9f);
    k.reverbSize = s.revSize + 0.5f * mod[modReverbDecay];

    // 15. MOD slots, second pass: the Volume target's gain at the phases reached above.
    k.modVolumeGain = 1.0f;
    for (int i = 0; i < numModSlots; ++i)
    {
        const auto& slot = s.mods[(size_t) i];

        if (modSlotActive (slot) && slot.target == modVolume)
        {
            const double phase = modSlotPhase (slot, k.buildPos, modPhase[(size_t) i]);
            k.modVolumeGain *= modVolumeFactor (slot.depth, lfoValueAtPhase (slot.shape, phase));
        }
    }

    // 16. Global LFO depth, rate and per-sample values.
    computeGlobalLfo (ctx);

    // 17. Vol lane.
    k.volLane = std::clamp (lane (laneVol), 0.0f, 1.0f);
}

} // namespace ql
