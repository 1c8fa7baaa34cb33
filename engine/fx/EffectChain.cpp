#include "engine/fx/EffectChain.h"

#include "engine/ChunkContext.h"
#include "engine/fx/VolumePan.h"

#include <algorithm>
#include <cmath>

namespace ql
{

EffectChain::EffectChain() = default;
EffectChain::~EffectChain() = default;

void EffectChain::prepare (double sr, int maxBlock, const LineSpans& spans)
{
    sampleRate = sr;
    const int block = maxBlock < 2 ? 1 : maxBlock;
    // Each stage sizes its lines zeroed and resets its own state, so nothing is cleared twice.
    input.prepare (sr, spans.input);
    sweep.prepare (sr, block);
    envelopeRow.prepare (sr);
    bandWidth.prepare (sr, block);
    echoReverbStage.prepare (sr, spans.echoSeconds);
    captureRing.prepare (sr, spans.captureSeconds);
    output.prepare (sr, block);
    lookahead = output.lookahead;

    lastBandLow = lastBandHigh = -1.0f;
    setBands (150.0f, 2500.0f);

    // Cap the input shifter's lag searches so the highest pitch ratio stays well inside the
    // real-time budget: at most one search per 2 ms (ordinary ratios restart far less often).
    input.setMinSearchSpacing ((int) (0.002 * sr));
    resetOwnState();
}

void EffectChain::reset()
{
    input.reset();
    sweep.reset();
    envelopeRow.reset();
    bandWidth.reset();
    echoReverbStage.reset();
    captureRing.reset();
    output.reset();
    resetOwnState();
}

void EffectChain::restart (bool keepTrackInFlight)
{
    if (! keepTrackInFlight)
    {
        reset();
        return;
    }

    // The incoming track's audio in flight (the input lines and the output look-ahead) is the
    // track's, not the build's: a host that hands it before reporting the start (its pre-roll)
    // must hear it, so it plays on through a start or jump.
    sweep.reset();
    envelopeRow.reset();
    bandWidth.reset();
    echoReverbStage.reset();
    captureRing.reset();
    resetOwnState();
}

void EffectChain::holdAtStart() noexcept
{
    smoothersSnap = true;
    input.restartShifter();
    bandWidth.resetState();
    echoReverbStage.resetState();
    captureRing.restartWrite();
    output.shaperGains = { 1.0f, 1.0f, 1.0f };
}

void EffectChain::resetOwnState() noexcept
{
    compMeter = 0.0f;
    limiterMeter = 1.0f;
    smoothersSnap = true;
    volumeSwitchAt = -1;
}

void EffectChain::setBands (float low, float high)
{
    if (! (std::isfinite (low) && std::isfinite (high)))
        return;

    const float lowC = low < 30.0f ? 30.0f : std::min (low, 2000.0f);
    const float highLimit = std::min ({ high, (float) (0.45 * sampleRate), 16000.0f });
    const float highC = std::max (1.5f * lowC, highLimit);

    // At very low sample rates the rule above can reach Nyquist, where the crossover filters
    // would turn unstable: the filters themselves stay just below it.
    const auto belowNyquist = [this] (float hz) { return std::min (hz, (float) (0.49 * sampleRate)); };

    if (std::abs (lowC - lastBandLow) > 0.5f)
    {
        bandWidth.setLowCrossover (belowNyquist (lowC));
        output.setLowCrossover (belowNyquist (lowC));
        lastBandLow = lowC;
    }
    if (std::abs (highC - lastBandHigh) > 0.5f)
    {
        bandWidth.setHighCrossover (belowNyquist (highC));
        output.setHighCrossover (belowNyquist (highC));
        lastBandHigh = highC;
    }
}

void EffectChain::processChunk (ChunkContext& ctx)
{
    jassert (ctx.length <= controlChunkSize);
    inputPath (ctx);
    filters (ctx);
    chopGate (ctx);
    bandWidthSends (ctx);
    echoReverb (ctx);
    capture (ctx);
    volume (ctx);
    outputStage (ctx);
}

void EffectChain::inputPath (ChunkContext& ctx)
{
    input.process (ctx, smoothersSnap, inputFadeCount);
}

void EffectChain::filters (ChunkContext& ctx)
{
    sweep.process (ctx.outL, ctx.outR, ctx.length, ctx.ctl.hpAmount, ctx.ctl.lpAmount, smoothersSnap, ctx.endsChunk());
}

void EffectChain::chopGate (ChunkContext& ctx)
{
    envelopeRow.process (ctx);
}

void EffectChain::bandWidthSends (ChunkContext& ctx)
{
    // The crossovers were set once for the call (setBands); the send buffers hold one control chunk.
    jassert (ctx.length <= controlChunkSize);
    const BandWidth::Sends sends { echoSendL.data(), echoSendR.data(), revSendL.data(), revSendR.data() };
    bandWidth.process (ctx.outL, ctx.outR, ctx.length, *ctx.settings, ctx.call.bandSplitNeeded,
                       ctx.ctl.widthUp, ctx.ctl.widthDown, sends, ctx.endsChunk());
}

void EffectChain::echoReverb (ChunkContext& ctx)
{
    echoReverbStage.processEcho (ctx, echoSendL.data(), echoSendR.data(), revSendL.data(), revSendR.data());
    echoReverbStage.processReverb (ctx, revSendL.data(), revSendR.data());
}

void EffectChain::capture (ChunkContext& ctx)
{
    captureRing.process (ctx);
}

void EffectChain::volume (ChunkContext& ctx)
{
    const Settings& s = *ctx.settings;
    const auto& call = ctx.call;
    const auto silentAt = [&] (double pos)
    {
        return call.running && s.dropGap > 0.0 && ! s.gapTail && pos >= call.gapStart;
    };
    const auto targetAt = [&] (double pos)
    {
        return volumeTargetGain (ctx.ctl.volLane, s.volStart, s.out, ctx.ctl.modVolumeGain, silentAt (pos));
    };

    // From the part's own first sample: a part that finishes a chunk begins past any switch
    // that the chunk's first part made.
    const double first = ctx.positionAt (0);
    const float target = targetAt (first);
    if (smoothersSnap)
    {
        output.volumeGain.setCurrentAndTarget (target);
        output.lfoGainSmoother.setCurrentAndTarget (1.0f);
        smoothersSnap = false;
    }
    else
    {
        output.volumeGain.setTarget (target);
    }

    // The gap's silence starts on the gap's first sample, and ends on the loop point's (the next
    // build does not start in the gap), wherever the chunk boundaries fall.
    volumeSwitchAt = -1;
    if (call.advance > 0.0)
    {
        const bool silentAtStart = silentAt (first);
        for (int i = 1; i < ctx.length; ++i)
        {
            if (silentAt (ctx.positionAt (i)) != silentAtStart)
            {
                volumeSwitchAt = i;
                volumeTargetAfterSwitch = targetAt (ctx.positionAt (i));
                break;
            }
        }
    }
}

void EffectChain::outputStage (ChunkContext& ctx)
{
    const Settings& s = *ctx.settings;
    const auto& call = ctx.call;

    OutputStage::ChunkParams p;
    p.chunkStart = ctx.offset;
    p.panPos = ctx.ctl.panPos;
    p.lfoTarget = s.lfoTarget;
    p.lfoDepthAmount = ctx.ctl.lfoDepthAmount;
    p.lfoSmoothed = ctx.ctl.lfoSmoothed;
    p.lfoValues = ctx.ctl.lfoValues.data() + ctx.intoChunk;
    p.autoGain = s.autoGain;
    p.compOn = s.compOn;
    p.compThresh = s.compThresh;
    p.compSlope = call.compSlope;
    p.limOn = s.limOn;
    p.ceilingGain = call.ceilingGain;
    p.scOn = s.scOn;
    p.scMulti = s.scMulti;
    p.scFollow = s.scFollow ? ctx.ctl.buildAmount : 1.0f;
    p.scDepth = s.scDepth;
    p.shaper = ctx.lanes != nullptr ? &ctx.lanes->shaper : nullptr;
    p.shaperBeats = call.shaperBeats;
    p.songPos = call.songPos;
    p.beatsPerSample = call.songAdvance;
    p.shaperSmooth = call.shaperSmooth;
    p.volumeSwitchAt = volumeSwitchAt;
    p.volumeTargetAfter = volumeTargetAfterSwitch;
    p.chunkEnds = ctx.endsChunk();

    output.process (ctx.outL, ctx.outR, ctx.length, p, compMeter, limiterMeter);
}

} // namespace ql
