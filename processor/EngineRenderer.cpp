// The audio callback's hold on one engine: the only place the processor changes an engine's
// playing state (notes, voices, resync, tail hold, meters).

#include "processor/BuildRenderer.h"

#include <algorithm>

namespace
{
/** Ends a voice's gate now, so its release starts at the next sample it renders. */
void releaseNow (ql::Engine::Voice& v) noexcept
{
    v.gateSamples = std::min (v.gateSamples, v.age);
}
} // namespace

void EngineRenderer::prepare (double sampleRate, int blockSize)
{
    engine.prepare (sampleRate, blockSize);
}

void EngineRenderer::render (juce::AudioBuffer<float>& out, int start, int num, double buildBeat, double bpm,
                             bool running, const ql::Settings& settings, const ql::Lanes& lanes,
                             const juce::AudioBuffer<float>* input, double songBeat)
{
    engine.process (out, start, num, buildBeat, bpm, running, settings, lanes, input, songBeat);
}

int EngineRenderer::lookahead() const noexcept
{
    return engine.lookahead;
}

float EngineRenderer::buildAmount() const noexcept
{
    return engine.liveBuild;
}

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

void EngineRenderer::restart() noexcept
{
    engine.restart();
}

void EngineRenderer::stopTransport() noexcept
{
    const double fastest = 1.0 / (0.008 * engine.getSampleRate()); // release within 8 ms

    for (auto& v : engine.voices)
    {
        if (! v.active)
            continue;

        if (v.startDelay > 0)
        {
            v.active = false; // never started: nothing to fade
            continue;
        }

        releaseNow (v);
        v.releaseStep = std::max (v.releaseStep, fastest);
    }

    engine.lastTriggerBeat = -1.0;
}

bool EngineRenderer::queueNote (int note, float velocity) noexcept
{
    if (engine.noteCount < 0 || engine.noteCount >= ql::Engine::maxQueuedNotes)
        return false;

    engine.noteQueue[(size_t) engine.noteCount++] = { note, velocity, false };
    return true;
}

void EngineRenderer::releaseNote (int note) noexcept
{
    const int queued = std::clamp (engine.noteCount, 0, ql::Engine::maxQueuedNotes);
    for (int i = 0; i < queued; ++i)
        if (engine.noteQueue[(size_t) i].note == note)
            engine.noteQueue[(size_t) i].released = true;

    for (auto& v : engine.voices)
        if (v.active && v.midiNote == note)
        {
            releaseNow (v);
            v.midiNote = -1;
        }
}

void EngineRenderer::releaseAllNotes() noexcept
{
    engine.noteCount = 0;

    for (auto& v : engine.voices)
        if (v.active && v.midiNote >= 0)
        {
            releaseNow (v);
            v.midiNote = -1;
        }
}

int EngineRenderer::queuedNotes() const noexcept
{
    return engine.noteCount;
}

void EngineRenderer::holdTail (double beat) noexcept
{
    engine.holdPos = beat;
    engine.inputFadeCount = 0;
}

void EngineRenderer::endTail() noexcept
{
    engine.holdPos = -1.0;
}
