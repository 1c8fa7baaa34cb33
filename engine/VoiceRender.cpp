#include "engine/Engine.h"
#include "engine/HitPatterns.h"
#include "engine/VoiceReads.h"
#include "engine/VoiceRuns.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ql
{

namespace
{
    using namespace voicerender;

    /** One output sample of a voice with every edge checked: loop wrap, the ends of the window and
        the sample, release, the fades, attack, tail and decay. False once the voice has ended. */
    template <int mode, bool stereoOut>
    inline bool edgeSample (Engine::Voice& v, const VoicePlan& c, float* outL, float* outR, int j) noexcept
    {
        // Distance from the window's reading start.
        double d = v.dir > 0.0 ? v.pos - v.windowStart : v.windowEnd - 1.0 - v.pos;

        if (c.loops && d >= c.span)
        {
            d -= c.span - c.fadeX;
            v.pos = v.dir > 0.0 ? v.windowStart + d : v.windowEnd - 1.0 - d;
        }

        const double remaining = v.dir > 0.0 ? v.windowEnd - 1.0 - v.pos : v.pos - v.windowStart;

        // Negated so that a position that is not a number ends the voice too. (pos >= 0 and
        // pos < frames - 1 are floor(pos) >= 0 and floor(pos) + 1 < frames.)
        if (! (remaining > 0.0) || ! (v.pos >= 0.0) || ! (v.pos < c.lastFrame))
        {
            v.active = false;
            return false;
        }

        if (v.age >= v.gateSamples)
        {
            v.releaseLevel -= c.releaseStep;

            if (v.releaseLevel <= 0.0f)
            {
                v.active = false;
                return false;
            }
        }

        float f = 1.0f;

        if (v.fadeIn)
            f = (float) std::min (1.0, v.age / c.startFade);

        if (v.fadeOut && ! c.loops)
            f = std::min ({ f, (float) (remaining / c.endFade), 1.0f });

        if (v.attackSamples > 1.0)
            f *= (float) std::min (1.0, v.age / v.attackSamples);

        if (v.tailSamples > 0.0 && ! c.loops)
            f *= (float) std::min (1.0, (remaining / c.stepMagnitude) / v.tailSamples);

        if (v.age >= v.attackSamples && v.decayFactor < 1.0f)
        {
            v.decayLevel *= v.decayFactor;

            if (v.decayLevel < 1e-4f)
            {
                v.active = false;
                return false;
            }
        }

        float l, r;
        readFrame<mode, true> (v, c, v.pos, d, l, r);
        addFrame<stereoOut> (outL, outR, j, l, r, v.amp * v.releaseLevel * f * v.decayLevel);

        v.pos += c.signedStep;
        v.age += 1.0;
        return true;
    }

    /** About how many whole steps fit into `room`, at most n (0 for no room); the callers' margin
        covers the rounding of the reciprocal step. */
    inline int stepsWithin (double room, double perStep, int n) noexcept
    {
        if (! (room > 0.0))
            return 0;
        const double q = room * perStep;
        return q < (double) n ? (int) q : n;
    }

    /** How many of the voice's next n samples form a run (see VoiceRuns.h): none of them reaches
        a loop wrap or the Repitch crossfade before it, the end of the window or the end of the
        sample. The position limits keep a margin of samples, so the rounding of the running
        position can never carry a sample across one of these edges. Inlined: it runs for every
        voice and chunk, and shares the voice's fields with the checks around it. */
    QL_LOOP_INLINE int runLength (const Engine::Voice& v, const VoicePlan& c, int n) noexcept
    {
        constexpr double margin = 2.0;
        const double step = c.stepMagnitude;
        const bool forward = v.dir > 0.0;
        if (! (v.pos >= 0.0 && v.pos < c.lastFrame) || ! std::isfinite (step))
            return 0;

        const double remaining = forward ? v.windowEnd - 1.0 - v.pos : v.pos - v.windowStart;
        const double toSampleEnd = forward ? c.lastFrame - margin - v.pos : v.pos - margin;
        double toWrap = 0.0;
        if (c.loops)
        {
            // Short of the wrap, and in Repitch short of the crossfade before it.
            const double d = forward ? v.pos - v.windowStart : v.windowEnd - 1.0 - v.pos;
            const double limit = v.mode == 0 ? c.span - c.fadeX : c.span;
            toWrap = limit - margin - d;
        }

        // Most chunks lie wholly inside every limit. With this much room each count below would be
        // n anyway (the factor is far above the rounding of room × (1 / step)), so the division,
        // long for the chunk it starts, is left out.
        const double whole = (double) n * step * (1.0 + 1e-9);
        if (remaining - margin >= whole && toSampleEnd >= whole && (! c.loops || toWrap >= whole))
            return n;

        const double perStep = 1.0 / step;
        int end = stepsWithin (remaining - margin, perStep, n);
        end = std::min (end, stepsWithin (toSampleEnd, perStep, n));
        if (c.loops)
            end = std::min (end, stepsWithin (toWrap, perStep, n));
        return end;
    }

    /** A chunk of a voice with every test: runs, and single samples where a run cannot reach. */
    template <int mode, bool stereoOut>
    QL_LOOP_INLINE void renderChunkChecked (Engine::Voice& v, const VoicePlan& c, float* outL, float* outR, int n) noexcept
    {
        int j = 0;

        if (v.startDelay > 0)
        {
            j = std::min (v.startDelay, n);
            v.startDelay -= j;
        }

        while (j < n)
        {
            const int length = runLength (v, c, n - j);

            if (length == 0)
            {
                if (! edgeSample<mode, stereoOut> (v, c, outL, outR, j))
                    return;
                ++j;
                continue;
            }

            if (cleanRun<mode, stereoOut> (v, c, outL + j, stereoOut ? outR + j : nullptr, length) < length)
                return;
            j += length;
        }
    }

    /** Renders a voice over one chunk. */
    template <int mode, bool stereoOut>
    QL_LOOP_INLINE void renderChunk (Engine::Voice& v, VoicePlan& c, float* outL, float* outR, int n) noexcept
    {
        if constexpr (mode != 0)
        {
            // Most chunks of a voice lie where nothing but the gate can reach: they skip the tests.
            const double end = v.age + (double) n;
            if (end <= c.steadyUntilAge && end <= v.gateSamples)
            {
                steadyRun<mode, stereoOut> (v, c, outL, outR, n);
                return;
            }
        }

        renderChunkChecked<mode, stereoOut> (v, c, outL, outR, n);
        if constexpr (mode != 0)
            if (v.active)
                c.steadyUntilAge = steadyUntil (v, c);
    }
} // namespace

//==============================================================================
void Engine::computeChopRate (ChunkContext& ctx) const noexcept
{
    const auto& s = *ctx.settings;
    const auto& cv = ctx.call;
    auto& k = ctx.ctl;
    k.chopRate = 1.0f;

    if (! cv.running || ! s.chopRow[1])
        return;

    const auto q = (std::int64_t) std::floor (4.0 * k.buildPos);

    if (q < 0 || ! (0.25 * (double) q < cv.gapStart - 1e-9))
        return;

    if (s.endFill == 2)
    {
        const auto remaining = cv.gapStep - q;

        if (remaining >= 9 && remaining <= 16)
        {
            k.chopRate = 2.0f;
            return;
        }

        if (remaining <= 8)
        {
            k.chopRate = 0.5f;
            return;
        }
    }

    const auto* chops = ctx.chopPattern;

    if (chops == nullptr || chops->steps.empty())
        return;

    const auto& step = chops->steps[(size_t) (q % (std::int64_t) chops->steps.size())];
    const int a = step.rows[1];

    if (a == 0)
        return;

    if (step.threshold > 0.0f && (k.chopAmount <= 0.001f || k.chopAmount + 1e-6f < step.threshold))
        return;

    k.chopRate = a == 5 ? 0.5f : (a == 6 ? 2.0f : 1.0f);
}

void Engine::computeHitLength (ChunkContext& ctx) const noexcept
{
    const auto& hits = *ctx.playedHits;
    auto& k = ctx.ctl;

    double length = 1.0;

    if (! hits.empty())
    {
        const auto i = lastHitAtOrBefore (hits, k.buildPos);
        length = hits[(size_t) std::max (0L, i)].length;
    }

    k.currentHitLength = length;
    const auto x = (float) std::pow (std::max (length, 0.0), 0.4);
    k.voiceLevelTarget = 2.0f * std::clamp (x, 0.35f, 1.25f);
}

//==============================================================================
int Engine::grainWindowTable (float per, double endAge) noexcept
{
#if QL_FRAME_READS_SSE2
    if (grainWindowTables == nullptr)
        return -1;

    for (int t = 0; t < grainWindowTableCount; ++t)
        if (grainWindowKeys[(size_t) t] == per)
            return t;

    if (! grainWindowFillAllowed)
        return -1;

    grainWindowFillAllowed = false;
    const int t = nextGrainWindowTable;
    nextGrainWindowTable = (t + 1) % grainWindowTableCount;
    const double wanted = std::ceil (std::max (endAge, 0.0)) + 8.0;
    const int ages = wanted < (double) grainWindowTableSize ? ((int) wanted + 3) & ~3 : grainWindowTableSize;
    fillGrainWindowByAge (grainWindowTables.get() + (size_t) t * grainWindowTableSize, ages, per);
    grainWindowKeys[(size_t) t] = per;
    grainWindowAges[(size_t) t] = ages;
    return t;
#else
    (void) per, (void) endAge;
    return -1;
#endif
}

void Engine::findGrainWindow (VoicePlan& c) noexcept
{
    int t = c.windowTable;
    // Another sample's windows may have taken the table over since the last chunk.
    if (t < 0 || grainWindowKeys[(size_t) t] != c.windowKey)
        c.windowTable = t = grainWindowTable (c.windowKey, c.grainEndAge);

    if (t < 0 || grainWindowTables == nullptr)
    {
        c.windowByAge = nullptr;
        c.windowAges = 0;
        return;
    }
    c.windowByAge = grainWindowTables.get() + (size_t) t * grainWindowTableSize;
    c.windowAges = grainWindowAges[(size_t) t];
}

void Engine::renderVoices (ChunkContext& ctx)
{
    // The pitch line's factor is the same for every gliding voice of the chunk.
    const double pitchFactor = ctx.settings->glide ? std::pow (2.0, ctx.ctl.pitchSemis / 12.0) : 1.0;

    for (auto& v : voices)
        if (v.active)
            renderVoice (v, ctx, pitchFactor);
}

bool Engine::planVoice (Voice& v) const noexcept
{
    const SampleData* sample = v.sample;
    if (sample == nullptr || sample->audio.getNumChannels() < 1 || sample->audio.getNumSamples() < 2
        || ! (v.baseRate > 0.0 && std::isfinite (v.baseRate)) || ! std::isfinite (v.windowStart)
        || ! std::isfinite (v.windowEnd))
        return false;

    const int frames = sample->audio.getNumSamples();
    const double sr = sampleRate;
    const double srcRate = sample->sampleRate;

    VoicePlan& c = v.plan;
    c = VoicePlan {};
    c.srcL = sample->audio.getReadPointer (0);
    c.srcR = sample->audio.getNumChannels() > 1 ? sample->audio.getReadPointer (1) : c.srcL;
    c.lastFrame = (double) frames - 1.0;

    // Warp and Formant read at the source rate whatever the pitch.
    c.signedStep = v.baseRate * v.dir;
    c.stepMagnitude = std::max (std::abs (c.signedStep), 1e-9);
    c.span = (v.windowEnd - 1.0) - v.windowStart;
    c.fadeX = std::min (0.25 * c.span, 0.03 * srcRate);
    c.loops = v.loop && c.fadeX >= 32.0;
    const int limit = std::min ((int) v.windowEnd, frames);
    c.window = { ceilOf (v.windowStart), (double) limit - 1.0 };

    c.startFade = 0.0015 * sr;
    c.endFade = 0.0015 * srcRate;
    c.fixedRatio = v.startRate / v.baseRate;

    if (v.mode == 1)
    {
        const double warpLength = 0.05 * sr;
        c.warpReachPerRatio = v.dir * warpLength * v.baseRate;
        c.warpPhaseStep = 1.0 / warpLength;
    }
    else if (v.mode != 0)
    {
        c.period = std::max (sample->period > 0.0 ? sample->period : 0.01 * srcRate, 16.0);
        c.twoPeriod = 2.0 * c.period;
        c.grainEndAge = formantEndAge (v.baseRate, c.twoPeriod);
        c.perTwoPeriods = 1.0 / c.twoPeriod;
        c.windowKey = (float) (v.baseRate * c.perTwoPeriods);
    }

    v.planned = true;
    return true;
}

void Engine::renderVoice (Voice& v, ChunkContext& ctx, double pitchFactor)
{
    // A sample without a usable rate, or a window or position that is not a number (from broken
    // slot values), could never be read safely: such a voice ends at once.
    if ((! v.planned && ! planVoice (v)) || ! std::isfinite (v.pos))
    {
        v.active = false;
        return;
    }

    const auto& s = *ctx.settings;
    VoicePlan& c = v.plan;

    double ratio = s.glide ? v.slotPitchFactor * v.hitPitchFactor * pitchFactor : c.fixedRatio;
    ratio *= ctx.ctl.chopRate;
    c.releaseStep = (float) v.releaseStep;

    if (v.mode == 0)
    {
        c.signedStep = ratio * v.baseRate * v.dir;
        c.stepMagnitude = std::max (std::abs (c.signedStep), 1e-9);
    }
    else if (v.mode == 1)
    {
        c.warpReach = c.warpReachPerRatio * ratio;
    }
    else
    {
        if (! (ratio == c.spacingFor))
        {
            c.spacingFor = ratio;
            c.grainSpacing = c.period / v.baseRate / std::max (ratio, 0.05);
            c.grainGain = (float) (ratio >= 1.0 ? 1.0 / ratio : std::min (2.0, 1.0 / std::sqrt (ratio)));
        }
#if QL_FRAME_READS_SSE2
        findGrainWindow (c);
#endif
    }

    float* outL = ctx.outL;
    float* outR = ctx.outR;
    const int n = ctx.length;

    if (outR != nullptr)
    {
        switch (v.mode)
        {
            case 0:  renderChunk<0, true> (v, c, outL, outR, n); break;
            case 1:  renderChunk<1, true> (v, c, outL, outR, n); break;
            default: renderChunk<2, true> (v, c, outL, outR, n); break;
        }
    }
    else
    {
        switch (v.mode)
        {
            case 0:  renderChunk<0, false> (v, c, outL, nullptr, n); break;
            case 1:  renderChunk<1, false> (v, c, outL, nullptr, n); break;
            default: renderChunk<2, false> (v, c, outL, nullptr, n); break;
        }
    }
}

//==============================================================================
void Engine::applyHitEnvelope (ChunkContext& ctx)
{
    const auto& s = *ctx.settings;
    const auto& cv = ctx.call;
    const auto& hits = *ctx.playedHits;

    if (s.noVoices || ! (s.voiceGateMix > 1e-4f) || s.midiOnly || ! cv.running || hits.empty())
        return;

    const auto sr = (float) sampleRate;
    const float attack = std::max (s.gateA, 0.0003f) * sr;
    const float decay = std::max (s.gateD, 0.0003f) * sr;
    const float release = std::max (s.gateR, 0.0003f) * sr;
    const auto attackLimit = (std::int64_t) attack;
    const float ca = std::exp (-3.0f / attack);
    const float cd = std::exp (-3.0f / decay);
    const float cr = std::exp (-3.0f / release);
    const float sustain = std::clamp (s.gateS, 0.0f, 1.0f);
    const float mix = std::clamp (s.voiceGateMix, 0.0f, 1.0f);

    for (int j = 0; j < ctx.length; ++j)
    {
        const double b = ctx.positionAt (j);

        float target = 0.0f;
        const auto i = lastHitAtOrBefore (hits, b);

        if (i >= 0 && b < cv.gapStart)
        {
            const auto& h = hits[(size_t) i];
            const double hold = h.duration > 1e-6 ? h.duration : std::max (0.55 * h.length, 0.03);

            if (b - h.time < hold)
            {
                // Every new hit restarts the envelope from silence.
                if (h.time != hitEnvHitBeat)
                {
                    hitEnvHitBeat = h.time;
                    hitEnvLevel = 0.0f;
                    hitEnvAttackCount = 0;
                }

                target = hitEnvAttackCount < attackLimit ? 1.0f : sustain;
                ++hitEnvAttackCount;
            }
        }

        const float c = target > hitEnvLevel ? ca : (target > 0.0f ? cd : cr);
        hitEnvLevel += (1.0f - c) * (target - hitEnvLevel);
        if (target == 0.0f && hitEnvLevel < 1.0e-9f)
            hitEnvLevel = 0.0f; // keep a long silence out of the denormal range

        const float g = hitEnvLevel * mix + (1.0f - mix);
        ctx.outL[j] *= g;
        if (ctx.outR != nullptr)
            ctx.outR[j] *= g;
    }
}

} // namespace ql
