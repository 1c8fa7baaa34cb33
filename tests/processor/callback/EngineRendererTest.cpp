// What the audio callback does to a real engine's playing state: the MIDI-only queue, note
// releases, the transport stop and the tail hold.

#include "processor/BuildRenderer.h"
#include "support/EngineTestAccess.h"
#include "engine/sounds/Builtins.h"

#include <gtest/gtest.h>

namespace
{
constexpr double rate = 48000.0;

/** A prepared engine playing the default build of built-in sound 0, with voices sounding. */
struct PlayingEngine
{
    PlayingEngine()
    {
        engine.prepare (rate, 512);
        engine.setSample (0, ql::makeBuiltin (0));
        engine.setSample (1, ql::makeBuiltin (1)); // two slots: two voices a hit
        settings.slots[1].level = 0.8f;
        juce::AudioBuffer<float> out (2, 512);
        for (int k = 0; k < 4; ++k)
            engine.process ({ &out, 0, 512, k * 512 * beatsPerSample, 120.0, true }, settings, lanes);
    }

    static constexpr double beatsPerSample = 2.0 / rate;
    ql::Engine engine;
    EngineRenderer renderer { engine };
    ql::Settings settings;
    ql::Lanes lanes;
};

TEST (EngineRenderer, QueueTakesThirtyTwoNotesAndReleasesThem)
{
    ql::Engine engine;
    EngineRenderer r (engine);

    for (int i = 0; i < ql::Engine::maxQueuedNotes; ++i)
        EXPECT_TRUE (r.queueNote (40 + i, 0.5f));
    EXPECT_FALSE (r.queueNote (100, 0.5f));
    EXPECT_EQ (r.queuedNotes(), 32);
    EXPECT_EQ (ql::EngineTestAccess::noteQueue (engine)[31].note, 71);

    r.releaseNote (45);
    EXPECT_TRUE (ql::EngineTestAccess::noteQueue (engine)[5].released);
    EXPECT_FALSE (ql::EngineTestAccess::noteQueue (engine)[6].released);

    r.releaseAllNotes();
    EXPECT_EQ (r.queuedNotes(), 0);
}

TEST (EngineRenderer, NoteReleasesTouchOnlyVoicesOfNotes)
{
    PlayingEngine p;
    auto& voices = ql::EngineTestAccess::voices (p.engine);
    ASSERT_GE (p.engine.activeVoiceCount(), 2);

    // Two sounding voices: one a note started, one a hit of the build.
    std::vector<int> sounding;
    for (int i = 0; i < ql::Engine::numVoices; ++i)
        if (voices[(size_t) i].active)
            sounding.push_back (i);
    auto& noteVoice = voices[(size_t) sounding[0]];
    auto& hitVoice = voices[(size_t) sounding[1]];
    noteVoice.midiNote = 64;
    noteVoice.gateSamples = hitVoice.gateSamples = 1.0e12;

    p.renderer.releaseNote (63);
    EXPECT_EQ (noteVoice.midiNote, 64);
    p.renderer.releaseNote (64);
    EXPECT_EQ (noteVoice.midiNote, -1);
    EXPECT_LE (noteVoice.gateSamples, noteVoice.age);

    noteVoice.midiNote = 65;
    noteVoice.gateSamples = 1.0e12;
    p.renderer.releaseAllNotes();
    EXPECT_EQ (noteVoice.midiNote, -1);
    EXPECT_LE (noteVoice.gateSamples, noteVoice.age);
    EXPECT_EQ (hitVoice.gateSamples, 1.0e12); // the build's own hits play on
}

TEST (EngineRenderer, StopFadesEverySoundingVoiceWithinEightMilliseconds)
{
    PlayingEngine p;
    auto& e = p.engine;
    ASSERT_GT (e.activeVoiceCount(), 0);

    // A voice waiting to start is dropped, not faded.
    auto& waiting = ql::EngineTestAccess::voices (e)[ql::Engine::numVoices - 1];
    waiting = ql::EngineTestAccess::voices (e)[0];
    waiting.active = true;
    waiting.startDelay = 200;

    p.renderer.stopTransport();
    EXPECT_FALSE (waiting.active);
    EXPECT_EQ (e.lastTriggerBeat, -1.0);

    for (const auto& v : ql::EngineTestAccess::voices (e))
        if (v.active)
        {
            EXPECT_LE (v.gateSamples, v.age);
            EXPECT_GE (v.releaseStep, 1.0 / (0.008 * rate) - 1.0e-12);
        }

    juce::AudioBuffer<float> out (2, 8);
    for (int i = 0; i < 48; ++i) // 8 ms in blocks of 8, the build stopped
        e.process ({ &out, 0, 8, 0.0, 120.0, false }, p.settings, p.lanes);
    EXPECT_EQ (e.activeVoiceCount(), 0);
}

TEST (EngineRenderer, TailHoldAndMeters)
{
    ql::Engine engine;
    EngineRenderer r (engine);
    engine.inputFadeCount = 999;

    r.holdTail (5.5);
    EXPECT_EQ (engine.holdPos, 5.5);
    EXPECT_EQ (engine.inputFadeCount, 0);
    r.endTail();
    EXPECT_EQ (engine.holdPos, -1.0);

    engine.compMeter = 4.0f;
    engine.limiterMeter = 0.25f;
    const auto m = r.takeMeters();
    EXPECT_EQ (m.compPeakDb, 4.0f);
    EXPECT_EQ (m.limiterMinGain, 0.25f);
    EXPECT_EQ (engine.compMeter, 0.0f);
    EXPECT_EQ (engine.limiterMeter, 1.0f);

    r.resync();
    EXPECT_TRUE (engine.resyncPending);
}
} // namespace
