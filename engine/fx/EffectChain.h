#pragma once

/*
    EffectChain: every stage of a control chunk after the voices, in signal order.

    How the engine drives it (all calls on the audio thread unless noted):
      prepare (sampleRate, maxBlock)     from Engine::prepare (allocates); sizes every line,
                                         resets state, sets `lookahead` (the plug-in's latency),
                                         sets the crossovers to 150 / 2500 Hz and arms the
                                         "snap" so the first chunk starts at its ramp targets.
      reset()                            clears all audio state without allocating.
      setBands (low, high)               the crossover rule of Engine::setBands (clamping and the
                                         0.5 Hz change test), once per render call.
      processChunk (ctx)                 per control chunk, after the voices have been added into
                                         ctx.outL / ctx.outR, runs these stages in order:
        inputPath (ctx)        incoming audio: pitch shifter, hit envelope, blend, tail fade,
                               then the mix point (voice sum × voice level + input × `input`)
        filters (ctx)          LP/HP sweeps with bypass cross-fade and closed mute
                               (ctx.ctl.lpAmount must already hold the global LFO's Filter push)
        chopGate (ctx)         chop envelope row and the drop-gap tail gate
        bandWidthSends (ctx)   band split, width/narrowing, fills the echo/reverb send buffers
        echoReverb (ctx)       echo then pre-delay + reverb, ducking the dry signal
        capture (ctx)          capture ring: tape stop, TAPE/REPEAT/REVERSE rows, end fills, gap silence
        volume (ctx)           sets the target of the volume ramp (clears the snap)
        outputStage (ctx)      per sample: pan, auto-gain, compressor, gains, sidechain shaper,
                               look-ahead limiter (delays everything by `lookahead` samples);
                               reads ctx.ctl.lfoValues for the global LFO's Volume and Pan targets
    The stages are public so that each can be tested on its own; the engine only ever calls
    processChunk.

    The stages read ChunkContext's settings, lanes (shaper curves), the CallValues and
    ChunkControls, outL / outR / length / offset, inL / inR, playedHits and chopPattern.
    Samples after the loop point of a chunk that crosses the end of the build are placed at
    the start of the new build (no gap or tape-stop treatment for them).

    Members the processor touches between calls: `inputFadeCount` (set to 0 when an engine
    becomes the tail engine) and the meters (read, then compMeter := 0 and limiterMeter := 1).
*/

#include "engine/ChunkContext.h"
#include "engine/LineSpans.h"
#include "engine/dsp/LinearRamp.h"
#include "engine/fx/BandWidth.h"
#include "engine/fx/CaptureRing.h"
#include "engine/fx/EchoReverb.h"
#include "engine/fx/EnvelopeRow.h"
#include "engine/fx/InputPath.h"
#include "engine/fx/OutputStage.h"
#include "engine/fx/SweepFilters.h"

#include <array>
#include <cstdint>

namespace ql
{

/** The effect chain of one engine: state of every stage after the voices, sized in prepare. */
class EffectChain
{
public:
    EffectChain();
    ~EffectChain();

    /** Sizes all delay lines and filters for the rate (the echo line, the capture ring and the
        input lines as far as `spans` reach) and resets every stage (never while processing). */
    void prepare (double sampleRate, int maxBlock, const LineSpans& spans = {});

    /** Clears all audio state (lines, filters, followers) without allocating, and arms the snap. */
    void reset();
    /** reset(), or with keepTrackInFlight everything but the input path and the output
        look-ahead, which keep the incoming track's audio in flight. */
    void restart (bool keepTrackInFlight);
    /** While nothing has sounded since a reset (every line holds only zeros): puts back what a
        silent chunk moves on all the same (ramps and send glides, the reverb's parameter
        ramps, wow, width and shifter phases, the shaper's smoothing, positions in the lines),
        so that the first sound meets them as the reset left them. What follows the build's
        position (chop rows, tape stop, gates) plays on. */
    void holdAtStart() noexcept;

    /**
        Crossovers of the band split and of the multiband shaper: the low one at 30..2000 Hz,
        the high one at least 1.5 × the low one and at most min(0.45 × sampleRate, 16000).
        A crossover only moves when it changes by more than 0.5 Hz; its state is kept.
    */
    void setBands (float lowHz, float highHz);

    /** Runs every stage below over one chunk, in order. */
    void processChunk (ChunkContext& ctx);

    /** Incoming audio and the mix point with the voice sum. */
    void inputPath (ChunkContext& ctx);
    /** Low-pass and high-pass sweep filters. */
    void filters (ChunkContext& ctx);
    /** Chop envelope row and the gap-tail gate, on the filtered signal. */
    void chopGate (ChunkContext& ctx);
    /** Band split, widening/narrowing and the echo and reverb sends. */
    void bandWidthSends (ChunkContext& ctx);
    /** Echo, then pre-delay and reverb. */
    void echoReverb (ChunkContext& ctx);
    /** Capture ring: tape stop, ring rows, end fills and the silence after a tape stop. */
    void capture (ChunkContext& ctx);
    /** Sets the volume ramp's target for this chunk. */
    void volume (ChunkContext& ctx);
    /** Per-sample output: pan, dynamics, sidechain shaper and look-ahead limiter. */
    void outputStage (ChunkContext& ctx);

    /** Look-ahead of the limiter in samples = the latency the plug-in reports. */
    int lookahead = 1;
    /** Largest compressor reduction in dB since the processor last reset it to 0. */
    float compMeter = 0.0f;
    /** Lowest limiter gain since the processor last reset it to 1. */
    float limiterMeter = 1.0f;
    /** Samples of the input fade-out done while rendering a tail; the processor zeroes it when the engine becomes the tail engine. */
    std::int64_t inputFadeCount = 0;
    /** Set by prepare and reset: the first chunk's ramps jump to their targets; the volume stage clears it. */
    bool smoothersSnap = true;

    // The stages, reachable for tests and the benchmark.
    InputPath input;
    SweepFilters sweep;
    EnvelopeRow envelopeRow;
    BandWidth bandWidth;
    EchoReverb echoReverbStage;
    CaptureRing captureRing;
    OutputStage output;

    /** Crossover frequencies last applied by setBands; -1 after prepare. */
    float lastBandLow = -1.0f, lastBandHigh = -1.0f;

private:
    void resetOwnState() noexcept;

    double sampleRate = 44100.0;

    // Send buffers of the current chunk, filled by the band stage.
    std::array<float, controlChunkSize> echoSendL {}, echoSendR {}, revSendL {}, revSendR {};

    // A chunk that reaches the gap or crosses the loop point takes a new volume target from that sample on.
    int volumeSwitchAt = -1;
    float volumeTargetAfterSwitch = 1.0f;
};

} // namespace ql
