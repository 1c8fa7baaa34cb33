// Taking slots out and stepping their sounds: each sound moves with its own ten parameters, the
// built-in library wraps around, and a file slot walks its folder, skipping what does not load.

#include "support/ProcessorTestAccess.h"
#include "SampleFiles.h"
#include "support/TempHome.h"

#include "engine/sounds/Builtins.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
using Edition = QuillonAudioProcessor::Edition;

// The ten per-slot parameter keys in a fixed order. SlotValues indexes by this order, so index 8
// is Loop and index 9 is Dec.
constexpr const char* keys[] { "Level", "Start", "Length", "Rev", "Pitch", "Mode", "Att", "Rel", "Loop", "Dec" };
using SlotValues = std::array<float, std::size (keys)>;

// Each test gets its own temporary HOME and a new instrument-edition processor.
struct SlotEditing : ::testing::Test
{
    testaudio::TempHome home;
    QuillonAudioProcessor p { Edition::instrument };

    // Looks a slot's parameter up by the id that slotParamId builds from the slot number and the
    // key.
    juce::RangedAudioParameter& parameter (int slot, const char* key)
    {
        auto* found = p.apvts.getParameter (QuillonAudioProcessor::slotParamId (slot, key));
        EXPECT_NE (found, nullptr) << slot << key;
        return *found;
    }

    // The slot's current normalised values, in the order of keys.
    SlotValues values (int slot)
    {
        SlotValues v {};
        for (size_t k = 0; k < v.size(); ++k)
            v[k] = parameter (slot, keys[k]).getValue();
        return v;
    }

    // The slot's normalised defaults, in the same order, so a removed slot can be compared with
    // them.
    SlotValues defaults (int slot)
    {
        SlotValues v {};
        for (size_t k = 0; k < v.size(); ++k)
            v[k] = parameter (slot, keys[k]).getDefaultValue();
        return v;
    }

    /** Gives every slot its own settings, Loop and Dec included, none at its default. */
    void setDistinctValues()
    {
        // Each value is ((s * 3 + k) % 7 + 1) / 8, which runs from 1/8 to 7/8. For Loop (k = 8),
        // slot 1 gets (11 % 7 + 1) / 8 = 0.625 and slot 2 gets (14 % 7 + 1) / 8 = 0.125.
        for (int s = 0; s < ql::numSlots; ++s)
            for (size_t k = 0; k < std::size (keys); ++k)
                parameter (s, keys[k]).setValueNotifyingHost ((float) ((s * 3 + (int) k) % 7 + 1) / 8.0f);
    }
};

// Removing slot 1 moves slots 2 to 4 down by one, each with its sample, its source and all ten
// values. Slot 4 ends empty at its defaults, and the selection follows slot 2's sound down to 1.
TEST_F (SlotEditing, RemovingMovesEachSoundWithItsOwnSettings)
{
    p.loadBuiltin (1, 10);
    p.loadBuiltin (2, 20);
    setDistinctValues();
    // The selection is set through the test access, so the checks can see it move with its sound.
    ProcessorTestAccess::model (p).selectedSlot = 2;

    std::array<std::shared_ptr<const ql::SampleData>, 5> samples;
    std::array<juce::String, 5> sources;
    std::array<SlotValues, 5> settings;
    for (int s = 0; s < 5; ++s)
        std::tie (samples[(size_t) s], sources[(size_t) s], settings[(size_t) s]) =
            std::tuple (p.slotSamples[(size_t) s], p.slotSources[(size_t) s], values (s));
    // If Loop or Dec were equal in the two slots, the shift check could not tell the slots apart
    // on those values.
    ASSERT_NE (settings[1][8], settings[2][8]) << "Loop differs between the slots";
    ASSERT_NE (settings[1][9], settings[2][9]) << "Dec differs between the slots";

    p.removeSlot (1);

    EXPECT_EQ (p.slotSamples[0], samples[0]);
    EXPECT_EQ (values (0), settings[0]);
    for (int s = 1; s < 4; ++s)
    {
        SCOPED_TRACE (s);
        EXPECT_EQ (p.slotSamples[(size_t) s], samples[(size_t) s + 1]);
        EXPECT_EQ (p.slotSources[(size_t) s], sources[(size_t) s + 1]);
        EXPECT_EQ (values (s), settings[(size_t) s + 1]);
    }
    EXPECT_EQ (p.slotSamples[4], nullptr);
    EXPECT_TRUE (p.slotSources[4].isEmpty());
    EXPECT_EQ (values (4), defaults (4));
    // Slots 0 to 2 were in use before the removal, giving a count of 3, and one fewer afterwards.
    EXPECT_EQ (p.usedSlots, 2);
    EXPECT_EQ (p.selectedSlot, 1);
}

// With all five slots filled, removing the last one moves nothing. Only slot 4 empties and returns
// to its defaults.
TEST_F (SlotEditing, RemovingTheLastSlotOnlyEmptiesIt)
{
    for (int s = 1; s < 5; ++s)
        p.loadBuiltin (s, s);
    setDistinctValues();
    const auto keep = values (3);
    const auto third = p.slotSamples[3];

    p.removeSlot (4);
    EXPECT_EQ (p.slotSamples[3], third);
    EXPECT_EQ (values (3), keep);
    EXPECT_EQ (p.slotSamples[4], nullptr);
    EXPECT_EQ (values (4), defaults (4));
    EXPECT_EQ (p.usedSlots, 4);

    // One slot in use: it empties, and the count stays at one.
    QuillonAudioProcessor single (Edition::instrument);
    single.removeSlot (0);
    EXPECT_EQ (single.slotSamples[0], nullptr);
    EXPECT_EQ (single.usedSlots, 1);
    EXPECT_EQ (single.selectedSlot, 0);
}

TEST_F (SlotEditing, RemovingASlotNotInUseChangesNothing)
{
    p.loadBuiltin (1, 10);
    p.loadBuiltin (3, 30); // slot 2 empty, slot 3 in use: four slots count as used
    p.loadBuiltin (4, 40);
    // Removing slot 4 leaves slot 4 empty and past the used count, so the loop below also tries a
    // slot that is not in use.
    p.removeSlot (4);
    ASSERT_EQ (p.usedSlots, 4);
    setDistinctValues();

    const auto counter = p.slotsCounter.load();
    const auto third = values (3);
    const auto fourth = values (4);
    // 4 is empty, while 5 and -1 are outside slots 0 to 4. None of them may move the counter, the
    // values or the count.
    for (int slot : { 4, 5, -1 })
        p.removeSlot (slot);

    EXPECT_EQ (p.slotsCounter.load(), counter);
    EXPECT_EQ (values (3), third);
    EXPECT_EQ (values (4), fourth);
    EXPECT_EQ (p.usedSlots, 4);
}

// The rows show the library wrapping: 106 steps up to 0 and 0 steps down to 106. An empty slot
// goes to sound 0 in either direction.
TEST_F (SlotEditing, BuiltinSoundsStepAroundTheLibrary)
{
    const struct
    {
        int from; // built-in sound in the slot, -1 empty
        int step, expected;
    } cases[] {
        { 106, 1, 0 }, { 0, -1, 106 }, { 5, 1, 6 }, { 5, -1, 4 }, { -1, -1, 0 }, { -1, 1, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.from) + " " + juce::String (c.step));
        // Passing a null sample with an empty source empties the slot.
        if (c.from < 0)
            p.setSlotSample (2, nullptr, {});
        else
            p.loadBuiltin (2, c.from);

        p.stepSlotSound (2, c.step);
        EXPECT_EQ (p.slotSources[2], "builtin:" + juce::String (c.expected));
        ASSERT_NE (p.slotSamples[2], nullptr);
    }

    // Steps on slots 5 and -1 are refused without moving the counter.
    const auto counter = p.slotsCounter.load();
    p.stepSlotSound (5, 1);
    p.stepSlotSound (-1, 1);
    EXPECT_EQ (p.slotsCounter.load(), counter);
}

// The walk covers only the audio files directly in the slot's folder, sorted without regard to
// case: a, B, c. sub/0.wav and the text file are never chosen.
TEST_F (SlotEditing, FileSlotsWalkTheirFolderSkippingWhatDoesNotLoad)
{
    const auto folder = home.home().getChildFile ("kit");
    ASSERT_TRUE (folder.getChildFile ("sub").createDirectory());
    const auto file = [&folder] (const char* name) { return folder.getChildFile (name); };
    for (const char* name : { "a.wav", "B.wav", "c.wav", "sub/0.wav" })
        samplefiles::writeBytes (file (name), samplefiles::wavBytes ({ 1, 1, 44100, 16, 300 }));
    file ("0 notes.txt").replaceWithText ("not a sound");

    const auto sourceOf = [] (const juce::File& f) { return "file:" + f.getFullPathName(); };
    // Puts built-in sound 1 into slot 1 under the given source, steps, and returns the new source.
    // Only the source matters to the walk.
    const auto stepFrom = [&] (const juce::String& source, int step)
    {
        p.setSlotSample (1, ql::makeBuiltin (1), source);
        p.stepSlotSound (1, step);
        return p.slotSources[1];
    };

    // The slot's path may differ from the file's name in case only.
    EXPECT_EQ (stepFrom (sourceOf (file ("b.wav")), 1), sourceOf (file ("c.wav")));
    // Stepping up from the last file wraps round to the first.
    EXPECT_EQ (stepFrom (sourceOf (file ("c.wav")), 1), sourceOf (file ("a.wav")));
    EXPECT_EQ (stepFrom (sourceOf (file ("a.wav")), -1), sourceOf (file ("c.wav")));

    // A file that does not load is skipped in the same direction.
    file ("c.wav").replaceWithText ("no longer a sound");
    // With c no longer loading, stepping up from b skips c and wraps round to a.
    EXPECT_EQ (stepFrom (sourceOf (file ("b.wav")), 1), sourceOf (file ("a.wav")));
    // Stepping down from a wraps to c, which fails, and goes on to B. The source uses the file's
    // real name.
    EXPECT_EQ (stepFrom (sourceOf (file ("a.wav")), -1), sourceOf (file ("B.wav")));

    // A file that has gone starts the walk at the first file.
    EXPECT_EQ (stepFrom (sourceOf (file ("gone.wav")), -1), sourceOf (file ("a.wav")));

    // Nothing that loads: the slot keeps its sound.
    for (const char* name : { "a.wav", "B.wav" })
        file (name).replaceWithText ("no longer a sound");
    // All three files fail in turn, so the source stays at a and the slot keeps the built-in
    // sample it had.
    EXPECT_EQ (stepFrom (sourceOf (file ("a.wav")), 1), sourceOf (file ("a.wav")));
    EXPECT_NE (p.slotSamples[1], nullptr);

    // A folder without audio files, or a path that is not one, changes nothing.
    const auto empty = home.home().getChildFile ("empty");
    empty.createDirectory();
    for (const auto& source : { sourceOf (empty.getChildFile ("x.wav")), juce::String ("file:relative/x.wav") })
    {
        p.setSlotSample (1, ql::makeBuiltin (1), source);
        // The counter must not move, so the step counts as no change at all.
        const auto counter = p.slotsCounter.load();
        p.stepSlotSound (1, 1);
        EXPECT_EQ (p.slotsCounter.load(), counter) << source;
        EXPECT_EQ (p.slotSources[1], source);
    }
}
} // namespace
