#pragma once

// The one way tests reach an engine's internal steps and state. Everything a test can show
// through process() and the public members should be shown that way; this is for the steps
// whose contract is finer than the rendered audio shows (the played list, a voice's setup).

#include "engine/Engine.h"

namespace ql
{

struct EngineTestAccess
{
    static const std::vector<Hit>& playedHits (Engine& e, const Settings& s, const std::vector<Hit>& source,
                                               double totalBeats)
    {
        return e.playedHits (s, source, totalBeats);
    }

    static Engine::Voice& startVoice (Engine& e, const SampleData& sample, const Hit& hit, int offset,
                                      float pitchSemis, float hitPitch, float gate, float amp,
                                      double beatsPerSample, const SlotSettings& slot)
    {
        return e.startVoice (sample, hit, offset, pitchSemis, hitPitch, gate, amp, beatsPerSample, slot);
    }

    /** The voice renderer and the global LFO on their own, for the benchmarks of those stages.
        Each renderVoices call is one chunk: like process(), it lets the voices fill one more
        grain window table. */
    static void renderVoices (Engine& e, ChunkContext& ctx)
    {
        e.grainWindowFillAllowed = true;
        e.renderVoices (ctx);
    }
    static void computeGlobalLfo (Engine& e, ChunkContext& ctx) { e.computeGlobalLfo (ctx); }

    /** The voices, for the steps that set one up or steal one, and the checks voice by voice. */
    static std::array<Engine::Voice, Engine::numVoices>& voices (Engine& e) { return e.voices; }
    /** The queued MIDI-only notes (queuedNotes() of them are in use). */
    static const std::array<Engine::NoteEvent, Engine::maxQueuedNotes>& noteQueue (const Engine& e) { return e.noteQueue; }

    static std::vector<Hit>& playedList (Engine& e) { return e.playedList; }
    static const std::vector<Hit>& generatedHits (const Engine& e) { return e.generatedHits; }
    static int hitsVersion (const Engine& e) { return e.hitsVersion; }
    static const std::shared_ptr<const CustomPattern>& customPattern (const Engine& e) { return e.customPattern; }
    static const std::shared_ptr<const NotePattern>& notePattern (const Engine& e) { return e.notePattern; }
    static const std::shared_ptr<const ChopPattern>& chopPattern (const Engine& e) { return e.chopPattern; }
    static std::int64_t& sampleClock (Engine& e) { return e.sampleClock; }
    /** The effect chain, for the switches that check a stage's shortcut against its full work. */
    static EffectChain& effects (Engine& e) { return e.fx; }
    /** Formant grains then compute every window instead of reading the engine's window tables. */
    static void dropGrainWindowTables (Engine& e) { e.grainWindowTables.reset(); }
};

} // namespace ql
