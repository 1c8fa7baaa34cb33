// Switching presets: every kind of row, the six lock groups, user files that cannot be loaded, and
// the effect edition's hit-rate pattern.

#include "support/ProcessorTestAccess.h"
#include "PresetKit.h"

#include "processor/model/ModelTestKit.h"
#include "state/FactoryPresets.h"

#include <sys/stat.h>

#include <climits>
#include <map>
#include <set>

using namespace presetkit;

namespace
{
/** Every parameter far from its default, as a user who touched everything would leave it. */
void moveEveryParameter (QuillonAudioProcessor& p, float towards)
{
    for (auto* parameter : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            ranged->setValueNotifyingHost (ranged->getDefaultValue() < 0.5f ? towards : 1.0f - towards);
}

/** A state that differs from the target preset below in every part a lock group keeps. */
void makeOldState (QuillonAudioProcessor& p)
{
    p.applyFactoryPreset (3);
    p.paintChops (0, 11, 3, -1);
    p.paintChops (20, 23, 9, -1);
    p.applyShaperPreset (7);
    p.applySeqPattern (7);
    moveEveryParameter (p, 0.9f);
    p.setHits ({ modelkit::hitAt (0.5), modelkit::hitAt (3.0, 1.0) });

    ql::NotePattern notes;
    notes.bars = 2;
    notes.notes = { { 0.0, 0.5, 5 }, { 4.0, 1.0, -7 } };
    p.setNotes (notes);
    ProcessorTestAccess::model (p).melodyIndex = 3;

    for (auto& v : ProcessorTestAccess::model (p).laneCurve[ql::laneHitRate])
        v.store (0.42f);
    ProcessorTestAccess::model (p).laneDrawn[ql::laneHitRate].store (true);
    for (auto& v : ProcessorTestAccess::model (p).shaperCurve[1])
        v.store (0.25f);

    p.loadBuiltin (0, 10);
    p.loadBuiltin (1, 11);
    p.loadBuiltin (2, 12);
}

/** The target: a user preset saved from a different state. */
juce::File saveTargetPreset()
{
    QuillonAudioProcessor q (Edition::instrument);
    q.applyFactoryPreset (60);
    q.paintChops (4, 9, 6, -1);
    q.applyShaperPreset (3);
    q.applySeqPattern (12);
    moveEveryParameter (q, 0.2f);
    q.setHits ({ modelkit::hitAt (1.0), modelkit::hitAt (2.5) });
    ProcessorTestAccess::model (q).melodyIndex = 6;
    q.loadBuiltin (0, 50);
    q.loadBuiltin (1, 51);
    const auto saved = q.savePreset ("Target", "Locks");
    EXPECT_TRUE (saved);
    return saved.file;
}

/** What a lock group keeps: parameters by ID and attributes of the state document. */
struct Group
{
    int lock;
    std::vector<juce::String> parameters;
    std::vector<juce::String> attributes;
};

std::vector<Group> lockGroups()
{
    using P = QuillonAudioProcessor;
    std::vector<juce::String> slotParameters;
    for (int slot = 0; slot < ql::numSlots; ++slot)
        for (const auto* key : { "Level", "Start", "Length", "Rev", "Pitch", "Mode", "Att", "Rel", "Dec" })
            slotParameters.push_back (P::slotParamId (slot, key));

    return {
        { P::lockLength, { "length" }, {} },
        { P::lockPatternAndSequence,
          { "pattern", "hitFrom", "hitTo", "hitSync", "seqOn", "seqLen", "seqMode", "swing", "swingGrid" },
          { "notes", "midiMelody", "hits", "seq", "seqPattern", "lane_hitRate", "custom_hitRate" } },
        { P::lockSounds, slotParameters, { "slot0", "slot1", "slot2", "slot3", "slot4", "slots" } },
        { P::lockChopsAndTapeStop,
          { "glitch", "tapeStop", "endFill", "chopRow0", "chopRow1", "chopRow2", "chopRow3", "chopRow4" },
          { "chops" } },
        { P::lockSidechain,
          { "scOn", "scMulti", "scFollow", "scLen", "scDepth0", "scDepth1", "scDepth2", "bandLow", "bandHigh" },
          { "sc0", "sc1", "sc2", "shaper" } },
        { P::lockReverbEchoDynamics,
          { "revType",   "revSize",   "revTone",   "revPre",     "echoType",   "echoTime",   "echoFb",     "echoTone",
            "echoHp",    "echoLp",    "revBand0",  "revBand1",   "revBand2",   "echoBand0",  "echoBand1",  "echoBand2",
            "widthBand0", "widthBand1", "widthBand2", "compOn", "compThresh", "compRatio", "limOn",      "ceiling" },
          {} },
    };
}

/** A state document as "PARAM:id" and "attribute" keys with their texts. */
std::map<juce::String, juce::String> itemsOf (const QuillonAudioProcessor& p)
{
    std::map<juce::String, juce::String> items;
    const auto doc = p.stateXml (false);
    for (int i = 0; i < doc->getNumAttributes(); ++i)
        items[doc->getAttributeName (i)] = doc->getAttributeValue (i);
    for (const auto* child : doc->getChildIterator())
        items["PARAM:" + child->getStringAttribute ("id")] = child->getStringAttribute ("value");
    return items;
}

std::set<juce::String> keysOf (const Group& group)
{
    std::set<juce::String> keys (group.attributes.begin(), group.attributes.end());
    for (const auto& id : group.parameters)
        keys.insert ("PARAM:" + id);
    return keys;
}

struct PresetSwitch : PresetFixture
{
    /** Everything a failed switch must leave as it was. */
    struct Untouched
    {
        juce::String key, savedKey;
        int index, counter;

        explicit Untouched (const QuillonAudioProcessor& p)
            : key (p.compareKey()), savedKey (p.savedKey), index (p.presetIndex), counter (p.stateCounter.load())
        {
        }

        void expectSame (const QuillonAudioProcessor& p) const
        {
            EXPECT_TRUE (p.compareKey() == key);
            EXPECT_TRUE (p.savedKey == savedKey);
            EXPECT_EQ (p.presetIndex, index);
            EXPECT_EQ (p.stateCounter.load(), counter);
        }
    };
};

TEST_F (PresetSwitch, EveryKindOfRowSwitchesAndCountsAsSaved)
{
    const auto file = saveTargetPreset();
    p.rescanUserPresets();

    for (const int row : { 0, 1, 51, rowOfKind (p, embeddedFactoryIndex), rowOfFile (p, file), 1 })
    {
        SCOPED_TRACE (row);
        setParam (p, "reverb", 0.123f); // modified since the last load
        const int counter = p.stateCounter.load();
        const int lanes = p.lanesCounter.load();

        ASSERT_TRUE (p.applyPreset (row));
        EXPECT_EQ (p.presetIndex, row);
        EXPECT_EQ (p.getCurrentPresetName(), p.presetList[(size_t) row].name);
        EXPECT_TRUE (p.savedKey == p.compareKey());
        EXPECT_EQ (p.stateCounter.load(), counter + 1);
        EXPECT_GT (p.lanesCounter.load(), lanes);
    }

    // Init takes the neutral pattern, a user file its own.
    ASSERT_TRUE (p.applyPreset (0));
    EXPECT_EQ (param (p, "pattern"), (float) ql::ratePatternIndex);
    ASSERT_TRUE (p.applyPreset (rowOfFile (p, file)));
    EXPECT_EQ (p.slotSources[1], "builtin:51");
    EXPECT_EQ (p.melodyIndex, 6);
}

TEST_F (PresetSwitch, RowsOutsideTheListChangeNothing)
{
    // The slot just past the end keeps the bytes of a factory row that was there: a bound that
    // lets the list's size through switches to it, and fails below, instead of reading garbage.
    ProcessorTestAccess::model (p).presetList.push_back ({ {}, {}, 5, {} });
    ProcessorTestAccess::model (p).presetList.pop_back();

    const Untouched before (p);
    for (const int row : { -1, (int) p.presetList.size(), INT_MAX, INT_MIN })
    {
        EXPECT_FALSE (p.applyPreset (row)) << row;
        before.expectSame (p);
    }
}

TEST_F (PresetSwitch, UserFilesThatCannotBeLoadedFailWithNothingChanged)
{
    const auto good = saveTargetPreset();
    const auto goodText = good.loadFileAsString();
    const auto root = folder();

    juce::String nested ("<Quillon>");
    for (int i = 0; i < 20; ++i)
        nested << "<a>";

    writeFile (root.getChildFile ("deleted.vlpreset"), goodText);
    writeFile (root.getChildFile ("junk.vlpreset"), "this is not xml");
    writeFile (root.getChildFile ("empty.vlpreset"), "");
    writeFile (root.getChildFile ("cut.vlpreset"), goodText.substring (0, goodText.length() / 2));
    writeFile (root.getChildFile ("line.vlpreset"), "<VellicorLine values=\"0,1\"/>");
    writeFile (root.getChildFile ("nested.vlpreset"), nested);
    writeFile (root.getChildFile ("entity.vlpreset"), "<!DOCTYPE q [<!ENTITY e \"<a>\">]><Quillon>&e;</Quillon>");
    ASSERT_EQ (::mkfifo (root.getChildFile ("pipe.vlpreset").getFullPathName().toRawUTF8(), 0600), 0);
    p.rescanUserPresets();
    ASSERT_TRUE (root.getChildFile ("deleted.vlpreset").deleteFile());

    ProcessorTestAccess::model (p).presetIndex = 5;
    setParam (p, "reverb", 0.321f); // a change not yet saved
    const Untouched before (p);

    for (const auto* name : { "deleted", "junk", "empty", "cut", "line", "nested", "entity", "pipe" })
    {
        SCOPED_TRACE (name);
        const int row = rowOfFile (p, root.getChildFile (juce::String (name) + ".vlpreset"));
        ASSERT_GE (row, firstUserRow);
        EXPECT_FALSE (p.applyPreset (row));
        before.expectSame (p);
    }

    // The good one still loads.
    EXPECT_TRUE (p.applyPreset (rowOfFile (p, good)));
}

TEST_F (PresetSwitch, EachLockGroupKeepsExactlyItsPartOfThePreviousState)
{
    const auto file = saveTargetPreset();

    QuillonAudioProcessor reference (Edition::instrument);
    makeOldState (reference);
    const auto old = itemsOf (reference);
    reference.rescanUserPresets();
    ASSERT_TRUE (reference.applyPreset (rowOfFile (reference, file)));
    const auto unlocked = itemsOf (reference);

    for (const auto& group : lockGroups())
    {
        SCOPED_TRACE (QuillonAudioProcessor::lockGroupLabels[group.lock]);
        const auto kept = keysOf (group);

        // The target differs from the old state in what the group keeps, so keeping shows.
        int differing = 0;
        for (const auto& key : kept)
        {
            ASSERT_EQ (old.count (key), 1u) << key;
            differing += old.at (key) != unlocked.at (key) ? 1 : 0;
        }
        EXPECT_GE (differing, (int) (kept.size() + 1) / 2);

        QuillonAudioProcessor locked (Edition::instrument);
        makeOldState (locked);
        locked.setLock (group.lock, true);
        locked.rescanUserPresets();
        ASSERT_TRUE (locked.applyPreset (rowOfFile (locked, file)));

        const auto after = itemsOf (locked);
        for (const auto& [key, value] : unlocked)
        {
            if (key == "locks")
                continue;
            const auto& expected = kept.count (key) != 0 ? old.at (key) : value;
            EXPECT_TRUE (after.at (key) == expected) << key << ": " << after.at (key).substring (0, 60) << " instead of "
                                                     << expected.substring (0, 60);
        }
        EXPECT_TRUE (locked.savedKey == locked.compareKey());
    }
}

TEST_F (PresetSwitch, LockedSoundsAreNotLoadedAgainAndMissingFilesEmptyTheirSlot)
{
    // Factory row 0's sound in slot 0, a file that then goes away in slot 1.
    const auto wav = home.home().getChildFile ("kick.wav");
    {
        juce::AudioBuffer<float> audio (1, 4800);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample (0, i, 0.5f * std::sin (0.05f * (float) i));
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (new juce::FileOutputStream (wav), 48000.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }
    ASSERT_TRUE (p.loadSample (1, wav));
    const auto slot0 = p.slotSamples[0];
    const auto slot1 = p.slotSamples[1];
    ASSERT_EQ (p.slotSources[0], "builtin:0");
    ASSERT_TRUE (wav.deleteFile());

    p.setLock (QuillonAudioProcessor::lockSounds, true);
    setParam (p, "s0Loop", 1.0f);
    setParam (p, "s0Level", 0.3f);

    // Factory row 0 brings the same sound for slot 0 and leaves slot 1: neither is read again.
    ASSERT_TRUE (p.applyPreset (1));
    EXPECT_EQ (p.slotSamples[0], slot0);
    EXPECT_EQ (p.slotSamples[1], slot1);
    EXPECT_NEAR (param (p, "s0Level"), 0.3f, 1e-6f);

    // A preset with other sounds: slot 0 gets its sound back, slot 1's file is gone, so it empties.
    const auto target = saveTargetPreset();
    p.rescanUserPresets();
    ASSERT_TRUE (p.applyPreset (rowOfFile (p, target)));
    EXPECT_EQ (p.slotSources[0], "builtin:0");
    EXPECT_EQ (p.slotSamples[1], nullptr);
    EXPECT_EQ (p.slotSources[1], "");
    EXPECT_EQ (p.usedSlots, 2); // as the previous state had it
    EXPECT_NEAR (param (p, "s0Level"), 0.3f, 1e-6f);
    EXPECT_NE (param (p, "s0Loop"), 1.0f); // "Loop" is no part of the group: the preset's own
}

TEST_F (PresetSwitch, LockedPatternDropsEditedHitsTheNewPresetBrings)
{
    const auto file = saveTargetPreset(); // its state has edited hits
    p.rescanUserPresets();
    ASSERT_EQ (p.customPattern, nullptr);

    p.setLock (QuillonAudioProcessor::lockPatternAndSequence, true);
    ASSERT_TRUE (p.applyPreset (rowOfFile (p, file)));
    EXPECT_EQ (p.customPattern, nullptr);

    p.setLock (QuillonAudioProcessor::lockPatternAndSequence, false);
    ASSERT_TRUE (p.applyPreset (rowOfFile (p, file)));
    EXPECT_NE (p.customPattern, nullptr);
}

TEST (PresetSwitchEditions, EffectEditionKeepsABuildOnTheHitRateLane)
{
    testaudio::TempHome home;
    for (const auto edition : { Edition::effect, Edition::instrument })
    {
        QuillonAudioProcessor p (edition);
        const auto factoryPattern = (float) ql::presets()[50].pattern;
        ASSERT_NE (factoryPattern, (float) ql::ratePatternIndex);

        setParam (p, "pattern", (float) ql::ratePatternIndex);
        ASSERT_TRUE (p.applyPreset (51));
        EXPECT_EQ (param (p, "pattern"), edition == Edition::effect ? (float) ql::ratePatternIndex : factoryPattern);

        // Only a build that already ran on the lane stays on it.
        setParam (p, "pattern", 3.0f);
        ASSERT_TRUE (p.applyPreset (51));
        EXPECT_EQ (param (p, "pattern"), factoryPattern);
    }
}
} // namespace
