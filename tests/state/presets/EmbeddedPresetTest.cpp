// The embedded preset: factory preset 116 shipped as a preset file in an older document form. The
// file in resources/ was written by the disabled test at the end of this file; the other tests load
// it as the plug-in does and check what the switch makes of it.

#include "support/ProcessorTestAccess.h"
#include "PresetKit.h"

#include "state/StateText.h"

#include <BinaryData.h>

#include <cmath>
#include <map>

using namespace presetkit;

namespace
{
const char* const resourceName = "Melodic__332_Octave_Hook_Rise_vlpreset";
const char* const resourceFileName = "Melodic - 3-3-2 Octave Hook Rise.vlpreset";

/** The fifteen parameters a switch to the embedded preset leaves as they are. */
const char* const keepList[] { "trigMode", "trigThresh", "offset", "macroMode", "preview", "midiOnly", "tempo", "input",
                               "fxMode",   "startBar",   "buildOn", "out",      "build",   "limOn",    "ceiling" };

std::unique_ptr<juce::XmlElement> resourceDocument()
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (resourceName, size);
    if (data == nullptr)
        return nullptr;
    return juce::parseXML (juce::String::fromUTF8 (data, size));
}

/** The state the embedded file stands for, made the way the file was made. */
void makeEmbeddedState (QuillonAudioProcessor& p)
{
    p.applyFactoryPreset (embeddedFactoryIndex);
    p.applySeqPattern (4);
    ProcessorTestAccess::model (p).masterShape = -1;
    ProcessorTestAccess::model (p).melodyIndex = 0;
}

//==============================================================================
// The older form: lane model 3, before the width lane's floor, the loop switch for long hits and the
// narrower filter ranges; no offset model. Each lane conversion the reader applies to such a
// document is undone here, so the file loads as the state it was written from.

constexpr float filterRangeScale = 0.85f;

float unit (float v)
{
    return std::clamp (v, 0.0f, 1.0f);
}

void mapLine (juce::XmlElement& doc, const juce::String& name, float (*map) (float))
{
    auto values = ql::stateText::textToFloats (doc.getStringAttribute (name));
    doc.setAttribute (name, ql::stateText::floatsToText ([&] (int i) { return unit (map (values[(size_t) i])); },
                                                         (int) values.size()));
}

juce::XmlElement* paramChild (juce::XmlElement& doc, const juce::String& id)
{
    for (auto* child : doc.getChildWithTagNameIterator ("PARAM"))
        if (child->getStringAttribute ("id") == id)
            return child;
    return nullptr;
}

void mapParam (juce::XmlElement& doc, const juce::String& id, float (*map) (float))
{
    if (auto* child = paramChild (doc, id))
        child->setAttribute ("value", (double) unit (map ((float) child->getDoubleAttribute ("value"))));
}

void toOlderForm (juce::XmlElement& doc)
{
    for (const auto* name : { "offsetModel", "hits", "preset", "theme", "locks", "midiMap" })
        doc.removeAttribute (name);
    doc.setAttribute ("laneModel", 3);

    mapLine (doc, "lane_width", [] (float v) { return 2.0f * v - 1.0f; });
    mapLine (doc, "lane_hp", [] (float v) { return v / filterRangeScale; });
    mapLine (doc, "lane_lp", [] (float v) { return 1.0f - (1.0f - v) / filterRangeScale; });
    for (const auto* id : { "tk_lo_hp", "tk_hi_hp", "tk_lo_lp", "tk_hi_lp" })
        mapParam (doc, id, [] (float v) { return v / filterRangeScale; });
    for (int k = 1; k <= 3; ++k)
    {
        const auto mod = "mod" + juce::String (k);
        const auto target = paramChild (doc, mod + "Target")->getDoubleAttribute ("value");
        if (target == 0.0 || target == 1.0) // the filter sweeps
            mapParam (doc, mod + "Depth", [] (float v) { return v / filterRangeScale; });
    }

    // The parameters the plug-in fills in with its own values when it loads the file.
    for (const auto* id : keepList)
        paramChild (doc, id)->removeAttribute ("value");
}

TEST (EmbeddedPreset, IsAResourceInTheOlderPresetFileForm)
{
    EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename (resourceName), resourceFileName);
    EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename ("noSuchResource"), nullptr);
    int size = -1;
    EXPECT_EQ (BinaryData::getNamedResource ("", size), nullptr);
    EXPECT_EQ (size, 0);

    const auto doc = resourceDocument();
    ASSERT_NE (doc, nullptr);
    EXPECT_EQ (doc->getTagName(), "Quillon");
    EXPECT_EQ (doc->getStringAttribute ("laneModel"), "3");
    for (const auto* absent : { "offsetModel", "hits", "theme", "locks", "preset" })
        EXPECT_FALSE (doc->hasAttribute (absent)) << absent;

    const std::map<juce::String, juce::String> expected {
        { "presetName", "3-3-2 Octave Hook Rise" }, { "presetCategory", "Melodic" }, { "slot0", "builtin:13" },
        { "slot1", "" }, { "slot2", "" }, { "slot3", "" }, { "slot4", "" }, { "slots", "1" }, { "seqPattern", "4" },
        { "shaper", "0" }, { "shape", "-1" }, { "midiMelody", "0" },
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ (doc->getStringAttribute (name, "(absent)"), value) << name;

    for (const auto* id : keepList)
    {
        const auto* child = doc->getChildByAttribute ("id", id);
        ASSERT_NE (child, nullptr) << id;
        EXPECT_FALSE (child->hasAttribute ("value")) << id;
    }
}

TEST (EmbeddedPreset, SwitchingLoadsItAsTheFactoryPresetKeepingHostAndOutputSettings)
{
    testaudio::TempHome home;
    QuillonAudioProcessor reference (Edition::instrument);
    makeEmbeddedState (reference);

    QuillonAudioProcessor p (Edition::instrument);
    const std::map<juce::String, float> kept {
        { "trigMode", 1.0f }, { "trigThresh", -30.0f }, { "offset", 14.0f }, { "macroMode", 1.0f }, { "preview", 1.0f },
        { "midiOnly", 1.0f }, { "tempo", 95.0f },       { "input", 0.5f },   { "fxMode", 2.0f },    { "startBar", 7.0f },
        { "buildOn", 1.0f },  { "out", 0.5f },          { "build", 0.3f },   { "limOn", 0.0f },     { "ceiling", -3.0f },
    };
    for (const auto& [id, value] : kept)
        setParam (p, id, value);
    const auto wanted = [&p] (const juce::String& id, float value)
    {
        auto* parameter = p.apvts.getParameter (id);
        return parameter->convertFrom0to1 (parameter->convertTo0to1 (value));
    };
    setParam (p, "length", 1.0f);
    p.loadBuiltin (2, 40);
    const int counter = p.stateCounter.load();

    const int row = rowOfKind (p, embeddedFactoryIndex);
    ASSERT_TRUE (p.applyPreset (row));

    for (const auto& [id, value] : kept)
        EXPECT_EQ (param (p, id), wanted (id, value)) << id;

    // Everything else is the factory preset, edited as the file was: the sequencer preset, a
    // hand-drawn Dry/Wet line, no edited hits; one sound in the first slot.
    for (auto* parameter : p.getParameters())
    {
        const auto& id = dynamic_cast<juce::RangedAudioParameter*> (parameter)->paramID;
        if (kept.count (id) == 0)
            EXPECT_NEAR (param (p, id), param (reference, id), 2e-3f * std::max (1.0f, std::abs (param (reference, id)))) << id;
    }
    EXPECT_EQ (param (p, "length"), 4.0f);
    for (int lane = 0; lane < ql::numLanes; ++lane)
    {
        // The Dry/Wet line is always saved as a line of its own.
        EXPECT_EQ (p.laneDrawn[(size_t) lane].load(), lane == ql::laneBuild || reference.laneDrawn[(size_t) lane].load()) << lane;
        for (size_t i = 0; i < (size_t) ql::laneResolution; i += 31)
            ASSERT_NEAR (p.laneCurve[(size_t) lane][i].load(), reference.laneCurve[(size_t) lane][i].load(), 1e-3f)
                << "lane " << lane << " point " << i;
    }
    for (size_t k = 0; k < p.seqSteps.size(); ++k)
        EXPECT_EQ (p.seqSteps[k].load(), reference.seqSteps[k].load()) << k;

    EXPECT_EQ (p.seqPatternIndex, 4);
    EXPECT_EQ (p.shaperIndex, 0);
    EXPECT_EQ (p.masterShape, -1);
    EXPECT_EQ (p.melodyIndex, 0);
    EXPECT_EQ (p.customPattern, nullptr);
    EXPECT_EQ (p.slotSources[0], "builtin:13");
    for (size_t slot = 1; slot < (size_t) ql::numSlots; ++slot)
    {
        EXPECT_EQ (p.slotSamples[slot], nullptr) << slot;
        EXPECT_EQ (p.slotSources[slot], "") << slot;
    }
    EXPECT_EQ (p.usedSlots, 1);

    EXPECT_EQ (p.presetIndex, row);
    EXPECT_EQ (p.getCurrentPresetName(), "3-3-2 Octave Hook Rise");
    EXPECT_EQ (p.savedKey, p.compareKey());
    EXPECT_EQ (p.stateCounter.load(), counter + 1);

    // Saved again, the state is in the present form.
    const auto saved = p.stateXml (false);
    EXPECT_EQ (saved->getIntAttribute ("laneModel"), 6);
    EXPECT_EQ (saved->getIntAttribute ("offsetModel"), 2);
}

TEST (EmbeddedPreset, SoundsLockKeepsTheFirstSlotsSample)
{
    testaudio::TempHome home;
    QuillonAudioProcessor p (Edition::instrument);
    p.loadBuiltin (0, 5);
    const auto sample = p.slotSamples[0];
    p.setLock (QuillonAudioProcessor::lockSounds, true);

    ASSERT_TRUE (p.applyPreset (rowOfKind (p, embeddedFactoryIndex)));
    EXPECT_EQ (p.slotSources[0], "builtin:5");
    EXPECT_EQ (p.slotSamples[0], sample); // not even loaded again

    // Without the lock the file's sound comes in.
    p.setLock (QuillonAudioProcessor::lockSounds, false);
    ASSERT_TRUE (p.applyPreset (rowOfKind (p, embeddedFactoryIndex)));
    EXPECT_EQ (p.slotSources[0], "builtin:13");
}

TEST (EmbeddedPreset, DISABLED_WriteResourceFile)
{
    // Run by hand to write the file again:
    //   test_state_presets --gtest_also_run_disabled_tests --gtest_filter=EmbeddedPreset.DISABLED_WriteResourceFile
    testaudio::TempHome home;
    QuillonAudioProcessor p (Edition::instrument);
    makeEmbeddedState (p);

    const auto saved = p.savePreset ("3-3-2 Octave Hook Rise", "Melodic");
    ASSERT_TRUE (saved);
    auto doc = juce::parseXML (saved.file);
    ASSERT_NE (doc, nullptr);
    toOlderForm (*doc);

    const juce::File target (juce::String (VELLICOR_SOURCE_DIR) + "/resources/" + resourceFileName);
    ASSERT_TRUE (doc->writeTo (target));
}
} // namespace
