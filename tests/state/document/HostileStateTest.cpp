// Corrupt and hostile state documents: wrong types, huge and non-finite numbers, missing
// children, foreign roots and sample paths that must not be opened. Each loads without a crash
// and with the values the reader's rules give. HOME points at a temporary folder.

#include "support/ProcessorTestAccess.h"
#include "DocumentKit.h"
#include "support/TempHome.h"
#include "state/StateDocument.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>

namespace
{
using namespace documentkit;

struct HostileState : ::testing::Test
{
    testaudio::TempHome home;
    QuillonAudioProcessor p { Edition::instrument };

    std::unique_ptr<juce::XmlElement> current() const { return p.stateXml (false); }
};

TEST_F (HostileState, HugeAndUnreadableNumbersSaturateOrReadZero)
{
    auto doc = current();
    doc->setAttribute ("theme", "99999999999999999999999");
    doc->setAttribute ("shape", "-99999999999999999999");
    doc->setAttribute ("seqPattern", "4294967296");
    doc->setAttribute ("midiMelody", "12abc");
    doc->setAttribute ("shaper", "-5");
    doc->setAttribute ("locks", "x");
    doc->setAttribute ("slots", "five");
    doc->setAttribute ("laneModel", "99999999999999999999"); // far in the future: nothing converts
    doc->setAttribute ("seq", "99999999999,-1e300,nan,7");
    doc->setAttribute ("lane_pan", lineText (1024, [] (int i) { return i % 2 == 0 ? 5.0f : -3.0f; }));
    doc->setAttribute ("lane_gate", "nan,inf,1e40,-inf,0.5");
    doc->setAttribute ("sc2", lineText (256, [] (int) { return 7.0f; }));
    setParamChild (*doc, "out", "nan");
    setParamChild (*doc, "dryWet", "inf");
    setParamChild (*doc, "reverb", "1e300");
    setParamChild (*doc, "swing", "-1e999");
    setParamChild (*doc, "pattern", "1e39");
    setParamChild (*doc, "hp", "banana");

    p.loadStateXml (*doc, false);

    EXPECT_EQ (p.theme, 5);
    EXPECT_EQ (p.masterShape, -1);
    EXPECT_EQ (p.seqPatternIndex, 32);
    EXPECT_EQ (p.melodyIndex, 9);
    EXPECT_EQ (p.shaperIndex, -1);
    EXPECT_FALSE (p.locks[0]);
    EXPECT_EQ (p.usedSlots, 1);
    EXPECT_EQ (p.seqSteps[0].load(), 24);
    EXPECT_EQ (p.seqSteps[1].load(), -1); // "-1e300" is an integer -1 followed by text
    EXPECT_EQ (p.seqSteps[2].load(), 0);
    EXPECT_EQ (p.seqSteps[3].load(), 7);
    EXPECT_EQ (lanePoint (p, ql::lanePan, 0), 1.0f);
    EXPECT_EQ (lanePoint (p, ql::lanePan, 1), 0.0f);
    for (int i = 0; i < ql::laneResolution; ++i)
        ASSERT_TRUE (lanePoint (p, ql::laneGate, i) >= 0.0f && lanePoint (p, ql::laneGate, i) <= 1.0f);
    EXPECT_EQ (lanePoint (p, ql::laneGate, 0), 0.0f);    // nan
    EXPECT_EQ (lanePoint (p, ql::laneGate, 500), 0.0f);  // 1e40 does not fit a float
    EXPECT_EQ (lanePoint (p, ql::laneGate, 1023), 0.5f);
    EXPECT_EQ (p.shaperCurve[2][100].load(), 1.0f);

    // Parameters that read as infinite or NaN read 0, clamped into their ranges.
    for (const auto* id : { "out", "dryWet", "reverb", "swing", "pattern", "hp" })
    {
        const auto* parameter = p.apvts.getParameter (id);
        EXPECT_TRUE (std::isfinite (parameter->getValue())) << id;
        EXPECT_EQ (param (p, id), parameter->convertFrom0to1 (parameter->convertTo0to1 (0.0f))) << id;
    }
}

TEST_F (HostileState, SlotsInUseStayWithinTheFiveSlots)
{
    // The editor indexes the slot arrays by the count in use: whatever the document says, it
    // stays 1..5, and never below the highest slot that holds a sound.
    const struct
    {
        const char* slots;
        bool thirdSlotFilled;
        int expected;
    } cases[] {
        { "3", false, 3 },           { "9", false, 5 },     { "5", false, 5 },
        { "0", false, 1 },           { "-3", false, 1 },    { "-99999999999", false, 1 },
        { "99999999999", false, 5 }, { "nan", false, 1 },   { "", false, 1 },
        { "1", true, 3 },            { "-7", true, 3 },     { "6", true, 5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.slots) + (c.thirdSlotFilled ? " with slot 3 filled" : ""));
        auto doc = current();
        doc->setAttribute ("slots", c.slots);
        doc->setAttribute ("slot2", c.thirdSlotFilled ? "builtin:4" : "");
        ProcessorTestAccess::model (p).selectedSlot = 4;
        p.loadStateXml (*doc, false);

        EXPECT_EQ (p.usedSlots, c.expected);
        EXPECT_GE (p.selectedSlot, 0);
        EXPECT_LT (p.selectedSlot, p.usedSlots);
    }
}

TEST_F (HostileState, PatternTextsAreFilteredLikeEdits)
{
    auto doc = current();
    doc->setAttribute ("hits", "0;2147483648;nan,inf,-1,3.5,1e300:4,0.5:99,0.5");
    doc->setAttribute ("chops", "99999999999;-4;-1;0:1:0.5,99999999999:2:1,-1:2:1,3:13:nan");
    doc->setAttribute ("notes", "99;1e300:1:0,1.0000:0.0000:99,40.0000:1.0000:3,0.5000:-1:-99");
    doc->setAttribute ("laneLfos", "pan:1:1:99999999999:1e40:-5,hp:x:y:z");
    removeParamChildren (*doc, "lfo_"); // so the list is read

    p.loadStateXml (*doc, false);

    // Hits: the bar count saturates; items that are not beats in the build are dropped, the rest
    // sorted and finite.
    ASSERT_NE (p.customPattern, nullptr);
    EXPECT_EQ (p.customPattern->bars, 2147483647);
    for (const auto& h : p.customPattern->hits)
        ASSERT_TRUE (std::isfinite (h.time) && std::isfinite (h.duration) && h.time >= 0.0);
    modelkit::expectTimes (modelkit::timesOf (p.customPattern->hits), { 0.0, 0.5, 3.5 });

    ASSERT_NE (p.chopPattern, nullptr);
    EXPECT_EQ (p.chopPattern->bars, 32);
    EXPECT_EQ (p.chopPattern->steps.size(), 32u * 16u);
    EXPECT_EQ (p.chopPattern->steps[0].rows[0], 1);
    EXPECT_EQ (p.chopPattern->steps[3].rows[3], 12);
    EXPECT_EQ (p.chopPattern->steps[3].threshold, 0.0f);

    // Notes: 8 bars at most, inside the loop, within two octaves, sorted.
    ASSERT_NE (p.notePattern, nullptr);
    EXPECT_EQ (p.notePattern->bars, 8);
    ASSERT_EQ (p.notePattern->notes.size(), 2u);
    EXPECT_EQ (p.notePattern->notes[0].start, 0.5);
    EXPECT_EQ (p.notePattern->notes[0].note, -24);
    EXPECT_EQ (p.notePattern->notes[0].length, 1.0 / 32.0);
    EXPECT_EQ (p.notePattern->notes[1].start, 1.0);
    EXPECT_EQ (p.notePattern->notes[1].note, 24);

    EXPECT_EQ (param (p, "lfo_pan_on"), 1.0f);
    EXPECT_EQ (param (p, "lfo_pan_shape"), 8.0f);
    EXPECT_EQ (param (p, "lfo_pan_rate"), 0.0f);
    EXPECT_EQ (param (p, "lfo_pan_depth"), 0.0f);
}

TEST_F (HostileState, MissingChildrenAndForeignRootsStillLoad)
{
    setParam (p, "reverb", 0.1f);
    setParam (p, "tempo", 90.0f);

    // No children at all: every parameter at its default (the lane switches, without a "masterOn"
    // parameter, come from their attributes of old), the first slot kept.
    juce::XmlElement bare ("Something");
    bare.setAttribute ("laneModel", 6);
    const auto first = p.slotSamples[0];
    p.loadStateXml (bare, false);

    for (auto* parameter : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (! ranged->paramID.startsWith ("on_") && ranged->paramID != "masterOn")
                ASSERT_NEAR (ranged->getValue(), ranged->getDefaultValue(), 1e-6f) << ranged->paramID;
    EXPECT_EQ (p.slotSamples[0], first);

    // Whatever the root is called, the state stays the parameter state's own type.
    auto doc = current();
    doc->setTagName ("Other");
    setParamChild (*doc, "reverb", "0.25");
    p.loadStateXml (*doc, false);
    EXPECT_EQ (param (p, "reverb"), 0.25f);
    EXPECT_EQ (p.stateXml (false)->getTagName(), "Quillon");
    EXPECT_EQ (p.apvts.state.getType().toString(), "Quillon");

    // Children of other tags, values missing, nested junk: nothing breaks.
    auto junk = current();
    junk->createNewChildElement ("PARAM")->setAttribute ("id", "noSuchParameter");
    junk->createNewChildElement ("PARAM");
    junk->createNewChildElement ("Nested")->createNewChildElement ("Deeper")->addTextElement ("text");
    setParamChild (*junk, "reverb", "");
    p.loadStateXml (*junk, false);
    EXPECT_EQ (param (p, "reverb"), 0.0f);
    EXPECT_NE (p.stateXml (false), nullptr);
}

TEST_F (HostileState, SampleSourcesOpenOnlyRegularAudioFiles)
{
    const auto folder = home.home().getChildFile ("samples");
    ASSERT_TRUE (folder.createDirectory());

    const auto pipe = folder.getChildFile ("pipe.wav");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const auto notAudio = folder.getChildFile ("notes.txt");
    ASSERT_TRUE (notAudio.replaceWithText ("not a sound"));
    const auto folderNamedWav = folder.getChildFile ("dir.wav");
    ASSERT_TRUE (folderNamedWav.createDirectory());
    const auto missing = folder.getChildFile ("gone.wav");

    const struct
    {
        juce::String source;
        bool keepsSource; // shown as missing with its reference, else an empty slot
    } cases[] {
        { "file:" + pipe.getFullPathName(), true },  // would block if it were opened
        { "file:" + notAudio.getFullPathName(), true },
        { "file:" + folderNamedWav.getFullPathName(), true },
        { "file:" + missing.getFullPathName(), true },
        { "file:relative/kick.wav", true },
        { "file:~/kick.wav", true },
        { "builtin:99999999999", false },
        { "builtin:-1", false },
        { "ftp://example.invalid/kick.wav", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.source);
        p.loadBuiltin (1, 3); // something the document must replace
        auto doc = current();
        doc->setAttribute ("slot1", c.source);
        doc->setAttribute ("slots", 1);
        p.loadStateXml (*doc, false);

        EXPECT_EQ (p.slotSamples[1], nullptr);
        EXPECT_EQ (p.slotSources[1], c.keepsSource ? c.source : juce::String());
        EXPECT_EQ (p.usedSlots, c.keepsSource ? 2 : 1);

        // Saving again keeps the reference of a sample that is not here.
        EXPECT_EQ (p.stateXml (false)->getStringAttribute ("slot1"), c.keepsSource ? c.source : juce::String());
    }
}
} // namespace

TEST (HostileValues, UnusableAreThoseBeyondAFloatOrNotFinite)
{
    const std::string forty = "1" + std::string (39, '0');                  // 1e39, digits only
    const std::string thirtyTwo (32, '9');                                   // below 1e32
    const std::pair<std::string, bool> cases[] = {
        { "0.5", false },
        { "-12.0", false },
        { "", false },
        { "-", false },
        { "1.2.3", false },
        { thirtyTwo, false },
        { thirtyTwo + ".5", false },
        { "340282340000000000000000000000000000000", false }, // just below the largest float
        { "340282360000000000000000000000000000000", true },  // just above it
        { forty, true },
        { "-" + forty, true },
        { "1e39", true },
        { "3.5e38", true },
        { "nan", true },
        { "-inf", true },
        { "1e999", true },
        { "banana", false },
    };
    for (const auto& [text, unusable] : cases)
        EXPECT_EQ (ql::stateDocument::isUnusableValue (juce::String (text)), unusable) << text;
}
