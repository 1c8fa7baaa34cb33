#pragma once

/*
    EffectChain: every stage of a control chunk after the voices, in signal order.

    How the engine drives it (all calls on the audio thread):
      prepare (sampleRate, maxBlock)     from Engine::prepare; sizes every line, resets state,
                                         sets `lookahead` (the plug-in's latency) and arms
                                         the "snap" so the first chunk starts at its ramp targets.
      reset()                            clears all audio state without resizing.
      per control chunk, after the voices have been added into the chunk's output samples:
        inputPath (ctx)        incoming audio: pitch shifter, hit envelope, blend, tail fade,
                               then the mix point (voice sum × voice level + input × `input`)
        filters (ctx)          LP/HP sweeps with bypass cross-fade and closed mute
        chopGate (ctx)         chop envelope row and the drop-gap tail gate
        bandWidthSends (ctx)   band split, width/narrowing, fills the echo/reverb send buffers
        echoReverb (ctx)       echo then pre-delay + reverb, ducking the dry signal
        capture (ctx)          capture ring: tape stop, TAPE/REPEAT/REVERSE rows, end fills, gap silence
        volume (ctx)           sets the target of the volume ramp (clears the snap)
        outputStage (ctx)      per sample: pan, auto-gain, compressor, gains, sidechain shaper,
                               look-ahead limiter (delays everything by `lookahead` samples)

    What the stages read from ChunkContext (names as in ChunkContext.h): the settings and lanes,
    sampleRate, the per-call values (totalBeats, beatsPerSample, advance, songPos, gapStart,
    gapStep, tapeStart / hasTapeStop, running, holdPos, bandSplitNeeded, the played hit list,
    the chop pattern, the input channel pointers), the chunk's start index within the call, its
    length n, the output channel pointers, and the chunk control values (buildPos, buildAmount,
    pitchSemis, chopRate, hpAmount, lpAmount (after the global LFO's Filter push), lpBase,
    reverbAmount, echoAmount, echoFeedback, reverbSize, widthUp, widthDown, chopAmount, panPos,
    volLane, modVolumeGain, lfoDepthAmount, lfoSmoothed), the voice-level target of the voice
    stage, and the global LFO's value for every sample of the chunk.

    Members the processor touches between calls: `inputFadeCount` (set to 0 when an engine
    becomes the tail engine) and the meters (read, then compMeter := 0 and limiterMeter := 1).
*/

#include <cstdint>
#include <memory>

namespace ql
{

struct ChunkContext;

class InputPath;
class SweepFilters;
class EnvelopeRow;
class BandWidth;
class EchoReverb;
class CaptureRing;
class VolumeStage;
class OutputStage;

/** The effect chain of one engine: state of every stage after the voices, sized in prepare. */
class EffectChain
{
public:
    EffectChain();
    ~EffectChain();

    /** Sizes all delay lines and filters for the rate and resets every stage (message or audio thread, never while processing). */
    void prepare (double sampleRate, int maxBlock);

    /** Clears all audio state (lines, filters, followers) without allocating. */
    void reset();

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

private:
    double sampleRate = 44100.0;
};

} // namespace ql
