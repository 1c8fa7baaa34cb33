// The audio callback's hold on one engine: the only place the processor changes an engine's
// playing state (notes, resync, tail hold, meters), each through the engine's own operations.

#include "processor/BuildRenderer.h"


void EngineRenderer::prepare (double sampleRate, int blockSize)
{
    engine.prepare (sampleRate, blockSize, lineSpans);
}

void EngineRenderer::render (const ql::RenderSegment& segment, const ql::Settings& settings, const ql::Lanes& lanes)
{
    engine.process (segment, settings, lanes);
}

int EngineRenderer::lookahead() const noexcept
{
    return engine.lookahead;
}

float EngineRenderer::buildAmount() const noexcept
{
    return engine.liveBuild;
}

// Hands back the meters gathered since the last call and resets them, the compressor's to 0 and
// the limiter's to 1, so each reading covers only what the engine did since the one before.
BuildRenderer::Meters EngineRenderer::takeMeters() noexcept
{
    Meters m { engine.compMeter, engine.limiterMeter };
    engine.compMeter = 0.0f;
    engine.limiterMeter = 1.0f;
    return m;
}

void EngineRenderer::resync() noexcept
{
    engine.resyncPending = true;
}

void EngineRenderer::restart (bool keepTrackInFlight) noexcept
{
    engine.restart (keepTrackInFlight);
}

void EngineRenderer::stopTransport() noexcept
{
    engine.stopTransport();
}

bool EngineRenderer::queueNote (int note, float velocity) noexcept
{
    return engine.queueNote (note, velocity);
}

void EngineRenderer::releaseNote (int note) noexcept
{
    engine.releaseNote (note);
}

void EngineRenderer::releaseAllNotes() noexcept
{
    engine.releaseAllNotes();
}

int EngineRenderer::queuedNotes() const noexcept
{
    return engine.queuedNotes();
}

// endWindow passes the beat where the window ended, held between 0 and just under the build's
// length; the engine's input fade count also starts again from 0.
void EngineRenderer::holdTail (double beat) noexcept
{
    engine.holdPos = beat;
    engine.inputFadeCount = 0;
}

// A hold position of -1 marks no tail; endWindow calls this when a tail is cut short, and mixTail
// calls it when a tail ends.
void EngineRenderer::endTail() noexcept
{
    engine.holdPos = -1.0;
}
