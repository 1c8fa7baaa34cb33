// The state document written and read back: a rich state comes back whole and writes the same
// bytes again; the writer's attributes, the comparison key's omissions and the attributes a
// loaded document leaves on the parameter tree. HOME points at a temporary folder.

#include "support/ProcessorTestAccess.h"
#include "DocumentKit.h"
#include "processor/slots/SampleFiles.h"
#include "support/TempHome.h"
#include "state/DocumentText.h"

#include "engine/ChopPatterns.h"

#include <gtest/gtest.h>

namespace
{
using namespace documentkit;

// Each test gets its own temporary home and a freshly written WAV file there, so makeRich can load
// a real file into slot 1 and the round trip can check its "file:" source by full path.
struct RoundTrip : ::testing::Test
{
    // Declared before wavFile because members are built in declaration order and wavFile's
    // initialiser calls home.home(); swapping the two would use home before it exists.
    testaudio::TempHome home;
    juce::File wavFile = home.home().getChildFile ("kick.wav");

    void SetUp() override
    {
        juce::WavAudioFormat wav;
        // The file has to exist on disk before any test calls makeRich, whose loadSample is
        // asserted to succeed.
        samplefiles::write (wavFile, wav, 1, 4000, 44100.0, 16);
    }

    /** A state touching every part of the document. */
    void makeRich (QuillonAudioProcessor& p)
    {
        setParam (p, "length", 2.0f); // 4 bars
        setParam (p, "pattern", 5.0f);
        setParam (p, "reverb", 0.3f);
        setParam (p, "tempo", 140.0f);
        setParam (p, "lfo_hp_on", 1.0f);

        // Three edited hits, the second with a duration of 2.0; the round trip checks their times
        // 0, 1.5 and 6.25 and that duration.
        p.setHits ({ modelkit::hitAt (0.0), modelkit::hitAt (1.5, 2.0), modelkit::hitAt (6.25) });
        // Two painted chop ranges; after the round trip the test checks one cell from each,
        // steps[2].rows[0] == 2 and steps[4].rows[3] == 9.
        p.paintChops (0, 3, 2, -1);
        p.paintChops (4, 4, 9, -1);

        // A two-bar melody with a negative note; after loading, the test expects melodyIndex -1
        // next to the two notes.
        ql::NotePattern notes;
        notes.bars = 2;
        notes.notes = { { 0.0, 0.5, 3 }, { 1.25, 0.75, -7 } };
        p.setNotes (notes);

        // A ramped LFO on the gate lane, which the writer stores with eight parts instead of six;
        // it comes back as the lfo_gate_ramp and lfo_gate_to parameters.
        ql::LaneLfo ramped;
        ramped.on = true;
        ramped.shape = 4;
        ramped.rate = 0.25f;
        ramped.depth = 0.8f;
        ramped.ramp = true;
        ramped.to = 0.9f;
        p.setLaneLfo (ql::laneGate, ramped);

        p.applySeqPattern (7);
        // The step is written straight into the model rather than through a setter, and the round
        // trip still expects both -12 and seqPatternIndex 7 back.
        ProcessorTestAccess::model (p).seqSteps[3] = -12;
        p.applyLaneShape (ql::laneHp, 4);
        p.applyLaneShape (ql::laneHitRate, 2);
        // Shape 6 on the Build lane is what the loaded processor reports as masterShape.
        p.applyLaneShape (ql::laneBuild, 6);

        // A ramp of i / 255 over every point of shaper curve 1, so point 128 reads back as 128 /
        // 255; shaperIndex -1 is then expected back unchanged.
        for (size_t i = 0; i < (size_t) ql::shaperResolution; ++i)
            ProcessorTestAccess::model (p).shaperCurve[1][i] = (float) i / 255.0f;
        ProcessorTestAccess::model (p).shaperIndex = -1;

        // An ASSERT in this helper only returns from makeRich, so the calling test carries on with
        // a partly built state.
        ASSERT_TRUE (p.loadSample (1, wavFile));
        // Builtin 40 in slot 2 makes three slots in use and the source text "builtin:40".
        p.loadBuiltin (2, 40);
        p.setTheme (3);
        ProcessorTestAccess::model (p).locks = { true, false, true, false, false, false };
    }
};

// Writes a rich state as text, loads it into a second processor and writes that one again; the two
// texts must match byte for byte before the members are checked one by one.
TEST_F (RoundTrip, RichStateComesBackAndWritesTheSameBytes)
{
    QuillonAudioProcessor a (Edition::instrument);
    makeRich (a);
    const auto first = stateText (a);

    QuillonAudioProcessor b (Edition::instrument);
    b.loadStateXml (*parse (first), false);
    EXPECT_EQ (stateText (b), first);

    // And what it holds, beyond the text.
    EXPECT_EQ (param (b, "pattern"), 5.0f);
    EXPECT_EQ (param (b, "tempo"), 140.0f);
    ASSERT_NE (b.customPattern, nullptr);
    EXPECT_EQ (b.customPattern->bars, 4);
    modelkit::expectTimes (modelkit::timesOf (b.getHits()), { 0.0, 1.5, 6.25 });
    EXPECT_DOUBLE_EQ (b.getHits()[1].duration, 2.0);
    ASSERT_NE (b.chopPattern, nullptr);
    EXPECT_EQ (b.chopPattern->steps[2].rows[0], 2);
    EXPECT_EQ (b.chopPattern->steps[4].rows[3], 9);
    ASSERT_NE (b.notePattern, nullptr);
    ASSERT_EQ (b.notePattern->notes.size(), 2u);
    EXPECT_EQ (b.notePattern->notes[1].note, -7);
    EXPECT_EQ (b.melodyIndex, -1);
    EXPECT_EQ (param (b, "lfo_gate_ramp"), 1.0f);
    EXPECT_NEAR (param (b, "lfo_gate_to"), 0.9f, 1e-6f);
    EXPECT_EQ (b.seqSteps[3].load(), -12);
    EXPECT_EQ (b.seqPatternIndex, 7);
    EXPECT_NEAR (b.shaperCurve[1][128].load(), 128.0f / 255.0f, 5e-4f);
    EXPECT_EQ (b.shaperIndex, -1);
    EXPECT_EQ (b.slotSources[1], "file:" + wavFile.getFullPathName());
    EXPECT_NE (b.slotSamples[1], nullptr);
    EXPECT_EQ (b.slotSources[2], "builtin:40");
    EXPECT_EQ (b.usedSlots, 3);
    EXPECT_EQ (b.masterShape, 6);
    EXPECT_EQ (b.theme, 3);
    EXPECT_TRUE (b.locks[0] && b.locks[2] && ! b.locks[1]);
    // Every 31st point of every lane is compared, within 5e-4 rather than exactly.
    for (int lane = 0; lane < ql::numLanes; ++lane)
        for (int i = 0; i < ql::laneResolution; i += 31)
            ASSERT_NEAR (lanePoint (b, lane, i), lanePoint (a, lane, i), 5e-4f) << "lane " << lane;
}

// Reloading a document whose slot source is unchanged keeps the loaded sample record instead of
// reading the file again.
TEST_F (RoundTrip, LoadingTheSameDocumentAgainReadsNoSampleAgain)
{
    QuillonAudioProcessor a (Edition::instrument);
    makeRich (a);
    const auto doc = a.stateXml (false);

    QuillonAudioProcessor b (Edition::instrument);
    b.loadStateXml (*doc, false);
    const auto loaded = b.slotSamples[1];
    const int counter = b.slotsCounter.load();

    b.loadStateXml (*doc, false);
    EXPECT_EQ (b.slotSamples[1], loaded);       // the same record: not read from disk again
    // slotsCounter still goes up by exactly one for the second load, although no file is read.
    EXPECT_EQ (b.slotsCounter.load(), counter + 1); // only the load's own count
}

TEST (StateWriter, AttributesFollowTheModel)
{
    QuillonAudioProcessor p (Edition::instrument);
    auto doc = p.stateXml (false);

    EXPECT_EQ (doc->getTagName(), "Quillon");
    // Model numbers 6 and 2 are the ones the migration tests read without any conversion.
    EXPECT_EQ (doc->getIntAttribute ("laneModel"), 6);
    EXPECT_EQ (doc->getIntAttribute ("offsetModel"), 2);
    EXPECT_FALSE (doc->hasAttribute ("hits"));  // no edited hits yet
    EXPECT_FALSE (doc->hasAttribute ("chops")); // no chops
    EXPECT_TRUE (doc->hasAttribute ("notes"));  // melody 0
    EXPECT_EQ (doc->getStringAttribute ("slot0"), "builtin:0");
    EXPECT_EQ (doc->getStringAttribute ("custom_build"), "1");
    EXPECT_EQ (doc->getChildByAttribute ("id", "tempo")->getStringAttribute ("value").getFloatValue(), 126.0f);

    // A custom pattern without hits still writes its pattern and length.
    p.setHits ({});
    // With an empty hit list the attribute keeps its two leading fields and ends after the second
    // ';'.
    EXPECT_EQ (p.stateXml (false)->getStringAttribute ("hits"), "0;8;");

    // Lock k adds 2 to the k.
    ProcessorTestAccess::model (p).locks = { true, false, true, false, false, false };
    // Locks 0 and 2 give 1 + 4 = 5; all six locks give 2^6 - 1 = 63.
    EXPECT_EQ (p.stateXml (false)->getIntAttribute ("locks"), 5);
    ProcessorTestAccess::model (p).locks.fill (true);
    EXPECT_EQ (p.stateXml (false)->getIntAttribute ("locks"), 63);

    // A ramped lane LFO writes eight parts, others six.
    ql::LaneLfo lfo;
    lfo.ramp = true;
    lfo.to = 0.75f;
    p.setLaneLfo (ql::lanePan, lfo);
    const auto lfos = juce::StringArray::fromTokens (p.stateXml (false)->getStringAttribute ("laneLfos"), ",", "");
    // Parts in order: lane name, on, sync, shape, rate, depth, ramp, to; the rate is written with
    // all of its float digits and the rest with four decimals. The list is indexed by lane number,
    // so entries follow lane order.
    EXPECT_EQ (lfos[ql::lanePan], "pan:0:1:0:0.33333334:0.5000:1:0.7500");
    EXPECT_EQ (lfos[ql::laneHp].upToFirstOccurrenceOf (":", false, false), "hp");
    // Without a ramp the entry is the name plus five fields.
    EXPECT_EQ (juce::StringArray::fromTokens (lfos[ql::laneHp], ":", "").size(), 6);

    // A row outside the preset list names no preset.
    ProcessorTestAccess::model (p).presetIndex = 9999;
    doc = p.stateXml (false);
    EXPECT_EQ (doc->getStringAttribute ("presetName"), "Init");
    EXPECT_EQ (doc->getStringAttribute ("presetCategory"), "User");
}

// The comparison key is one line with no XML header, the same on every call, and blind to tempo,
// build, preview, midiOnly, the preset row, the theme and the locks; a change to reverb does show
// in it.
TEST (StateWriter, KeyLeavesOutPerformanceAndPresetBar)
{
    QuillonAudioProcessor p (Edition::instrument);
    const auto key = p.compareKey();
    EXPECT_EQ (p.compareKey(), key);
    EXPECT_FALSE (key.contains ("\n"));
    EXPECT_FALSE (key.startsWith ("<?xml"));

    setParam (p, "tempo", 90.0f);
    setParam (p, "build", 0.7f);
    setParam (p, "preview", 1.0f);
    setParam (p, "midiOnly", 1.0f);
    ProcessorTestAccess::model (p).presetIndex = 0;
    p.setTheme (4);
    p.setLock (3, true);
    EXPECT_EQ (p.compareKey(), key);

    // stateXml (true) is the document the key is made from; it leaves out those parameter children
    // and the preset, theme and lock attributes.
    const auto keyDoc = p.stateXml (true);
    for (const auto* id : { "tempo", "build", "preview", "midiOnly" })
        EXPECT_EQ (keyDoc->getChildByAttribute ("id", id), nullptr) << id;
    for (const auto* name : { "preset", "presetName", "presetCategory", "theme", "locks" })
        EXPECT_FALSE (keyDoc->hasAttribute (name)) << name;

    setParam (p, "reverb", 0.1f);
    EXPECT_NE (p.compareKey(), key);
}

TEST (StateWriter, AttributesOfTheLoadedDocumentStayButNotStalePatternsOrMappings)
{
    QuillonAudioProcessor a (Edition::instrument);
    a.randomiseChops (3);
    a.setHits ({ modelkit::hitAt (1.0) });
    auto doc = a.stateXml (false);
    // An attribute the writer does not produce itself is carried through a load to the next write.
    doc->setAttribute ("sample", "/old/legacy.wav");
    doc->setAttribute ("midiMap", "7:dryWet");

    QuillonAudioProcessor p (Edition::instrument);
    p.loadStateXml (*doc, false);
    ASSERT_NE (p.chopPattern, nullptr);

    auto again = p.stateXml (false);
    EXPECT_EQ (again->getStringAttribute ("sample"), "/old/legacy.wav"); // unknown attributes stay
    EXPECT_FALSE (again->hasAttribute ("midiMap"));                      // the host block adds its own

    // Patterns cleared since the load are not brought back by their old attributes.
    p.clearChops();
    p.setCustomPattern (nullptr);
    again = p.stateXml (false);
    EXPECT_FALSE (again->hasAttribute ("chops"));
    EXPECT_FALSE (again->hasAttribute ("hits"));

    QuillonAudioProcessor c (Edition::instrument);
    c.loadStateXml (*again, false);
    EXPECT_EQ (c.chopPattern, nullptr);
    EXPECT_EQ (c.customPattern, nullptr);
}

TEST (StateReader, ThemeAndLocksAreKeptOnlyWhenAsked)
{
    QuillonAudioProcessor p (Edition::instrument);
    p.setTheme (2);
    p.setLock (1, true);

    const juce::XmlElement empty ("Quillon");
    // true keeps the present theme and locks even though the empty document has neither; false
    // resets them to theme 0 and no locks.
    p.loadStateXml (empty, true);
    EXPECT_EQ (p.theme, 2);
    EXPECT_TRUE (p.locks[1]);

    p.loadStateXml (empty, false);
    EXPECT_EQ (p.theme, 0);
    EXPECT_FALSE (p.locks[1]);
}

TEST (StateReader, LineTextsStretchOrFallBack)
{
    QuillonAudioProcessor p (Edition::instrument);
    // Point 700 of Build before the load, for comparison once the single value has been rejected.
    const auto lane0 = lanePoint (p, ql::laneBuild, 700);

    auto doc = p.stateXml (false);
    doc->setAttribute ("lane_vol", lineText (512, [] (int i) { return (float) (i % 2); }));
    doc->setAttribute ("lane_build", "0.25");  // a single value counts as missing
    doc->setAttribute ("lane_pitch", "0.9");
    doc->removeAttribute ("lane_reverb");
    p.loadStateXml (*doc, false);

    // 512 values: each fills two points.
    EXPECT_EQ (lanePoint (p, ql::laneVol, 0), 0.0f);
    EXPECT_EQ (lanePoint (p, ql::laneVol, 1), 0.0f);
    EXPECT_EQ (lanePoint (p, ql::laneVol, 2), 1.0f);
    EXPECT_EQ (lanePoint (p, ql::laneVol, 3), 1.0f);
    EXPECT_EQ (lanePoint (p, ql::laneBuild, 700), lane0);
    // A single value does not count as a line: after the load, pitch reads flat 0.5 and the
    // removed reverb lane flat 1.0.
    expectFlat (p, ql::lanePitch, 0.5f, "pitch");
    expectFlat (p, ql::laneReverb, 1.0f, "reverb");
}

// An undrawn hit-rate lane is rebuilt as hitFrom + (hitTo - hitFrom) × line, using the Dry/Wet
// line when masterOn is 1 and the build otherwise.
TEST (StateReader, UndrawnHitRateLaneFollowsTheRateRange)
{
    QuillonAudioProcessor p (Edition::instrument);
    setParam (p, "hitFrom", 0.2f);
    setParam (p, "hitTo", 0.6f);

    auto doc = p.stateXml (false);
    doc->setAttribute ("custom_hitRate", "0");
    // A step line: 0 for points below 512, 1 from there on, so hit rate reads 0.2 at point 100 and
    // 0.6 at 900.
    doc->setAttribute ("lane_build", lineText (1024, [] (int i) { return i < 512 ? 0.0f : 1.0f; }));

    // Both the attribute and the parameter child say on, so the lane is taken from the Dry/Wet
    // line whichever of the two the reader goes by.
    doc->setAttribute ("master", "1");
    setParamChild (*doc, "masterOn", "1");
    p.loadStateXml (*doc, false);
    EXPECT_TRUE (p.laneDrawn[ql::laneHitRate].load());
    EXPECT_NEAR (lanePoint (p, ql::laneHitRate, 100), 0.2f, 1e-6f); // along the Dry/Wet line
    EXPECT_NEAR (lanePoint (p, ql::laneHitRate, 900), 0.6f, 1e-6f);

    setParamChild (*doc, "masterOn", "0");
    p.loadStateXml (*doc, false);
    EXPECT_NEAR (lanePoint (p, ql::laneHitRate, 1023), 0.6f, 1e-6f); // along the build
    EXPECT_NEAR (lanePoint (p, ql::laneHitRate, 0), 0.2f, 1e-6f);
    // Along the build ramp, point 100 gives 0.2 + 0.4 × 100 / 1023 ≈ 0.2391.
    EXPECT_NEAR (lanePoint (p, ql::laneHitRate, 100), 0.2f + 0.4f * 100.0f / 1023.0f, 1e-5f);
}

TEST (StateReader, SlotsInUseAndTheSelection)
{
    QuillonAudioProcessor p (Edition::instrument);
    auto doc = p.stateXml (false);
    // "slots" says 2, but a source in slot 3 raises the count to 4.
    doc->setAttribute ("slots", 2);
    doc->setAttribute ("slot3", "builtin:7");
    p.loadStateXml (*doc, false);
    EXPECT_EQ (p.usedSlots, 4);

    doc->setAttribute ("slots", 3);
    doc->setAttribute ("slot3", "");
    // After this load only 3 slots are in use, so selection 4 comes back as 2 and slot 3 has no
    // sample.
    ProcessorTestAccess::model (p).selectedSlot = 4;
    p.loadStateXml (*doc, false);
    EXPECT_EQ (p.usedSlots, 3);
    EXPECT_EQ (p.selectedSlot, 2);
    EXPECT_EQ (p.slotSamples[3], nullptr);

    // A document without "slot0" or "sample" keeps the first slot's sound.
    doc->removeAttribute ("slot0");
    const auto first = p.slotSamples[0];
    p.loadStateXml (*doc, false);
    EXPECT_EQ (p.slotSamples[0], first);
}
} // namespace

// Checks that the parameter children match the library's own createXml of the tree, element by
// element and in order, including extra properties, binary data and a nested child.
TEST (StateWriter, ParametersAreWrittenAsTheLibraryConvertsTheTree)
{
    // Whatever the parameter tree holds (a loaded document's own attributes, numbers of every
    // kind, binary data) comes out as the library's own conversion gives it, children in order.
    QuillonAudioProcessor p (Edition::instrument);
    auto& tree = p.apvts.state;
    tree.setProperty ("aDouble", 0.1, nullptr);
    tree.setProperty ("anInt", -7, nullptr);
    tree.setProperty ("aBool", true, nullptr);
    tree.setProperty ("aText", "a & b", nullptr);
    // The bytes include 0 and 255; the test expects the block under the attribute name
    // "base64:aBlock".
    const char bytes[] = { 1, 2, 3, 0, (char) 255 };
    tree.setProperty ("aBlock", juce::var (juce::MemoryBlock (bytes, sizeof (bytes))), nullptr);
    // Child 3 of the tree gets a block, a third and a grandchild whose text holds XML markup
    // characters.
    auto child = tree.getChild (3);
    child.setProperty ("aBlock", juce::var (juce::MemoryBlock (bytes, sizeof (bytes))), nullptr);
    child.setProperty ("aDouble", 1.0 / 3.0, nullptr);
    child.appendChild (juce::ValueTree ("GRANDCHILD").setProperty ("x", "<&>", nullptr), nullptr);
    // Set through the parameter so that swing's child holds a value other than its default.
    p.apvts.getParameter ("swing")->setValueNotifyingHost (0.37f);

    const auto library = p.apvts.copyState().createXml();
    const auto doc = p.stateXml (false);
    ASSERT_NE (library, nullptr);

    ASSERT_EQ (doc->getNumChildElements(), library->getNumChildElements());
    for (int i = 0; i < library->getNumChildElements(); ++i)
        ASSERT_TRUE (doc->getChildElement (i)->isEquivalentTo (library->getChildElement (i), false)) << i;

    // The tree's attributes come first, in its order; the writer sets the model's after them.
    for (int i = 0; i < library->getNumAttributes(); ++i)
    {
        ASSERT_EQ (doc->getAttributeName (i), library->getAttributeName (i)) << i;
        EXPECT_EQ (doc->getAttributeValue (i), library->getAttributeValue (i)) << library->getAttributeName (i);
    }
    EXPECT_TRUE (doc->hasAttribute ("base64:aBlock"));

    // The key and the host block, written from the tree directly, are the text of that document.
    EXPECT_EQ (p.compareKey().toStdString(), ql::stateDocument::singleLineText (*p.stateXml (true), false));
    juce::MemoryBlock block, expected;
    p.getStateInformation (block);
    // Without "edited" set to 1, the expected block would not match the host block.
    doc->setAttribute ("edited", 1); // the host's block marks the edits above as not saved
    juce::AudioProcessor::copyXmlToBinary (*doc, expected);
    EXPECT_EQ (block, expected);
}
