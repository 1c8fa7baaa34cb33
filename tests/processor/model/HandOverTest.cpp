// Patterns and samples reach both engines only through the processor's setters: the engines
// rebuild their hits when a custom or note pattern changes, the editor's counters move, and the
// replaced records are let go.

#include "support/JuceEnvironment.h"

#include "processor/PluginProcessor.h"

#include "engine/sounds/Builtins.h"

#include <gtest/gtest.h>

namespace
{
using Edition = QuillonAudioProcessor::Edition;

TEST (HandOver, CustomAndNotePatternsMakeBothEnginesRebuildTheirHits)
{
    QuillonAudioProcessor p (Edition::instrument);
    const auto version = [&p] (int e) { return p.getEngine (e).hitsVersion; };
    const int before[] { version (0), version (1) };

    auto custom = std::make_shared<const ql::CustomPattern> (ql::CustomPattern { 3, 4, { ql::Hit {} } });
    std::weak_ptr<const ql::CustomPattern> watch = custom;

    p.setCustomPattern (custom);
    for (int e = 0; e < 2; ++e)
    {
        EXPECT_EQ (p.getEngine (e).customPattern, custom);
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
    EXPECT_EQ (p.getEngine (0).notePattern, notes);
    EXPECT_EQ (p.getEngine (1).notePattern, notes);
    EXPECT_EQ (version (0), before[0] + 3);
    EXPECT_EQ (p.hitsCounter.load(), 3); // note patterns move no editor counter
}

TEST (HandOver, ChopPatternsLeaveTheHitsAlone)
{
    QuillonAudioProcessor p (Edition::effect);
    const auto version = p.getEngine (0).hitsVersion;

    auto chops = std::make_shared<const ql::ChopPattern>();
    p.setChopPattern (chops);
    EXPECT_EQ (p.getEngine (0).chopPattern, chops);
    EXPECT_EQ (p.getEngine (1).chopPattern, chops);
    EXPECT_EQ (p.chopPattern, chops);
    EXPECT_EQ (p.getEngine (0).hitsVersion, version);
    EXPECT_EQ (p.chopsCounter.load(), 1);

    p.setChopPattern (nullptr);
    EXPECT_EQ (p.getEngine (1).chopPattern, nullptr);
    EXPECT_EQ (p.chopsCounter.load(), 2);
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
        EXPECT_EQ (p.getEngine (e).slots[2], p.slotSamples[2]);

    // Sounds and slots out of range change nothing.
    for (const auto& [slot, n] : { std::pair { 2, 107 }, { 2, -1 }, { 5, 0 }, { -1, 0 } })
        p.loadBuiltin (slot, n);
    EXPECT_EQ (p.slotSources[2], "builtin:5");
    EXPECT_EQ (p.slotsCounter.load(), 1);

    // Emptying a slot keeps the count of slots in use.
    std::weak_ptr<const ql::SampleData> old = p.slotSamples[2];
    p.setSlotSample (2, nullptr, {});
    EXPECT_TRUE (old.expired());
    EXPECT_EQ (p.getEngine (0).slots[2], nullptr);
    EXPECT_TRUE (p.slotSources[2].isEmpty());
    EXPECT_EQ (p.usedSlots, 3);
    EXPECT_EQ (p.slotsCounter.load(), 2);
}
} // namespace
