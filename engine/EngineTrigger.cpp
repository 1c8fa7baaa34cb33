#include "engine/Engine.h"
#include "engine/HitPatterns.h"

#include <limits>

#include <algorithm>
#include <cmath>

namespace ql
{

namespace
{
    /** Density gain: more slots sounding together each play a little quieter. */
    float densityGain (int activeSlots) noexcept
    {
        return activeSlots > 0 ? 1.25f / std::pow ((float) activeSlots, 0.65f) : 0.0f;
    }

    /** A hit's own pitch, else the step sequencer's value for its sixteenth, else 0. */
    float hitPitchOf (const Hit& h, const Settings& s) noexcept
    {
        if (h.hasPitch)
            return h.pitch;

        if (s.seqOn && s.seqMode == 0)
        {
            const auto step = (std::int64_t) std::floor (4.0 * h.time + 1e-6);
            const int m = std::clamp (s.seqLen, 1, 16);
            return (float) s.seq[(size_t) (((step % m) + m) % m)];
        }

        return 0.0f;
    }

    bool slotSounds (const std::shared_ptr<const SampleData>& sample, const SlotSettings& slot) noexcept
    {
        return sample != nullptr && slot.level > 0.001f;
    }
} // namespace

int Engine::countActiveSlots (const Settings& s) const noexcept
{
    int n = 0;

    for (int i = 0; i < numSlots; ++i)
        if (slotSounds (slots[(size_t) i], s.slots[(size_t) i]))
            ++n;

    return n;
}

//==============================================================================
Engine::Voice& Engine::startVoice (const SampleData& sample, const Hit& hit, int offset, float pitchSemis,
                                   float hitPitch, float gate, float amp, double beatsPerSample,
                                   const SlotSettings& slot)
{
    // A free voice, else the one that has sounded longest (lowest index on ties), cut at once.
    Voice* v = nullptr;

    for (auto& candidate : voices)
    {
        if (! candidate.active)
        {
            v = &candidate;
            break;
        }
    }

    if (v == nullptr)
    {
        v = &voices[0];
        for (auto& candidate : voices)
            if (candidate.age > v->age)
                v = &candidate;
    }

    auto& voice = *v;
    voice = Voice {};

    const double sr = sampleRate;
    const auto frames = (double) sample.audio.getNumSamples();

    voice.active = true;
    voice.sample = &sample;

    const double s = std::floor (std::clamp ((double) slot.start, 0.0, 0.95) * frames);
    const double len = slot.length < 0.02f ? 0.02 : std::min ((double) slot.length, 1.0);
    const double e = s + std::max (64.0, len * (frames - s));
    voice.windowStart = s;
    voice.windowEnd = std::min (frames, e);

    voice.dir = slot.reverse ? -1.0 : 1.0;
    voice.pos = slot.reverse ? voice.windowEnd - 1.001 : voice.windowStart;
    voice.fadeIn = slot.reverse || s > 0.0;
    voice.fadeOut = slot.reverse || e < frames;
    voice.loop = slot.loop;

    voice.baseRate = sample.sampleRate / sr;
    voice.slotPitchFactor = std::pow (2.0, slot.pitch / 12.0);
    voice.hitPitchFactor = std::pow (2.0, hitPitch / 12.0);
    voice.startRate = std::pow (2.0, pitchSemis / 12.0) * voice.slotPitchFactor * voice.baseRate * voice.hitPitchFactor;

    voice.startDelay = std::max (0, offset);
    voice.amp = amp * hit.velocity;
    voice.releaseLevel = 1.0f;
    voice.age = 0.0;
    voice.mode = std::clamp (slot.mode, 0, 2);

    voice.attackSamples = std::max (0.0, slot.attack * sr);
    voice.releaseStep = 1.0 / std::max (slot.release * sr, 0.004 * sr);
    voice.tailSamples = slot.release > 0.0075f ? slot.release * sr : 0.0;

    voice.decayLevel = 1.0f;
    voice.decayFactor = (slot.decay > 0.001f && slot.decay < 9.99f) ? (float) std::exp (-6.9 / (sr * slot.decay)) : 1.0f;

    voice.midiNote = -1;
    voice.grainPhaseA = 0.0;
    voice.grainPhaseB = 0.5;
    voice.grainAnchorA = voice.grainAnchorB = voice.pos;
    voice.pulseOn = 0;
    voice.pulseCountdown = 0.0;

    double g = 1.0e12;
    if (gate > 0.001f)
        g = (6.0 - 5.55 * gate) * hit.length / beatsPerSample;

    if (hit.duration > 1e-6)
        g = std::min (g, hit.duration / beatsPerSample);
    else if (slot.loop && hit.length > 1e-6)
        g = std::min (g, hit.length / beatsPerSample);

    voice.gateSamples = g;
    return voice;
}

namespace
{
/** The place of hit i among the hits just before it that share its time (0 for the first). */
int rankAmongEqualTimes (const std::vector<Hit>& hits, size_t i) noexcept
{
    int rank = 0;
    for (auto j = i; j > 0 && std::abs (hits[j - 1].time - hits[i].time) < 1e-6; --j)
        ++rank;
    return rank;
}
} // namespace

//==============================================================================
void Engine::triggerHit (const std::vector<Hit>& hits, std::size_t index, int offset, ChunkContext& ctx,
                         std::int64_t chunkClock)
{
    const auto& s = *ctx.settings;
    const auto& cv = ctx.call;
    const auto& h = hits[index];

    // Hits inside the drop gap never sound.
    if (h.time >= cv.totalBeats - s.dropGap - 1e-9)
        return;

    const int n = countActiveSlots (s);
    if (s.noVoices || n == 0)
        return;

    // The same hit never starts twice within half a beat, whichever window meets it. Hits that
    // share a time (a chord of the note sequencer) are told apart by their place among them,
    // so every note of a chord sounds once.
    const std::int64_t clock = chunkClock + offset;
    const int rank = rankAmongEqualTimes (hits, index);
    if (std::abs (h.time - lastTriggerBeat) < 1e-6
        && std::abs ((double) (clock - lastTriggerSample)) < 0.5 / cv.beatsPerSample
        && rank < lastTriggerCount)
        return;

    lastTriggerBeat = h.time;
    lastTriggerSample = clock;
    lastTriggerCount = rank + 1;

    const float hitPitch = hitPitchOf (h, s);
    const float gain = densityGain (n);

    for (int slot = 0; slot < numSlots; ++slot)
    {
        const auto& settings = s.slots[(size_t) slot];
        if (slotSounds (slots[(size_t) slot], settings))
            startVoice (*slots[(size_t) slot], h, offset, ctx.ctl.pitchSemis, hitPitch, ctx.ctl.gateAmount,
                        settings.level * gain, cv.beatsPerSample, settings);
    }
}

void Engine::triggerChunk (ChunkContext& ctx, std::int64_t chunkClock)
{
    const auto& cv = ctx.call;
    const auto& hits = *ctx.playedHits;
    const double adv = cv.advance;
    const double total = cv.totalBeats;

    if (! (adv > 0.0) || hits.empty())
        return;

    // A hit lands on the sample floor((its unwrapped beat - origin) / advance), give or take a
    // millionth of a sample for hits that fall exactly on one. That is a whole number fixed by
    // the hit and the origin alone, so however the calls and chunks are cut, every hit starts on
    // the same sample, and exactly one chunk meets it. The hits of the chunk's samples from this
    // part's first to the chunk's last start here, also those a later call renders; the chunk may
    // reach into the next build cycle, so it looks at the hits of both.
    const int span = controlChunkSize - ctx.intoChunk;
    const std::int64_t first = cv.originSample + ctx.offset;
    const std::int64_t end = first + span;
    const double from = ctx.beatAt (0), to = ctx.beatAt (span);

    for (const double cycle : { ctx.cycleStart, ctx.cycleStart + total })
    {
        const double lo = from - cycle - 2.0 * adv;
        const double hi = to - cycle + 2.0 * adv;
        if (hi < 0.0 || lo >= total)
            continue;

        for (auto i = firstHitAtOrAfter (hits, lo); i < hits.size() && hits[i].time < hi; ++i)
        {
            const double x = (cycle + hits[i].time - cv.originBeat) / adv;
            const auto sample = (std::int64_t) std::floor (x + 1e-6);
            if (sample >= first && sample < end)
                triggerHit (hits, i, (int) (sample - first), ctx, chunkClock);
        }
    }
}

//==============================================================================
void Engine::catchUp (ChunkContext& ctx, std::int64_t chunkClock, int activeSlots, float gain)
{
    const auto& s = *ctx.settings;
    const auto& cv = ctx.call;
    const auto& k = ctx.ctl;
    const auto& hits = *ctx.playedHits;
    const double bps = cv.beatsPerSample;
    const double buildPos = k.buildPos;
    const double maxLate = std::min (0.04 * sampleRate * bps, 0.1);

    if (activeSlots <= 0)
        return;

    for (size_t i = 0; i < hits.size(); ++i)
    {
        const auto& h = hits[i];

        if (h.time > buildPos || h.time >= cv.gapStart)
            break;

        if (h.duration <= 1e-6)
        {
            // Slightly late hits start at the chunk's first sample.
            const double late = buildPos - h.time;
            if (late > 1e-9 && late < maxLate)
                triggerHit (hits, i, 0, ctx, chunkClock);
            continue;
        }

        if (! (h.time <= buildPos - 0.01 && h.time + h.duration > buildPos))
            continue;

        // A held note still sounding restarts mid-note.
        const float hitPitch = hitPitchOf (h, s);
        const double elapsed = (buildPos - h.time) / bps;

        for (int slot = 0; slot < numSlots; ++slot)
        {
            const auto& settings = s.slots[(size_t) slot];
            if (! slotSounds (slots[(size_t) slot], settings))
                continue;

            const auto& sample = *slots[(size_t) slot];
            auto& v = startVoice (sample, h, 0, k.pitchSemis, hitPitch, k.gateAmount, settings.level * gain, bps,
                                  settings);

            double a = elapsed * (v.mode == 0 ? v.startRate : v.baseRate);
            const double w = (v.windowEnd - 1.0) - v.windowStart;
            const double x = std::min (0.25 * w, 0.03 * sample.sampleRate);

            if (a >= w)
            {
                if (v.loop && x >= 32.0)
                {
                    a = x + std::fmod (a - x, w - x);
                }
                else
                {
                    v.active = false;
                    continue;
                }
            }

            v.pos = v.dir > 0.0 ? v.windowStart + a : v.windowEnd - 1.0 - a;
            v.grainAnchorA = v.grainAnchorB = v.pos;
            v.gateSamples -= elapsed;
            v.fadeIn = true;
        }

        lastTriggerBeat = h.time;
        lastTriggerSample = chunkClock;
        lastTriggerCount = std::numeric_limits<int>::max();
    }
}

void Engine::triggerStep (ChunkContext& ctx)
{
    const auto& s = *ctx.settings;
    const auto& cv = ctx.call;
    const auto& k = ctx.ctl;
    const std::int64_t chunkClock = sampleClock + ctx.offset;
    const int n = s.noVoices ? 0 : countActiveSlots (s);
    const float gain = densityGain (n);

    // 1. MIDI-only notes, every chunk, running or not.
    if (s.midiOnly)
    {
        resyncPending = false;

        if (noteCount > 0 && n > 0)
        {
            const int count = std::min (noteCount, maxQueuedNotes);

            for (int e = 0; e < count; ++e)
            {
                const auto& ev = noteQueue[(size_t) e];
                Hit h;
                h.time = 0.0;
                h.length = 0.0;
                h.velocity = ev.velocity;

                for (int slot = 0; slot < numSlots; ++slot)
                {
                    const auto& settings = s.slots[(size_t) slot];
                    if (! slotSounds (slots[(size_t) slot], settings))
                        continue;

                    auto& v = startVoice (*slots[(size_t) slot], h, 0, k.pitchSemis, (float) (ev.note - 60), 0.0f,
                                          settings.level * gain, cv.beatsPerSample, settings);

                    if (ev.released)
                    {
                        // Its note-off came first: sound 4 ms, then release.
                        v.midiNote = -1;
                        v.gateSamples = 0.004 * sampleRate;
                    }
                    else
                    {
                        v.midiNote = ev.note;
                    }
                }
            }
        }
    }

    noteCount = 0;

    // 2. The rest only while the build runs.
    if (! cv.running)
        return;

    // 3. Catch-up after a jump of the song position.
    if (resyncPending)
    {
        resyncPending = false;
        catchUp (ctx, chunkClock, n, gain);
    }

    if (s.midiOnly)
        return;

    // 4, 5. The hits on the chunk's own samples, also past the loop point, all at the chunk's
    // first part: the voice each takes then never depends on where the calls cut the chunk.
    if (! chunkHitsStarted)
    {
        chunkHitsStarted = true;
        triggerChunk (ctx, chunkClock);
    }
}

} // namespace ql
