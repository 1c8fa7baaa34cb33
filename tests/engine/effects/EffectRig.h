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
    An effect chain driven without an engine, so one stage can be run on its own: the per-call
    values and the chunk setup are the engine's own; the control values of each chunk are the
    test's to set. Settings start with every effect, dynamics stage and automatic gain off.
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

    /** Recomputes the per-call values from the settings, the tempo, the running flag, the
        hold and the input, through the engine's own function; sets the crossovers. */
    void refreshCall (double startBeat = 0.0, int num = 0)
    {
        CallRequest r;
        r.sampleRate = sampleRate;
        r.num = num;
        r.originBeat = startBeat;
        r.bpm = bpm;
        r.running = running;
        r.holdPos = holdPos;
        r.songBeat = 0.0;
        r.input = input.getNumSamples() > 0 ? &input : nullptr;
        ctx.call = computeCallValues (r, s);
        chain.setBands (s.bandLow, s.bandHigh);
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
        refreshCall (startBeat, num);

        float* channels[2] = { left.data(), right != nullptr ? right->data() : nullptr };
        juce::AudioBuffer<float> out (channels, right != nullptr ? 2 : 1, num);
        ctx.out = &out;
        ctx.callStart = 0;
        ctx.numOutChannels = out.getNumChannels();

        for (int c = 0; c < num; c += controlChunkSize)
        {
            ctx.beginChunk (c, std::min (controlChunkSize, num - c));
            if (perChunk)
                perChunk (ctx);
            stage (chain, ctx);
        }
        ctx.out = nullptr;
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

    /** The incoming track of the effect edition, at full input level. */
    void setInput (const std::vector<float>& l, const std::vector<float>& r)
    {
        input.setSize (2, (int) l.size());
        std::copy (l.begin(), l.end(), input.getWritePointer (0));
        std::copy (r.begin(), r.end(), input.getWritePointer (1));
        s.input = 1.0f;
    }

    void clearInput() { input.setSize (0, 0); }

    double sampleRate;
    double bpm = 120.0;
    bool running = true;
    double holdPos = -1.0;
    Settings s;
    std::unique_ptr<Lanes> lanes;
    std::vector<Hit> hits;
    EffectChain chain;
    ChunkContext ctx;
    juce::AudioBuffer<float> input;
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
