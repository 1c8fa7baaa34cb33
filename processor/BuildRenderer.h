#pragma once

#include "engine/Engine.h"

/**
    What the audio callback asks of one build engine: render a segment, and the few changes it
    makes to an engine's playing state between segments (MIDI notes, transport stop, resync,
    the effect edition's window tail, the meters).

    The processor plays through two of these. `EngineRenderer` is the real one, over a
    `ql::Engine`, and the only code of the processor that reaches into an engine's playing
    state; tests put stand-ins in its place where the exact calls matter.

    Threads: every call comes from the audio thread inside the locked section of the audio
    callback, or from prepareToPlay while no callback runs.
*/
class BuildRenderer
{
public:
    /** The dynamics meters since they were last taken. */
    struct Meters
    {
        float compPeakDb = 0.0f;       // largest compressor gain reduction, dB
        float limiterMinGain = 1.0f;   // smallest limiter gain
    };

    virtual ~BuildRenderer() = default;

    /** Sets the engine up for a sample rate and largest block, and resets its playing state. */
    virtual void prepare (double sampleRate, int blockSize) = 0;

    /** Renders one segment; see ql::Engine::process. */
    virtual void render (const ql::RenderSegment& segment, const ql::Settings& settings, const ql::Lanes& lanes) = 0;

    /** The look-ahead every rendered sample is delayed by. */
    virtual int lookahead() const noexcept = 0;

    /** The build amount 0..1 at the position last rendered. */
    virtual float buildAmount() const noexcept = 0;

    /** Takes the meters and starts them afresh. */
    virtual Meters takeMeters() noexcept = 0;

    /** The next running segment catches the build's hits up to its position. */
    virtual void resync() noexcept = 0;

    /** The playing state starts afresh, as after prepare (no allocation): a start or jump of
        the transport then sounds as a fresh start there. */
    virtual void restart (bool keepTrackInFlight) noexcept = 0;

    /** Transport stop: voices not yet started are dropped, the others fade out within 8 ms,
        and the last triggered hit is forgotten. */
    virtual void stopTransport() noexcept = 0;

    /** Queues a MIDI-only note; false when the queue is full. */
    virtual bool queueNote (int note, float velocity) noexcept = 0;

    /** A note-off: the queued note is marked released, voices it started are released. */
    virtual void releaseNote (int note) noexcept = 0;

    /** All notes off: the queue is emptied and every voice a note started is released; the
        build's own hits play on. */
    virtual void releaseAllNotes() noexcept = 0;

    /** MIDI-only notes waiting in the queue. */
    virtual int queuedNotes() const noexcept = 0;

    /** The engine leaves its build window: from now on it renders the window's tail, its build
        position frozen at beat, its input fading out. */
    virtual void holdTail (double beat) noexcept = 0;

    /** The tail is over or cut: the engine follows the position it is given again. */
    virtual void endTail() noexcept = 0;
};

/** The real renderer: a `ql::Engine` the processor owns. */
class EngineRenderer final : public BuildRenderer
{
public:
    explicit EngineRenderer (ql::Engine& engineToUse) noexcept : engine (engineToUse) {}

    void prepare (double sampleRate, int blockSize) override;
    void render (const ql::RenderSegment& segment, const ql::Settings& settings, const ql::Lanes& lanes) override;

    int lookahead() const noexcept override;
    float buildAmount() const noexcept override;
    Meters takeMeters() noexcept override;

    void resync() noexcept override;
    void restart (bool keepTrackInFlight) noexcept override;
    void stopTransport() noexcept override;
    bool queueNote (int note, float velocity) noexcept override;
    void releaseNote (int note) noexcept override;
    void releaseAllNotes() noexcept override;
    int queuedNotes() const noexcept override;
    void holdTail (double beat) noexcept override;
    void endTail() noexcept override;

    const ql::Engine& getEngine() const noexcept { return engine; }

    /** How far the engine's lines reach once prepare() has run (set before it). */
    ql::LineSpans lineSpans;

private:
    ql::Engine& engine;
};
