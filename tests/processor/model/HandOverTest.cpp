// Patterns and samples reach both engines only through the processor's setters: the engines
// rebuild their hits when a custom or note pattern changes, the editor's counters move, the
// replaced records are let go, and a block rendered after an edit plays the edited pattern.

#include "support/EngineTestAccess.h"
#include "support/JuceEnvironment.h"
#include "support/TestAudio.h"

#include "ModelTestKit.h"

#include "engine/sounds/Builtins.h"
#include "tools/render/SimulatedPlayHead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
using namespace modelkit;

constexpr double rate = 48000.0, bpm = 126.0;
constexpr int block = 512;

/** A processor playing its build from the song's start, one block per call. */
struct Playing
{
    explicit Playing (QuillonAudioProcessor& processor) : p (processor)
    {
        p.setPlayHead (&head);
        p.setRateAndBufferSizeDetails (rate, block);
        p.prepareToPlay (rate, block);
    }

    ~Playing() { p.setPlayHead (nullptr); }

    /** Renders the next block and returns it. */
    const juce::AudioBuffer<float>& next()
    {
        buffer.clear();
        head.setTimelineSample (position);
        p.processBlock (buffer, midi);
        position += block;
        return buffer;
    }

    QuillonAudioProcessor& p;
    render::SimulatedPlayHead head { rate, bpm, 0.0, true };
    juce::AudioBuffer<float> buffer { 2, block };
    juce::MidiBuffer midi;
    juce::int64 position = 0;
};

/** Hits every 1/64 beat: at least one starts in every block. */
std::vector<ql::Hit> denseHits (int bars)
{
    std::vector<double> times;
    for (int i = 0; i < bars * 4 * 64; ++i)
        times.push_back (i / 64.0);
    return hitsAt (times);
}

TEST (HandOver, CustomAndNotePatternsMakeBothEnginesRebuildTheirHits)
{
    QuillonAudioProcessor p (Edition::instrument);
    const auto version = [&p] (int e) { return ql::EngineTestAccess::hitsVersion (p.getEngine (e)); };
    const int before[] { version (0), version (1) };

    auto custom = std::make_shared<const ql::CustomPattern> (ql::CustomPattern { 3, 4, { ql::Hit {} } });
    std::weak_ptr<const ql::CustomPattern> watch = custom;

    p.setCustomPattern (custom);
    for (int e = 0; e < 2; ++e)
    {
        EXPECT_EQ (ql::EngineTestAccess::customPattern (p.getEngine (e)), custom);
        EXPECT_EQ (version (e), before[e] + 1);
    }
    EXPECT_EQ (p.customPattern, custom);
    EXPECT_EQ (p.hitsCounter.load(), 1);

    // The same record again: nothing to rebuild, but the editor still hears of it.
    p.setCustomPattern (custom);
    EXPECT_EQ (version (0), before[0] + 1);
    EXPECT_EQ (p.hitsCounter.load(), 2);

    custom.reset();
    p.setCustomPattern (nullptr);
    EXPECT_TRUE (watch.expired()); // no one holds the replaced record
    EXPECT_EQ (version (1), before[1] + 2);

    auto notes = std::make_shared<const ql::NotePattern> (ql::NotePattern { 2, { { 0.0, 1.0, 3 } } });
    p.setNotePattern (notes);
    EXPECT_EQ (ql::EngineTestAccess::notePattern (p.getEngine (0)), notes);
    EXPECT_EQ (ql::EngineTestAccess::notePattern (p.getEngine (1)), notes);
    EXPECT_EQ (version (0), before[0] + 3);
    EXPECT_EQ (p.hitsCounter.load(), 3); // note patterns move no editor counter
}

TEST (HandOver, ChopPatternsLeaveTheHitsAlone)
{
    QuillonAudioProcessor p (Edition::effect);
    const auto version = ql::EngineTestAccess::hitsVersion (p.getEngine (0));
    const int counter = p.chopsCounter.load();

    auto chops = std::make_shared<const ql::ChopPattern>();
    p.setChopPattern (chops);
    EXPECT_EQ (ql::EngineTestAccess::chopPattern (p.getEngine (0)), chops);
    EXPECT_EQ (ql::EngineTestAccess::chopPattern (p.getEngine (1)), chops);
    EXPECT_EQ (p.chopPattern, chops);
    EXPECT_EQ (ql::EngineTestAccess::hitsVersion (p.getEngine (0)), version);
    EXPECT_EQ (p.chopsCounter.load(), counter + 1);

    p.setChopPattern (nullptr);
    EXPECT_EQ (ql::EngineTestAccess::chopPattern (p.getEngine (1)), nullptr);
    EXPECT_EQ (p.chopsCounter.load(), counter + 2);
}

TEST (HandOver, SlotsTakeBuiltinSoundsInRangeOnly)
{
    QuillonAudioProcessor p (Edition::effect);

    p.loadBuiltin (2, 5);
    ASSERT_NE (p.slotSamples[2], nullptr);
    EXPECT_EQ (p.slotSamples[2]->name, ql::builtinDisplayName (5));
    EXPECT_EQ (p.slotSources[2], "builtin:5");
    EXPECT_EQ (p.usedSlots, 3);
    EXPECT_EQ (p.slotsCounter.load(), 1);
    for (int e = 0; e < 2; ++e)
        EXPECT_EQ (p.getEngine (e).slot (2), p.slotSamples[2]);

    // Sounds and slots out of range change nothing.
    for (const auto& [slot, n] : { std::pair { 2, 107 }, { 2, -1 }, { 5, 0 }, { -1, 0 } })
        p.loadBuiltin (slot, n);
    EXPECT_EQ (p.slotSources[2], "builtin:5");
    EXPECT_EQ (p.slotsCounter.load(), 1);

    // Emptying a slot keeps the count of slots in use.
    std::weak_ptr<const ql::SampleData> old = p.slotSamples[2];
    p.setSlotSample (2, nullptr, {});
    EXPECT_TRUE (old.expired());
    EXPECT_EQ (p.getEngine (0).slot (2), nullptr);
    EXPECT_TRUE (p.slotSources[2].isEmpty());
    EXPECT_EQ (p.usedSlots, 3);
    EXPECT_EQ (p.slotsCounter.load(), 2);
}
} // namespace

namespace
{
TEST (HandOver, TheNextBlockPlaysTheEditedHits)
{
    QuillonAudioProcessor p (Edition::instrument);
    p.setHits ({}); // a silent build for the current pattern and length
    Playing play (p);

    for (int i = 0; i < 8; ++i)
        ASSERT_EQ (testaudio::peak (play.next()), 0.0f) << "block " << i;

    p.setHits (denseHits (p.makeSettings().bars));
    EXPECT_GT (testaudio::peak (play.next()), 0.01f);

    // Back to the generated hits: the engines follow at once as well.
    p.setCustomPattern (nullptr);
    EXPECT_EQ (ql::EngineTestAccess::customPattern (p.getEngine (0)), nullptr);
}

TEST (HandOver, TheNextBlockPlaysTheEditedChops)
{
    QuillonAudioProcessor p (Edition::instrument);
    p.setHits (denseHits (p.makeSettings().bars));
    setParam (p, "macroMode", 1.0f); // the build amount from the "build" knob, at full
    setParam (p, "build", 1.0f);
    Playing play (p);

    double open = 0.0;
    for (int i = 0; i < 16; ++i)
        open = std::max (open, testaudio::rms (play.next()));
    ASSERT_GT (open, 0.01);

    // Every step muted, at full chop amount. The engine holds the steps from the next block on
    // and acts on them from the next sixteenth: 0.25 beat is under 12 blocks here.
    ql::ChopStep mute;
    mute.rows[3] = 9;
    p.setChopSteps ({ mute });
    EXPECT_EQ (ql::EngineTestAccess::chopPattern (p.getEngine (0)), p.chopPattern);

    for (int i = 0; i < 12; ++i)
        play.next();
    EXPECT_LT (testaudio::rms (play.next()), open * 0.1);
}

TEST (HandOver, EditsWhileTheAudioThreadRendersNeverTearAPattern)
{
    // Edits of every kind race the audio callback. The records are immutable and swapped under
    // the lock, so the audio thread only ever sees whole ones (ThreadSanitizer checks the rest).
    QuillonAudioProcessor p (Edition::instrument);
    Playing play (p);
    std::atomic<bool> done { false };
    std::atomic<bool> finite { true };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&] {
        while (! done.load())
        {
            const auto& out = play.next();
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < block; ++i)
                    if (! std::isfinite (out.getSample (ch, i)))
                        finite = false;
            ++blocks;
        }
    });

    for (int i = 0; i < 150; ++i)
    {
        p.setHits (hitsAt ({ 0.0, 0.25 * (i % 16), 3.0 }));
        p.paintHits (0.0, 8.0, 0.125, i % 2 == 0);
        p.setNotes ({ 1 + i % 8, { { 0.0, 1.0, i % 12 }, { 2.0, 0.5, -(i % 12) } } });
        p.paintChops (i % 16, i % 16 + 4, 1 + i % 12, -1);
        if (i % 10 == 0)
            p.randomiseChops (-1);
        p.applySeqPattern (i % 33);
        if (i % 25 == 0)
            p.clearChops();
    }

    while (blocks.load() < 20)
        std::this_thread::yield();
    done = true;
    audio.join();

    EXPECT_TRUE (finite.load());
    for (int e = 0; e < 2; ++e)
    {
        EXPECT_EQ (ql::EngineTestAccess::customPattern (p.getEngine (e)), p.customPattern);
        EXPECT_EQ (ql::EngineTestAccess::notePattern (p.getEngine (e)), p.notePattern);
        EXPECT_EQ (ql::EngineTestAccess::chopPattern (p.getEngine (e)), p.chopPattern);
    }
}
} // namespace
