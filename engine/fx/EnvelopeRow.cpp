#include "engine/fx/EnvelopeRow.h"

#include "engine/ChunkContext.h"
#include "engine/dsp/StateGuards.h"
#include "engine/fx/ChopRows.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace ql
{

void EnvelopeRow::prepare (double sr)
{
    sampleRate = sr;
    gapCoeff = (float) (1.0 - std::exp (-1.0 / (0.004 * sr)));
    reset();
}

void EnvelopeRow::reset()
{
    envStep = -1;
    envAction = 0;
    envCount = 0;
    envLength = 1;
    envToEnd = false;
    gapGate = 1.0f;
}

void EnvelopeRow::process (ChunkContext& ctx) noexcept
{
    const Settings& s = *ctx.settings;
    const auto& call = ctx.call;
    const int n = ctx.length;
    float* left = ctx.outL;
    float* right = ctx.outR;

    const auto rows = ChopRowResolver::forChunk (ctx);

    const double fadeSamples = 0.004 * sampleRate;
    const double decaySamples = 0.035 * sampleRate;

    // Stopped, no row acts: every sample would only clear the run.
    if (! call.running && n > 0)
    {
        envAction = 0;
        envStep = -1;
    }

    for (int i = 0; i < n && call.running; ++i)
    {
        const double t = ctx.positionAt (i);

        if (! call.running || (call.hasTapeStop && t >= call.tapeStart))
        {
            envAction = 0;
            envStep = -1;
            continue;
        }

        const auto step = (std::int64_t) std::floor (4.0 * t);
        if (step != envStep)
        {
            envStep = step;
            const int a = rows.envelopeAction (step);
            if (! (a == envAction && a != 0 && a != ChopRowResolver::shortDecay))
            {
                envAction = a;
                envCount = 0;
                if (a != 0)
                {
                    const double beats = a == ChopRowResolver::shortDecay
                        ? 0.25
                        : ChopRowResolver::runBeats (step, a, [&rows] (std::int64_t x) { return rows.envelopeAction (x); });
                    envLength = ChopRowResolver::runSamples (beats, call.beatsPerSample);
                    envToEnd = rows.runReachesHeldEnd (step, beats);
                }
            }
        }

        if (envAction == 0)
            continue;

        const int count = envCount;
        if (envCount < INT_MAX)
            ++envCount;

        // A run that lasts to the end of a held build stays at its last value after it.
        const int at = envToEnd ? std::min (count, envLength) : count;
        float e = 1.0f;
        switch (envAction)
        {
            case ChopRowResolver::shortDecay: e = (float) std::exp (-(double) count / decaySamples); break;
            case ChopRowResolver::mute:       e = 0.0f; break;
            case ChopRowResolver::release:    { const float u = 1.0f - (float) at / (float) envLength; e = u * u; break; }
            case ChopRowResolver::swell:      { const float u = (float) at / (float) envLength; e = u * u; break; }
            default: break;
        }
        const double closing = envToEnd ? 1.0 : (envLength - (double) count) / fadeSamples;
        const float edge = (float) std::clamp (std::min (closing, (double) count / fadeSamples), 0.0, 1.0);
        const float g = 1.0f + (e - 1.0f) * edge;
        left[i] *= g;
        if (right != nullptr)
            right[i] *= g;
    }

    // Gap-tail gate: the dry mix fades out in the gap while the sends' tails ring on.
    // The gate closes on the gap's first sample (after the loop point the new build's position
    // counts). Open and with no gap to close for, it multiplies every sample by exactly 1.
    const bool gateable = s.gapTail && s.dropGap > 0.0 && call.running;
    if ((s.gapTail || gapGate < 1.0f) && (gateable || gapGate != 1.0f))
    {
        for (int i = 0; i < n; ++i)
        {
            const bool inGap = gateable && ctx.positionAt (i) >= call.gapStart;
            const float target = inGap ? 0.0f : 1.0f;
            gapGate += (target - gapGate) * gapCoeff;
            if (target > 0.5f && gapGate > 0.9995f)
                gapGate = 1.0f;
            left[i] *= gapGate;
            if (right != nullptr)
                right[i] *= gapGate;
        }
        if (ctx.endsChunk()) // where the chunk ends, not where a call cuts it
            flushTiny (gapGate);
    }
}

} // namespace ql
