// The playing state the audio callback changes between segments: MIDI-only notes and the
// transport stop.

#include "engine/Engine.h"

#include <algorithm>

namespace ql
{
namespace
{
/** Ends a voice's gate now, so its release starts at the next sample it renders. */
void releaseNow (Engine::Voice& v) noexcept
{
    v.gateSamples = std::min (v.gateSamples, v.age);
}
} // namespace

bool Engine::queueNote (int note, float velocity) noexcept
{
    if (noteCount < 0 || noteCount >= maxQueuedNotes)
        return false;

    noteQueue[(size_t) noteCount++] = { note, velocity, false };
    return true;
}

void Engine::releaseNote (int note) noexcept
{
    const int queued = std::clamp (noteCount, 0, maxQueuedNotes);
    for (int i = 0; i < queued; ++i)
        if (noteQueue[(size_t) i].note == note)
            noteQueue[(size_t) i].released = true;

    for (auto& v : voices)
        if (v.active && v.midiNote == note)
        {
            releaseNow (v);
            v.midiNote = -1;
        }
}

void Engine::releaseAllNotes() noexcept
{
    noteCount = 0;

    for (auto& v : voices)
        if (v.active && v.midiNote >= 0)
        {
            releaseNow (v);
            v.midiNote = -1;
        }
}

void Engine::stopTransport() noexcept
{
    const double fastest = 1.0 / (0.008 * sampleRate); // release within 8 ms

    for (auto& v : voices)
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

    lastTriggerBeat = -1.0;
}

} // namespace ql
