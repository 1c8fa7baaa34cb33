#pragma once

#include "engine/Records.h"
#include "engine/Settings.h"
#include "engine/Lfo.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

/** What the engine hands each stage of a control chunk: the values derived once per render
    call, the control values of the chunk and pointers to the buffers and shared state the
    stages read and write. Filled by ql::Engine; the stages only read it, apart from the
    buffers and the engine state reached through the pointers.
*/
namespace ql
{

/** Longest control chunk in samples. */
constexpr int controlChunkSize = 32;

//==============================================================================
/** Values derived once per render call from its arguments, the settings and the sample rate. */
struct CallValues
{
    double sampleRate = 44100.0;
    double bpm = 120.0;
    bool running = false;            // the build advances (transport, preview or triggered build)
    double holdPos = -1.0;           // >= 0: the engine renders a tail with its position frozen

    double totalBeats = 32.0;        // 4 x bars
    double beatsPerSample = 0.0;     // max (bpm, 1) / 60 / sampleRate
    double advance = 0.0;            // build beats per output sample; 0 while holding

    // Where positions are counted from: sample k of the call lies originSample + k samples after
    // the (unwrapped) build beat originBeat. Computing every position from this one origin with
    // an integer count puts a given sample at the same position however the calls are cut.
    double originBeat = 0.0;
    std::int64_t originSample = 0;
    double startBeat = 0.0;          // unwrapped build position of the call's first sample
    double songPos = 0.0;            // host song position of the call's first sample (build beat when none)
    double songAdvance = 0.0;        // song beats per output sample; 0 while a tail holds its build
                                     // position without a host song position: nothing moves on then

    // Input of the effect edition, already offset to the call's first sample; both null without input.
    const float* inputL = nullptr;
    const float* inputR = nullptr;   // equals inputL for a one-channel input
    bool hasInput = false;

    bool bandSplitNeeded = false;
    float ceilingGain = 1.0f;        // limiter ceiling as a gain (0 at -100 dB or below)
    float compSlope = 0.0f;          // 1 - 1 / max (ratio, 1)

    double gapStart = 32.0;          // totalBeats - dropGap
    juce::int64 gapStep = 128;       // sixteenth step where the gap begins
    bool hasTapeStop = false;        // a tape stop is set this call
    double tapeStart = 0.0;          // beat where the tape stop starts (valid when hasTapeStop)

    int reverbRow = 1;               // row of the reverb type table
    int preDelaySamples = 0;
    double echoDelaySamples = 1.0;
    float echoLpCoeff = 0.0f;        // one-pole coefficient of the echo's line-input low-pass
    float echoHpCoeff = 0.0f;        // one-pole coefficient of the echo's line-input high-pass
    float echo600Coeff = 0.0f;       // fixed 600 Hz coefficient of the Filtered character
    float echoToneCoeff = 0.35f;     // feedback tone coefficient
    bool echoToneOn = false;         // the tone filter acts (Tape character or tone below 0.995)

    double shaperBeats = 1.0;        // sidechain shaper cycle in beats
    float shaperSmooth = 0.0f;       // per-sample smoothing of the shaper gains
};

/** What a render call asks for, besides the settings: the inputs of the per-call values. */
struct CallRequest
{
    double sampleRate = 44100.0;
    int start = 0;                   // first sample of the segment in the output buffer
    int num = 0;                     // samples in the segment
    double originBeat = 0.0;         // the segment's first sample lies originSample samples after this build beat
    std::int64_t originSample = 0;
    double bpm = 120.0;
    bool running = false;
    double holdPos = -1.0;           // >= 0: the position is frozen there (a tail rings out)
    double songBeat = -1.0e9;        // host song position, below -1e8 when there is none
    const juce::AudioBuffer<float>* input = nullptr;
};

/** The per-call values of a render call: the one place they are derived, for the engine and
    for anything that drives the effect chain without an engine. */
CallValues computeCallValues (const CallRequest& request, const Settings& settings) noexcept;

//==============================================================================
/** The control values of one chunk, recomputed at every chunk start. */
struct ChunkControls
{
    double buildPos = 0.0;           // beats from the build start at the chunk's first sample
    double buildFrac = 0.0;          // buildPos / totalBeats
    float buildAmount = 0.0f;

    std::array<float, numModTargets> modSum {};
    float bomber = 0.0f;

    float pitchSemis = 0.0f;         // -48..48
    float hpBase = 0.0f;
    float hpAmount = 0.0f;
    float lpBase = 0.0f;
    float lpAmount = 0.0f;           // includes the global LFO's Filter push (applied by the control step)
    float reverbAmount = 0.0f;
    float echoAmount = 0.0f;
    float echoFeedback = 0.0f;       // 0..0.9
    float reverbSize = 0.5f;         // unbounded; the reverb clamps it
    float gateAmount = 0.0f;
    float widthUp = 0.0f;
    float widthDown = 0.0f;
    float chopAmount = 0.0f;
    float panPos = 0.0f;             // before the global LFO's Pan target
    float volLane = 1.0f;
    float modVolumeGain = 1.0f;

    // Global LFO depth and rate of the chunk.
    float lfoDepthAmount = 0.0f;
    float lfoRateValue = 0.0f;
    double lfoSyncCycles = 1.0;      // cycles per beat while synced
    double lfoFreeStep = 0.0;        // cycles per sample while free
    bool lfoSmoothed = true;
    // Global LFO value 0..1 at each sample of the chunk, worked out only where its target reads it
    // (every sample for Volume and Pan, the first for Filter, none while the depth is 0).
    std::array<float, controlChunkSize> lfoValues {};

    // Made by the voice stage for the stages after it.
    float chopRate = 1.0f;           // PITCH-row ratio of the chunk: 1, 0.5 or 2
    double currentHitLength = 1.0;   // length of the last played hit at buildPos (first hit when none; 1 when empty)
    float voiceLevelTarget = 2.0f;   // target of the voice-sum level: 2 x clamp (currentHitLength^0.4, 0.35, 1.25)
};

//==============================================================================
/** Everything one stage call sees for one control chunk. */
struct ChunkContext
{
    const Settings* settings = nullptr;
    const Lanes* lanes = nullptr;

    CallValues call;
    ChunkControls ctl;

    // The output segment of this chunk: samples [start, start + length) of `out`.
    juce::AudioBuffer<float>* out = nullptr;
    int callStart = 0;               // index of the render call's first sample in `out`
    int numOutChannels = 0;          // 1 or 2 (channels beyond 2 are not rendered)
    float* outL = nullptr;           // first sample of the chunk, left
    float* outR = nullptr;           // first sample of the chunk, right; null for a one-channel output
    int start = 0;                   // index of the part's first sample in `out`
    int offset = 0;                  // index of the part's first sample within the render call
    int length = 0;                  // 1..controlChunkSize - intoChunk
    int intoChunk = 0;               // samples of the control chunk that lie before this part
    bool opensChunk = true;          // this part works out the chunk's controls (see beginChunk)
    double cycleStart = 0.0;         // unwrapped beat where the build cycle of the part's first sample began
    double chunkCycleStart = 0.0;    // the same for the control chunk's first sample (set when opensChunk)

    // Input of this chunk (effect edition), offset to the chunk's first sample; null without input.
    const float* inL = nullptr;
    const float* inR = nullptr;

    // The hit list the triggers play (sorted by time) and the chop pattern (null when none).
    const std::vector<Hit>* playedHits = nullptr;
    const ChopPattern* chopPattern = nullptr;

    /** Points the context at the `length` samples that start `offset` samples into the render
        call. They are a whole control chunk, or the part of one whose first `intoChunk` samples
        lie before them: the controls are those of the chunk's first sample. A part that opens
        the chunk (by default the one at its first sample; also the first part after a start
        in the middle of a chunk, whose earlier samples were never rendered) sets the build
        position of the controls to that first sample's. `out` and `callStart` must be set. */
    void beginChunk (int offset, int length, int intoChunk = 0) noexcept { beginChunk (offset, length, intoChunk, intoChunk == 0); }
    void beginChunk (int offset, int length, int intoChunk, bool opens) noexcept;

    /** Points the context at the first `samples` samples of a control chunk that begins that
        many samples before the render call, to be rendered into `left` and `right` (at least
        `samples` long) without an input: the part of the chunk a start in its middle never
        plays, but which moves the chunk's state on as if it had been rendered. */
    void beginLeadIn (int samples, float* left, float* right) noexcept;

    /** Whether the control chunk ends with this part's last sample. */
    bool endsChunk() const noexcept { return intoChunk + length >= controlChunkSize; }

    /** Unwrapped build beat of sample i of the part (i may lie outside it). */
    double beatAt (int i) const noexcept
    {
        return call.originBeat + (double) (call.originSample + offset + i) * call.advance;
    }

    /** Build position of sample i of the part, in [0, totalBeats): past the loop point the next
        build has begun. The same sample has the same position whatever the block size. */
    double positionAt (int i) const noexcept
    {
        const double t = beatAt (i) - cycleStart;
        return t < call.totalBeats ? t : std::fmod (t, call.totalBeats);
    }

    /** Build position of sample j of the control chunk (j = 0 its first sample, which may lie
        before this part), counted in the build cycle the chunk began in. Valid while the part
        opens the chunk. */
    double chunkPositionAt (int j) const noexcept
    {
        const double t = beatAt (j - intoChunk) - chunkCycleStart;
        return t < call.totalBeats ? t : std::fmod (t, call.totalBeats);
    }

private:
    /** The part's place in the call and the chunk, its build cycle and, when it opens the
        chunk, the build position of the controls. */
    void setPart (int offset, int length, int intoChunk, bool opens) noexcept;
};

} // namespace ql
