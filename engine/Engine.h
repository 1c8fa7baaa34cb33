#pragma once

#include "engine/ChunkContext.h"
#include "engine/HitPatterns.h"
#include "engine/LineSpans.h"
#include "engine/Records.h"
#include "engine/Settings.h"
#include "engine/VoicePlan.h"
#include "engine/fx/EffectChain.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace ql
{

/** The song position of a segment without one (no host transport). */
inline constexpr double noSongPosition = -1.0e9;

/** What one Engine::process call renders: where in the output, where in the build and the song,
    and at which tempo. */
struct RenderSegment
{
    juce::AudioBuffer<float>* out = nullptr; // samples [start, start + num) are rendered into it
    int start = 0;
    int num = 0;
    double buildBeat = 0.0;        // build position of sample `start` (wrapped into the build)
    double bpm = 120.0;            // tempo
    bool running = false;          // the build advances
    double songBeat = noSongPosition; // host song position in quarter notes
    const juce::AudioBuffer<float>* input = nullptr; // the incoming track, or none
};

/**
    The real-time renderer of one build.

    Owns every piece of audio-side state: the hit lists, the 96 one-shot voices, the control
    state and the effect chain. After prepare(), process() renders one segment of output in
    control chunks of 32 samples and never allocates, locks or does I/O. The chunks lie on a
    grid of the song's samples and run on from one call to the next while the position does,
    so the output is the same however the caller cuts its segments and wherever it starts.

    Threads: every call comes from one thread at a time: the audio thread, or the message
    thread for an offline render with an engine of its own. The setters that replace a shared
    object run under the processor's spin lock, which the audio thread only tries, so they
    never overlap a process() call. The public members below are the ones the processor
    touches between process() calls on the audio thread; everything else is private.
*/
class Engine
{
public:
    static constexpr int numVoices = 96;
    static constexpr int maxQueuedNotes = 32;
    static constexpr int maxFormantGrains = 12;
    /** Formant window tables kept, and the ages each holds at most (longer grains compute their
        window). */
    static constexpr int grainWindowTableCount = 8;
    static constexpr int grainWindowTableSize = 2048;
    // Rate hits stop at maxRateHits; no recipe comes near it over the longest build (32 bars).
    static constexpr int generatedReserve = maxRateHits;
    static constexpr int playedReserve = 16384;

    /** A MIDI note queued for MIDI-only playback. */
    struct NoteEvent
    {
        int note = 60;          // MIDI note number 0..127
        float velocity = 1.0f;  // 0.05..1
        bool released = false;  // its note-off came before it was played
    };

    /** One of the 96 voices; an inactive voice's other fields are stale. */
    struct Voice
    {
        bool active = false;
        const SampleData* sample = nullptr;
        double pos = 0.0;              // read position in source samples
        double baseRate = 1.0;         // source rate / engine rate
        double startRate = 1.0;        // read step at start
        double dir = 1.0;              // +1 forward, -1 reverse
        double slotPitchFactor = 1.0;
        double hitPitchFactor = 1.0;
        double windowStart = 0.0;
        double windowEnd = 0.0;        // exclusive
        bool fadeIn = false;
        bool fadeOut = false;
        bool loop = false;
        int startDelay = 0;            // output samples to wait before sounding
        float amp = 0.0f;
        float releaseLevel = 1.0f;
        double age = 0.0;              // output samples sounded so far
        double gateSamples = 1.0e12;   // age at which the release begins
        int mode = 0;                  // 0 Repitch, 1 Warp, 2 Formant
        double attackSamples = 0.0;
        double releaseStep = 0.0;
        double grainPhaseA = 0.0;
        double grainPhaseB = 0.5;
        double grainAnchorA = 0.0;
        double grainAnchorB = 0.0;
        std::array<double, maxFormantGrains> pulseAnchor {};
        std::array<double, maxFormantGrains> pulseAge {};
        std::uint16_t pulseOn = 0;     // bit g set: Formant grain g is playing
        double pulseCountdown = 0.0;
        double tailSamples = 0.0;
        float decayLevel = 1.0f;
        float decayFactor = 1.0f;
        int midiNote = -1;             // note holding the voice, -1 when none
        bool planned = false;          // plan holds this voice's constants (worked out as it first renders)
        VoicePlan plan;
    };

    /** Message thread: an idle renderer for 44100 Hz with no samples and no patterns, its hit
        lists reserved. */
    Engine();

    /** As Engine(), but the hit lists and tables are reserved by the first prepare(), so an engine
        that is never prepared holds none of them. */
    enum ReserveOnPrepare { reserveOnPrepare };
    explicit Engine (ReserveOnPrepare);
    /** Message thread, no render running: releases the lines and the shared objects. */
    ~Engine();

    /** Message thread, no render running (allocates): sizes and clears everything for a sample
        rate and resets the whole playing state (voices, position, tail hold, queued notes,
        resync, effect state); keeps the hit lists, patterns and samples. The echo line, the
        capture ring and the input lines reach as far as `spans` say (by default as far as any
        settings at any tempo need). */
    void prepare (double sampleRate, int blockSize, const LineSpans& spans = {});

    /** Whether prepare() has run: before it the engine renders nothing and holds no lines. */
    bool isPrepared() const noexcept { return prepared; }

    /** How far the lines of the last prepare() or adoptLines() reach. */
    const LineSpans& lineSpans() const noexcept { return spans; }

    /** Longer lines for this engine, planned under the processor's spin lock (planLines()),
        allocated away from it and from the audio thread (allocate()), handed over by adoptLines(). */
    struct GrownLines
    {
        LineSpans spans;                // what the engine reaches once it has taken them
        double sampleRate = 0.0;        // the rate they are for (another rate's are not taken)
        int echoLength = 0;             // 0: the held echo line reaches far enough
        int ringLength = 0;             // 0: the held ring reaches far enough
        std::vector<float> echo[2];
        std::vector<float> capture[2];

        bool empty() const noexcept { return echoLength == 0 && ringLength == 0; }
        /** Allocates the zeroed lines of the plan. */
        void allocate();
    };

    /** Under the processor's spin lock, or while nothing renders: the lines reaching `wanted` at
        the prepared rate where the held ones reach less (empty when they already reach it, or
        before prepare()). Allocates nothing. The input lines are set only by prepare(). */
    GrownLines planLines (const LineSpans& wanted) const noexcept;

    /** While nothing renders: planLines() and allocate() in one. */
    GrownLines makeLines (const LineSpans& wanted) const;

    /** Under the processor's spin lock, or before rendering: takes allocated lines of a plan,
        keeping what the held ones recorded (repeats, the ring's past, every read position);
        the old storage goes back in `lines`, for the caller to free after leaving its lock. */
    void adoptLines (GrownLines& lines) noexcept;

    /** Render thread, between process() calls: puts the playing state back where prepare()
        leaves it, without allocating: voices (but those a held MIDI note keeps), positions,
        LFO phases, every effect line, filter, ramp and follower. A start or jump of the host's
        transport then sounds as a fresh start there. Patterns, samples and queued notes stay.
        keepTrackInFlight: the incoming track's audio already in the input lines and the output
        look-ahead plays on (a host that hands it before reporting the start, in its pre-roll). */
    void restart (bool keepTrackInFlight = false) noexcept;

    /** Render thread (process() calls it): sets the band crossovers (clamped; a change under
        0.5 Hz is ignored). */
    void setBands (float lowHz, float highHz);

    /** Under the processor's spin lock, or before rendering: replaces a slot's sample (slot 0..4;
        others are ignored). Voices playing the old sample stop at once. */
    void setSample (int index, std::shared_ptr<const SampleData> sample);

    /** Any thread that owns the engine: the sample a slot holds (empty for none or a slot
        outside 0..4). */
    const std::shared_ptr<const SampleData>& slot (int index) const noexcept;

    /** Under the processor's spin lock, or before rendering: replaces the custom pattern (empty
        for none) and hands the old one back, for the caller to release after leaving its lock.
        A different pointer invalidates the cached played list. */
    std::shared_ptr<const CustomPattern> setCustomPattern (std::shared_ptr<const CustomPattern> pattern) noexcept;

    /** As setCustomPattern, for the MIDI sequencer's note pattern. */
    std::shared_ptr<const NotePattern> setNotePattern (std::shared_ptr<const NotePattern> pattern) noexcept;

    /** As setCustomPattern, for the chop pattern (which the played list does not depend on). */
    std::shared_ptr<const ChopPattern> setChopPattern (std::shared_ptr<const ChopPattern> pattern) noexcept;

    /** Render thread: renders one segment (see RenderSegment). The build position follows on
        from the previous call within half a sample: the engine then goes on counting its own
        samples instead, and finishes the control chunk the previous call began, so neither a
        sample's position nor its controls depend on how the calls are cut. The control chunks
        lie on a grid of the song's samples, which a start or a jump joins where it lands, and
        until something sounds after a start, silent chunks leave the glides and free phases
        as the start left them: from a start on, the output depends on where in the song it
        plays, not on where the transport started. A
        negative length, a range outside the buffer or no buffer does nothing; a tempo, build
        beat or song beat that is not a number reads as 120 BPM, beat 0 and no song position. */
    void process (const RenderSegment& segment, const Settings& settings, const Lanes& lanes) noexcept;

    /** Render thread: the sample rate of the last prepare() (44100 before it). */
    double getSampleRate() const noexcept { return sampleRate; }

    /** Render thread: number of voices currently active. */
    int activeVoiceCount() const noexcept;

    //==============================================================================
    // MIDI-only notes and the transport, on the render thread between process() calls.

    /** Queues a note for MIDI-only play (velocity 0.05..1); false when the queue is full. */
    bool queueNote (int note, float velocity) noexcept;

    /** A note-off: the queued note is marked released, voices it started are released. */
    void releaseNote (int note) noexcept;

    /** All notes off: the queue is emptied and every voice a note started is released; the
        build's own hits play on. */
    void releaseAllNotes() noexcept;

    /** MIDI-only notes waiting in the queue. */
    int queuedNotes() const noexcept { return noteCount; }

    /** Transport stop: voices not yet started are dropped, the others fade out within 8 ms,
        and the last triggered hit is forgotten. */
    void stopTransport() noexcept;

    //==============================================================================
    // What the processor touches between process() calls, on the render thread.

    /** -1: the build position follows the caller; >= 0: frozen at this beat while a tail rings out. */
    double holdPos = -1.0;
    /** Set on transport start and song-position jumps: the next running chunk catches hits up. */
    bool resyncPending = false;
    /** Beat of the last hit that started voices (-1: none); reset on transport stop. */
    double lastTriggerBeat = -1.0;
    /** Build amount of the last chunk rendered, for the editor. */
    float liveBuild = 0.0f;

private:
    /** Every stage after the voices. Declared before the forwarded members below. */
    EffectChain fx;

public:
    /** Look-ahead of the limiter in samples: the latency the plug-in reports. */
    const int& lookahead = fx.lookahead;
    /** Largest compressor reduction in dB since the processor last set it to 0. */
    float& compMeter = fx.compMeter;
    /** Lowest limiter gain since the processor last set it to 1. */
    float& limiterMeter = fx.limiterMeter;
    /** Samples of the tail engine's input fade-out; the processor sets it to 0 when the engine becomes the tail engine. */
    std::int64_t& inputFadeCount = fx.inputFadeCount;

    Engine (const Engine&) = delete;
    Engine& operator= (const Engine&) = delete;

private:
    friend struct EngineTestAccess; // tests reach the internal steps through this one type

    /** What the cached played list was built from. */
    struct PlayedKey
    {
        const std::vector<Hit>* source = nullptr;
        std::size_t sourceCount = 0;
        int hitsVersion = -1;
        const NotePattern* notes = nullptr;
        bool useNotes = false;
        int swingGrid = -1;
        float swing = -1.0f;
        double totalBeats = -1.0;
    };

    /** The list the triggers play: the source list itself, or the cached list with notes and swing applied. */
    const std::vector<Hit>& playedHits (const Settings& settings, const std::vector<Hit>& source, double totalBeats);

    /** Starts the voices of the hits that land on the chunk's samples. */
    void triggerChunk (ChunkContext& ctx, std::int64_t chunkClock);

    /** Starts the voices of one hit, offset samples into the chunk, unless it has just started. */
    void triggerHit (const std::vector<Hit>& hits, std::size_t index, int offset, ChunkContext& ctx,
                     std::int64_t chunkClock);

    /** Takes a voice (a free one, else the one that has sounded longest) and sets it up for a hit. */
    Voice& startVoice (const SampleData& sample, const Hit& hit, int offset, float pitchSemis, float hitPitch,
                       float gate, float amp, double beatsPerSample, const SlotSettings& slot);

    void reserveLists();
    /** The positions, trigger memory, control and LFO state that prepare() and restart() reset. */
    void resetPlayingState() noexcept;

    /** Takes the caller's build beat; true when it follows on from the last call. */
    bool followCallerPosition (double buildBeat, double beatsPerSample) noexcept;
    /** After a start or a jump in the song: puts the control chunks and the origin of the
        positions on the song's sample grid. */
    void placeOnSongGrid (double buildBeat, double songBeat, double beatsPerSample) noexcept;
    /** A start in the middle of a control chunk with nothing sounding yet: renders the chunk's
        samples before the start as silence into a scratch pair and drops them. */
    void renderLeadIn (ChunkContext& ctx) noexcept;
    /** A chunk left before its end: the voices its hits started that have not sounded yet
        belong to samples it will not render, and go. */
    void dropWaitingHitVoices() noexcept;
    /** Whether the part of a chunk plays nothing: no voice sounds and the incoming track is silent. */
    bool partIsSilent (const ChunkContext& ctx) const noexcept;
    /** After a silent chunk while nothing has sounded since the start: puts back the glides and
        free-running phases the chunk moved on (free LFO and MOD phases, the effect chain's). */
    void holdAtStart() noexcept;
    void refreshGeneratedHits (const Settings& settings, const Lanes& lanes, double bpm);
    std::uint64_t rateFingerprint (const Settings& settings, const Lanes& lanes, double bpm) const noexcept;
    void rebuildPlayedList (const Settings& settings, const std::vector<Hit>& source, double totalBeats,
                            bool useNotes, float swing);
    void sortPlayedList() noexcept;

    void computeControls (ChunkContext& ctx);
    void computeGlobalLfo (ChunkContext& ctx);
    void computeModSlots (ChunkContext& ctx, const Settings& s);

    void triggerStep (ChunkContext& ctx);
    void catchUp (ChunkContext& ctx, std::int64_t chunkClock, int activeSlots, float gain);
    int countActiveSlots (const Settings& settings) const noexcept;

    void computeChopRate (ChunkContext& ctx) const noexcept;
    void computeHitLength (ChunkContext& ctx) const noexcept;
    void renderVoices (ChunkContext& ctx);
    void renderVoice (Voice& v, ChunkContext& ctx, double pitchFactor);
    void applyHitEnvelope (ChunkContext& ctx);

    double sampleRate = 44100.0;

    /** MIDI notes waiting to be played in MIDI-only mode; noteCount entries are in use. */
    std::array<NoteEvent, maxQueuedNotes> noteQueue {};
    int noteCount = 0;
    /** The voices, released or dropped on note-off, all-notes-off and transport stop. */
    std::array<Voice, numVoices> voices {};

    std::array<std::shared_ptr<const SampleData>, numSlots> slots;
    std::shared_ptr<const CustomPattern> customPattern;
    std::shared_ptr<const ChopPattern> chopPattern;
    std::shared_ptr<const NotePattern> notePattern;

    std::vector<Hit> generatedHits;
    int lastPattern = numPatterns;
    int lastBars = -1;
    std::uint64_t lastRateKey = 0;   // hash of every input of the rate hits
    bool rateKeyValid = false;
    int hitsVersion = 0;             // advances whenever the hit source or the note pattern changes

    std::vector<Hit> playedList;
    PlayedKey playedKey;

    std::int64_t lastTriggerSample = -(std::int64_t (1) << 40);
    int lastTriggerCount = 0;      // how many hits sharing lastTriggerBeat have started

    // The origin positions are counted from (see CallValues): kept while the caller's build
    // beat follows on from the previous call, so a sample's position never depends on the
    // host's block size.
    double originBeat = 0.0;
    double originBeatsPerSample = 0.0;
    std::int64_t samplesSinceOrigin = 0;
    bool originValid = false;

    // Where the song position of the next sample is expected (the build position when there
    // is no song position), valid after a rendered segment: a segment that follows on from it
    // plays on in the same song.
    double songExpected = 0.0;
    bool songValid = false;

    // The control chunk in progress: samples of it that lie behind (0: the next sample starts
    // one), whether its controls are still to be worked out (a start in the middle of a chunk),
    // its controls, and the running flag and tail hold it was begun with.
    int chunkFill = 0;
    bool chunkToOpen = false;
    bool chunkHitsStarted = false;   // the voices of the chunk's hits have been started

    // Nothing has sounded since the last start (no voice, no incoming track): silent chunks
    // then leave the playing state as the start left it (holdAtStart).
    bool awaitingSound = true;
    std::array<float, controlChunkSize> leadInL {}, leadInR {};
    ChunkControls chunkControls;
    bool chunkRunning = false;
    double chunkHoldPos = -1.0;

    double lastChunkPos = -1.0;
    double lfoPhase = 0.0;
    std::int64_t lfoCycles = 0;
    std::array<double, numModSlots> modPhase {};

    std::int64_t sampleClock = 0;

    float hitEnvLevel = 0.0f;
    double hitEnvHitBeat = -1.0;
    std::int64_t hitEnvAttackCount = 0;

    std::vector<std::uint32_t> sortOrder; // the played list's order while it is sorted
    // Formant grains' window by whole age. Every grain of a sample follows the same window, so
    // each is computed once into a table shared by the voices of that sample, keyed by its step
    // per age (which the sample's period and rate fix). A slot holds one sample, so a few tables
    // serve all; taking over the oldest one is allowed once per chunk, which bounds the cost
    // should more samples than tables play (voices without a table compute their windows).
    std::unique_ptr<float[]> grainWindowTables; // grainWindowTableCount × grainWindowTableSize
    std::array<float, grainWindowTableCount> grainWindowKeys {}; // 0: empty
    std::array<int, grainWindowTableCount> grainWindowAges {};
    int nextGrainWindowTable = 0;
    bool grainWindowFillAllowed = true;

    /** Render thread: the index of the table for step per (filled for grains that end at age
        endAge), or -1 when none is free in this chunk. */
    int grainWindowTable (float per, double endAge) noexcept;
    /** Render thread: points a Formant voice's plan at its window table (or at none), searching
        only when the table it last found has been taken over or dropped. */
    void findGrainWindow (VoicePlan& c) noexcept;
    /** Render thread: works out the voice's plan; false for a voice that can never be read
        safely (no usable sample, rate or window). */
    bool planVoice (Voice& v) const noexcept;
    bool prepared = false;           // the effect lines exist only after prepare()
    LineSpans spans;                 // how far the effect lines reach
    const std::vector<Hit>* currentPlayed = nullptr;
};

} // namespace ql
