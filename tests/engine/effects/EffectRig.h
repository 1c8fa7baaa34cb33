#pragma once

#include "engine/ChunkContext.h"
#include "engine/fx/EffectChain.h"

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace ql::test
{

/**
    An effect chain with a hand-filled chunk context, so the stages can be run without an
    engine. Settings start with every effect, dynamics stage and automatic gain off.
*/
struct EffectRig
{
    explicit EffectRig (double sr = 48000.0, int bars = 4)
        : sampleRate (sr), lanes (std::make_unique<Lanes>())
    {
        s.bars = bars;
        s.dropGap = 0.0;
        s.compOn = false;
        s.limOn = false;
        s.autoGain = false;
        s.echoHp = 20.0f;
        s.echoLp = 20000.0f;
        s.echoTone = 1.0f;
        for (auto& band : lanes->shaper)
            band.fill (1.0f);
        chain.prepare (sr, 512);
        ctx.settings = &s;
        ctx.lanes = lanes.get();
        ctx.playedHits = &hits;
        ctx.ctl.voiceLevelTarget = 1.0f;
        ctx.ctl.reverbSize = 0.5f;
        ctx.ctl.lfoValues.fill (1.0f);
        ctx.ctl.lfoDepthAmount = 0.0f;
        refreshCall();
    }

    /** Recomputes the per-call values from the settings, the tempo and the running flag. */
    void refreshCall()
    {
        auto& c = ctx.call;
        c.sampleRate = sampleRate;
        c.bpm = bpm;
        c.running = running;
        c.holdPos = holdPos;
        c.totalBeats = 4.0 * s.bars;
        c.beatsPerSample = std::max (bpm, 1.0) / 60.0 / sampleRate;
        c.advance = holdPos >= 0.0 ? 0.0 : c.beatsPerSample;
        c.songPos = 0.0;
        c.bandSplitNeeded = ! (s.revBand[0] && s.revBand[1] && s.revBand[2])
                         || ! (s.echoBand[0] && s.echoBand[1] && s.echoBand[2])
                         || ! (s.widthBand[0] && s.widthBand[1] && s.widthBand[2]);
        c.ceilingGain = s.ceiling > -100.0f ? std::pow (10.0f, s.ceiling / 20.0f) : 0.0f;
        c.compSlope = 1.0f - 1.0f / std::max (s.compRatio, 1.0f);
        c.gapStart = c.totalBeats - s.dropGap;
        c.gapStep = (juce::int64) std::floor (4.0 * c.gapStart + 1e-6);
        double ts = s.tapeStop;
        if (s.endFill == 1)
            ts = std::max (ts, 4.0);
        c.hasTapeStop = ts > 0.0;
        c.tapeStart = c.hasTapeStop ? std::max (0.0, c.gapStart - ts) : 0.0;
        c.preDelaySamples = std::clamp ((int) (s.revPre * 0.001 * sampleRate), 0, (int) (0.2 * sampleRate) + 1 - 2);
        const double d = echoTimeBeats[(size_t) std::clamp (s.echoTime, 0, 7)] / c.beatsPerSample;
        c.echoDelaySamples = d < 1.0 ? 1.0 : std::min (d, (double) ((int) (4.0 * sampleRate) + 1) - 4.0);
        const float sr = (float) sampleRate, nyq = 0.45f * sr, twoPi = 6.2831853f;
        c.echoLpCoeff = 1.0f - std::exp (-twoPi * std::min (s.echoLp, nyq) / sr);
        c.echoHpCoeff = 1.0f - std::exp (-twoPi * (s.echoHp < 20.0f ? 20.0f : std::min (s.echoHp, 2000.0f)) / sr);
        c.echo600Coeff = 1.0f - std::exp (-twoPi * 600.0f / sr);
        c.echoToneCoeff = s.echoTone < 0.995f ? 1.0f - std::exp (-twoPi * std::min (600.0f * std::pow (30.0f, s.echoTone), nyq) / sr) : 0.35f;
        c.echoToneOn = s.echoType == 3 || s.echoTone < 0.995f;
        c.shaperBeats = scLengthBeats[(size_t) std::clamp (s.scLen, 0, 7)];
        c.shaperSmooth = (float) (1.0 - std::exp (-1.0 / (0.0008 * sampleRate)));
    }

    using Stage = std::function<void (EffectChain&, ChunkContext&)>;

    /**
        Runs `stage` over stereo buffers in control chunks of 32 samples, starting at build
        position `startBeat`; the build position advances with the tempo and wraps.
        `perChunk` may adjust the control values before each chunk.
    */
    void run (std::vector<float>& left, std::vector<float>* right, const Stage& stage, double startBeat = 0.0,
              const std::function<void (ChunkContext&)>& perChunk = {})
    {
        const int num = (int) left.size();
        for (int c = 0; c < num; c += 32)
        {
            const int n = std::min (32, num - c);
            double pos = std::fmod (startBeat + (holdPos >= 0.0 ? 0.0 : c * ctx.call.beatsPerSample), ctx.call.totalBeats);
            if (holdPos >= 0.0)
                pos = holdPos;
            ctx.ctl.buildPos = pos;
            ctx.offset = c;
            ctx.start = c;
            ctx.length = n;
            ctx.outL = left.data() + c;
            ctx.outR = right != nullptr ? right->data() + c : nullptr;
            ctx.numOutChannels = right != nullptr ? 2 : 1;
            ctx.inL = inputL != nullptr ? inputL + c : nullptr;
            ctx.inR = inputR != nullptr ? inputR + c : nullptr;
            if (perChunk)
                perChunk (ctx);
            stage (chain, ctx);
        }
    }

    /** Whole chain over the buffers. */
    void runChain (std::vector<float>& l, std::vector<float>* r, double startBeat = 0.0,
                   const std::function<void (ChunkContext&)>& perChunk = {})
    {
        run (l, r, [] (EffectChain& ch, ChunkContext& cx) { ch.processChunk (cx); }, startBeat, perChunk);
    }

    /** Stage helpers. */
    static Stage stage (void (EffectChain::*fn) (ChunkContext&))
    {
        return [fn] (EffectChain& ch, ChunkContext& cx) { (ch.*fn) (cx); };
    }

    void setInput (const std::vector<float>& l, const std::vector<float>& r)
    {
        inputL = l.data();
        inputR = r.data();
        s.input = 1.0f;
        ctx.call.hasInput = true;
    }

    double sampleRate;
    double bpm = 120.0;
    bool running = true;
    double holdPos = -1.0;
    Settings s;
    std::unique_ptr<Lanes> lanes;
    std::vector<Hit> hits;
    EffectChain chain;
    ChunkContext ctx;
    const float* inputL = nullptr;
    const float* inputR = nullptr;
};

/** A sine of the given frequency and amplitude. */
inline std::vector<float> sine (double hz, double sr, int num, float amp = 0.5f)
{
    std::vector<float> v ((size_t) num);
    for (int i = 0; i < num; ++i)
        v[(size_t) i] = amp * (float) std::sin (2.0 * 3.14159265358979 * hz * i / sr);
    return v;
}

/** RMS of v over [from, to). */
inline double rms (const std::vector<float>& v, int from, int to)
{
    double acc = 0.0;
    for (int i = from; i < to; ++i)
        acc += (double) v[(size_t) i] * v[(size_t) i];
    return std::sqrt (acc / std::max (1, to - from));
}

inline double peak (const std::vector<float>& v, int from, int to)
{
    double p = 0.0;
    for (int i = from; i < to; ++i)
        p = std::max (p, (double) std::abs (v[(size_t) i]));
    return p;
}

inline double toDb (double x) { return 20.0 * std::log10 (std::max (x, 1e-12)); }

} // namespace ql::test
