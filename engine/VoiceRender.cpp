#include "engine/Engine.h"
#include "engine/HitPatterns.h"

#include <algorithm>
#include <cmath>

namespace ql
{

namespace
{
    /** sin²(πx) for x in [0, 1] from a table: the grain windows need it per grain and sample, and
        the table is accurate to about 1e-7, far below anything audible in a window shape. */
    class GrainWindow
    {
    public:
        GrainWindow()
        {
            for (int i = 0; i <= size; ++i)
                table[(size_t) i] = (float) juce::square (std::sin (juce::MathConstants<double>::pi * i / size));
            table[(size_t) size + 1] = table[(size_t) size];
        }

        float operator() (double x) const noexcept
        {
            const double p = std::clamp (x, 0.0, 1.0) * size;
            const auto i = (int) p;
            const auto f = (float) (p - i);
            return table[(size_t) i] + (table[(size_t) i + 1] - table[(size_t) i]) * f;
        }

    private:
        static constexpr int size = 4096;
        std::array<float, size + 2> table {};
    };

    const GrainWindow grainWindow;

    /** Linear interpolation of one channel at position p (caller checks 0 <= floor(p), floor(p) + 1 < frames). */
    inline float readAt (const float* data, double p) noexcept
    {
        const auto i = (int) p;
        const auto f = (float) (p - i);
        return data[i] + (data[i + 1] - data[i]) * f;
    }

    /** Reads a grain or crossfade position, silent outside [windowStart, min(windowEnd, frames)). */
    inline bool readInWindow (const float* l, const float* r, double p, double windowStart, int limit, float& outL,
                              float& outR) noexcept
    {
        const double fl = std::floor (p);

        // Negated so that a position that is not a number reads nothing.
        if (! (fl >= windowStart) || ! (fl + 1.0 < (double) limit))
            return false;

        outL = readAt (l, p);
        outR = readAt (r, p);
        return true;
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
void Engine::renderVoices (ChunkContext& ctx)
{
    for (auto& v : voices)
        if (v.active)
            renderVoice (v, ctx);
}

void Engine::renderVoice (Voice& v, ChunkContext& ctx)
{
    const auto& s = *ctx.settings;
    const auto& k = ctx.ctl;
    const SampleData* sample = v.sample;

    // A sample without a usable rate, or a window that is not a number (from broken slot values),
    // could never be read safely: such a voice ends at once.
    if (sample == nullptr || sample->audio.getNumChannels() < 1 || sample->audio.getNumSamples() < 2
        || ! (v.baseRate > 0.0 && std::isfinite (v.baseRate)) || ! std::isfinite (v.pos)
        || ! std::isfinite (v.windowStart) || ! std::isfinite (v.windowEnd))
    {
        v.active = false;
        return;
    }

    const int frames = sample->audio.getNumSamples();
    const float* srcL = sample->audio.getReadPointer (0);
    const float* srcR = sample->audio.getNumChannels() > 1 ? sample->audio.getReadPointer (1) : srcL;
    const double sr = sampleRate;
    const double srcRate = sample->sampleRate;

    // Per-chunk constants of this voice.
    double ratio = s.glide ? v.slotPitchFactor * v.hitPitchFactor * std::pow (2.0, k.pitchSemis / 12.0)
                           : v.startRate / v.baseRate;
    ratio *= k.chopRate;

    const double readStep = v.mode == 0 ? ratio * v.baseRate : v.baseRate;
    const double signedStep = readStep * v.dir;
    const double span = (v.windowEnd - 1.0) - v.windowStart;
    const double fadeX = std::min (0.25 * span, 0.03 * srcRate);
    const bool loops = v.loop && fadeX >= 32.0;
    const int limit = std::min ((int) v.windowEnd, frames);

    double period = sample->period > 0.0 ? sample->period : 0.01 * srcRate;
    period = std::max (period, 16.0);
    const double grainSpacing = period / v.baseRate / std::max (ratio, 0.05);
    const auto grainGain = (float) (ratio >= 1.0 ? 1.0 / ratio : std::min (2.0, 1.0 / std::sqrt (ratio)));
    const double warpLength = 0.05 * sr;

    const double startFade = 0.0015 * sr;
    const double endFade = 0.0015 * srcRate;
    const double stepMagnitude = std::max (std::abs (signedStep), 1e-9);

    float* outL = ctx.outL;
    float* outR = ctx.outR;

    for (int j = 0; j < ctx.length; ++j)
    {
        if (v.startDelay > 0)
        {
            --v.startDelay;
            continue;
        }

        // Distance from the window's reading start.
        double d = v.dir > 0.0 ? v.pos - v.windowStart : v.windowEnd - 1.0 - v.pos;

        if (loops && d >= span)
        {
            d -= span - fadeX;
            v.pos = v.dir > 0.0 ? v.windowStart + d : v.windowEnd - 1.0 - d;
        }

        const double remaining = v.dir > 0.0 ? v.windowEnd - 1.0 - v.pos : v.pos - v.windowStart;
        const double whole = std::floor (v.pos);

        // Negated so that a position that is not a number ends the voice too.
        if (! (remaining > 0.0) || ! (whole >= 0.0) || ! (whole + 1.0 < (double) frames))
        {
            v.active = false;
            return;
        }

        if (v.age >= v.gateSamples)
        {
            v.releaseLevel -= (float) v.releaseStep;

            if (v.releaseLevel <= 0.0f)
            {
                v.active = false;
                return;
            }
        }

        float f = 1.0f;

        if (v.fadeIn)
            f = (float) std::min (1.0, v.age / startFade);

        if (v.fadeOut && ! loops)
            f = std::min ({ f, (float) (remaining / endFade), 1.0f });

        if (v.attackSamples > 1.0)
            f *= (float) std::min (1.0, v.age / v.attackSamples);

        if (v.tailSamples > 0.0 && ! loops)
            f *= (float) std::min (1.0, (remaining / stepMagnitude) / v.tailSamples);

        if (v.age >= v.attackSamples && v.decayFactor < 1.0f)
        {
            v.decayLevel *= v.decayFactor;

            if (v.decayLevel < 1e-4f)
            {
                v.active = false;
                return;
            }
        }

        float l = 0.0f, r = 0.0f;

        if (v.mode == 0)
        {
            l = readAt (srcL, v.pos);
            r = readAt (srcR, v.pos);

            if (loops && d > span - fadeX)
            {
                // Equal-power crossfade into the samples after the window's reading start.
                const double e = d - (span - fadeX);
                const double p2 = v.dir > 0.0 ? v.windowStart + e : v.windowEnd - 1.0 - e;
                float l2 = 0.0f, r2 = 0.0f;
                readInWindow (srcL, srcR, p2, v.windowStart, limit, l2, r2);
                const double theta = (e / fadeX) * juce::MathConstants<double>::halfPi;
                const auto c = (float) std::cos (theta);
                const auto sn = (float) std::sin (theta);
                l = l * c + l2 * sn;
                r = r * c + r2 * sn;
            }
        }
        else if (v.mode == 1)
        {
            // Two overlapping grains carry the pitch while the position moves at the source rate.
            const double reach = v.dir * warpLength * v.baseRate * ratio;

            const auto grain = [&] (double phase, double anchor) {
                float gl = 0.0f, gr = 0.0f;

                if (readInWindow (srcL, srcR, anchor + phase * reach, v.windowStart, limit, gl, gr))
                {
                    const float w = grainWindow (phase);
                    l += w * gl;
                    r += w * gr;
                }
            };

            grain (v.grainPhaseA, v.grainAnchorA);
            grain (v.grainPhaseB, v.grainAnchorB);

            v.grainPhaseA += 1.0 / warpLength;
            if (v.grainPhaseA >= 1.0)
            {
                v.grainPhaseA -= 1.0;
                v.grainAnchorA = v.pos;
            }

            v.grainPhaseB += 1.0 / warpLength;
            if (v.grainPhaseB >= 1.0)
            {
                v.grainPhaseB -= 1.0;
                v.grainAnchorB = v.pos;
            }
        }
        else
        {
            // Pitch-synchronous grains one source period apart keep the formants in place.
            v.pulseCountdown -= 1.0;

            if (v.pulseCountdown <= 0.0)
            {
                v.pulseCountdown += grainSpacing;

                for (int g = 0; g < maxFormantGrains; ++g)
                {
                    if (! v.pulseOn[(size_t) g])
                    {
                        v.pulseOn[(size_t) g] = true;
                        v.pulseAge[(size_t) g] = 0.0;
                        // Anchors sit on the period grid of the window (one period behind the
                        // grid point at or before the play position): consecutive grains then
                        // repeat the same cycle, so their spacing sets the pitch. Anchors that
                        // follow the play position continuously would line every grain up with
                        // the source and leave the pitch unchanged.
                        const double travelled = v.dir > 0.0 ? v.pos - v.windowStart : v.windowEnd - 1.0 - v.pos;
                        const double anchor = std::floor (travelled / period) * period - period;
                        v.pulseAnchor[(size_t) g] = v.dir > 0.0 ? v.windowStart + anchor : v.windowEnd - 1.0 - anchor;
                        break;
                    }
                }
            }

            for (int g = 0; g < maxFormantGrains; ++g)
            {
                if (! v.pulseOn[(size_t) g])
                    continue;

                const double x = v.pulseAge[(size_t) g] * v.baseRate / (2.0 * period);

                if (x >= 1.0)
                {
                    v.pulseOn[(size_t) g] = false;
                    continue;
                }

                float gl = 0.0f, gr = 0.0f;
                const double p = v.pulseAnchor[(size_t) g] + v.pulseAge[(size_t) g] * v.dir * v.baseRate;

                if (readInWindow (srcL, srcR, p, v.windowStart, limit, gl, gr))
                {
                    const float w = grainWindow (x);
                    l += w * gl;
                    r += w * gr;
                }

                v.pulseAge[(size_t) g] += 1.0;
            }

            l *= grainGain;
            r *= grainGain;
        }

        const float gain = v.amp * v.releaseLevel * f * v.decayLevel;

        if (outR != nullptr)
        {
            outL[j] += l * gain;
            outR[j] += r * gain;
        }
        else
        {
            outL[j] += 0.5f * (l + r) * gain;
        }

        v.pos += signedStep;
        v.age += 1.0;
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
