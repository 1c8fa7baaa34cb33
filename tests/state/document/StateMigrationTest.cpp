// Documents of every older model the reader recognises, each written here in that model's form,
// and the values they migrate to. HOME points at a temporary folder.

#include "DocumentKit.h"
#include "processor/slots/SampleFiles.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace
{
using namespace documentkit;

/** A document of lane model `laneModel` in the form of its time: the present form of the
    document with its version stamped down; before lane model 4 the lane switches and lane LFOs
    were attributes only ("on_" + id, "master", "laneLfos"), not parameters. Its lines carry
    recognisable values for the lanes the conversions touch. */
std::unique_ptr<juce::XmlElement> documentOfModel (int laneModel)
{
    QuillonAudioProcessor source (Edition::instrument);
    auto doc = source.stateXml (false);

    doc->setAttribute ("laneModel", laneModel);
    doc->setAttribute ("lane_vol", flatLine (1024, 0.5f));
    doc->setAttribute ("custom_vol", "1");
    doc->setAttribute ("lane_width", flatLine (1024, 0.4f));
    doc->setAttribute ("custom_width", "1");
    doc->setAttribute ("lane_hp", flatLine (1024, 0.6f));
    doc->setAttribute ("custom_hp", "1");
    doc->setAttribute ("lane_lp", flatLine (1024, 0.2f));
    doc->setAttribute ("custom_lp", "1");
    doc->setAttribute ("hits", "0;8;0.0000,2.0000:4.0000"); // a long hit
    setParamChild (*doc, "volStart", "-24");
    setParamChild (*doc, "tk_lo_hp", "0.4");
    setParamChild (*doc, "tk_hi_lp", "1");
    setParamChild (*doc, "mod1Target", "1");  // low-pass sweep
    setParamChild (*doc, "mod1Depth", "0.8");
    setParamChild (*doc, "mod2Target", "5");  // any other target
    setParamChild (*doc, "mod2Depth", "0.8");

    if (laneModel < 4)
    {
        removeParamChildren (*doc, "on_");
        removeParamChildren (*doc, "masterOn");
        removeParamChildren (*doc, "lfo_");
        doc->setAttribute ("on_reverb", "1");
        doc->setAttribute ("on_gate", "0");
        doc->setAttribute ("master", "0");
        doc->setAttribute ("laneLfos", "hp:1:0:3:0.2500:0.7500:1:0.9000,gate:1:1:2:0.1000:0.2000,nolane:1:1:1:1:1");
    }

    return doc;
}

struct Expected
{
    int laneModel;
    float vol, width, hp, lp;   // lane values after reading
    float volStart;             // dB
    float tkLoHp, tkHiLp, mod1Depth;
    bool loops;                 // the long hit switched "Loop" on
};

TEST (StateMigration, EachLaneModelConvertsWhatItLacks)
{
    const Expected cases[] {
        // 2: volume floor and start volume, width, loops, filters
        { 2, 0.52f, 0.7f, 0.51f, 0.32f, -25.0f, 0.34f, 0.85f, 0.68f, true },
        // 3: width, loops, filters
        { 3, 0.5f, 0.7f, 0.51f, 0.32f, -24.0f, 0.34f, 0.85f, 0.68f, true },
        // 4: loops, filters
        { 4, 0.5f, 0.4f, 0.51f, 0.32f, -24.0f, 0.34f, 0.85f, 0.68f, true },
        // 5: filters only
        { 5, 0.5f, 0.4f, 0.51f, 0.32f, -24.0f, 0.34f, 0.85f, 0.68f, false },
        // 6: nothing
        { 6, 0.5f, 0.4f, 0.6f, 0.2f, -24.0f, 0.4f, 1.0f, 0.8f, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("laneModel " + std::to_string (c.laneModel));
        QuillonAudioProcessor p (Edition::instrument);
        p.loadStateXml (*documentOfModel (c.laneModel), false);

        expectFlat (p, ql::laneVol, c.vol, "vol");
        expectFlat (p, ql::laneWidth, c.width, "width");
        expectFlat (p, ql::laneHp, c.hp, "hp");
        expectFlat (p, ql::laneLp, c.lp, "lp");
        EXPECT_NEAR (param (p, "volStart"), c.volStart, 0.01f);
        EXPECT_NEAR (param (p, "tk_lo_hp"), c.tkLoHp, 1e-5f);
        EXPECT_NEAR (param (p, "tk_hi_lp"), c.tkHiLp, 1e-5f);
        EXPECT_NEAR (param (p, "mod1Depth"), c.mod1Depth, 1e-5f);
        EXPECT_NEAR (param (p, "mod2Depth"), 0.8f, 1e-5f);
        for (int slot = 0; slot < ql::numSlots; ++slot)
            EXPECT_EQ (param (p, QuillonAudioProcessor::slotParamId (slot, "Loop").toRawUTF8()), c.loops ? 1.0f : 0.0f);

        if (c.laneModel < 4)
        {
            // Switches and lane LFOs from their attributes.
            EXPECT_EQ (param (p, "on_reverb"), 1.0f);
            EXPECT_EQ (param (p, "on_gate"), 0.0f);
            EXPECT_EQ (param (p, "masterOn"), 0.0f);
            EXPECT_EQ (param (p, "pitchAmt"), 1.0f);
            EXPECT_EQ (param (p, "lfo_hp_on"), 1.0f);
            EXPECT_EQ (param (p, "lfo_hp_sync"), 0.0f);
            EXPECT_EQ (param (p, "lfo_hp_shape"), 3.0f);
            EXPECT_NEAR (param (p, "lfo_hp_rate"), 0.25f, 1e-6f);
            EXPECT_NEAR (param (p, "lfo_hp_depth"), 0.75f, 1e-6f);
            EXPECT_EQ (param (p, "lfo_hp_ramp"), 1.0f);
            EXPECT_NEAR (param (p, "lfo_hp_to"), 0.9f, 1e-6f);
            EXPECT_EQ (param (p, "lfo_gate_ramp"), 0.0f);
            EXPECT_NEAR (param (p, "lfo_gate_to"), 5.0f / 9.0f, 1e-6f);
        }
    }
}

TEST (StateMigration, StartVolumeOfLaneModelTwoStopsAtTheFloor)
{
    auto doc = documentOfModel (2);
    setParamChild (*doc, "volStart", "-29.5");

    QuillonAudioProcessor p (Edition::instrument);
    p.loadStateXml (*doc, false);
    EXPECT_NEAR (param (p, "volStart"), -30.0f, 0.01f);
}

TEST (StateMigration, GridOffsetsBeforeOnGridMovedToEleven)
{
    const struct
    {
        const char* offsetModel; // nullptr: absent
        const char* stored;
        float expected;
    } cases[] {
        { nullptr, "0", 11.0f }, { nullptr, "3", 14.0f }, { "1", "2.5", 13.0f }, // ties to even
        { nullptr, "-4", 11.0f }, { "2", "3", 3.0f },
    };

    for (const auto& c : cases)
    {
        auto doc = documentOfModel (6);
        doc->removeAttribute ("offsetModel");
        if (c.offsetModel != nullptr)
            doc->setAttribute ("offsetModel", c.offsetModel);
        setParamChild (*doc, "offset", c.stored);

        QuillonAudioProcessor p (Edition::instrument);
        p.loadStateXml (*doc, false);
        EXPECT_EQ (param (p, "offset"), c.expected) << c.stored;
    }
}

TEST (StateMigration, OldestDocumentsUpgradeTheirLanesSlotAndBuildLine)
{
    testaudio::TempHome home;
    const auto wavFile = home.home().getChildFile ("old snare.wav");
    juce::WavAudioFormat wav;
    samplefiles::write (wavFile, wav, 1, 4000, 44100.0, 16);

    // The knob-based model: no versions, the Dry/Wet line in "curve", the first slot's file as a
    // plain path, switches and lane LFOs as attributes, a few parameters.
    juce::XmlElement doc ("Quillon");
    doc.setAttribute ("curve", lineText (256, [] (int i) { return (float) i / 255.0f; }));
    doc.setAttribute ("lane_pitch", flatLine (1024, 0.5f));
    doc.setAttribute ("custom_pitch", "1");
    doc.setAttribute ("lane_vol", flatLine (1024, 0.5f));
    doc.setAttribute ("custom_vol", "1");
    doc.setAttribute ("lane_hp", flatLine (1024, 0.6f));
    doc.setAttribute ("custom_hp", "1");
    doc.setAttribute ("lane_bomber", flatLine (1024, 0.3f));
    doc.setAttribute ("on_bomber", "1");
    doc.setAttribute ("laneLfos", "pitch:1:1:0:0.5000:0.5000");
    doc.setAttribute ("sample", wavFile.getFullPathName());
    doc.setAttribute ("hits", "0;8;1.0000:2.0000");
    setParamChild (doc, "pitch", "24");
    setParamChild (doc, "pitchAmt", "0.3");
    setParamChild (doc, "volStart", "-24");
    setParamChild (doc, "offset", "3");

    QuillonAudioProcessor p (Edition::instrument);
    p.loadStateXml (doc, false);

    // The Dry/Wet line from "curve", stretched from 256 values.
    EXPECT_NEAR (lanePoint (p, ql::laneBuild, 4), 1.0f / 255.0f, 5e-4f);
    EXPECT_NEAR (lanePoint (p, ql::laneBuild, 1023), 1.0f, 5e-4f);

    // The pitch range widened to the bend (24 st), the drawn pitch line scaled into it.
    EXPECT_EQ (param (p, "pitch"), 24.0f);
    EXPECT_EQ (param (p, "pitchAmt"), 1.0f);
    expectFlat (p, ql::lanePitch, 0.75f, "pitch");
    EXPECT_NEAR (param (p, "lfo_pitch_depth"), 0.25f, 1e-6f); // scaled with the line

    // Volume on its floor and new scale; the BOMBER lane flat and off; filters narrowed.
    expectFlat (p, ql::laneVol, 0.52f, "vol");
    EXPECT_NEAR (param (p, "volStart"), -25.0f, 0.01f);
    expectFlat (p, ql::laneBomber, 1.0f, "bomber");
    EXPECT_EQ (param (p, "on_bomber"), 0.0f);
    expectFlat (p, ql::laneHp, 0.51f, "hp");

    EXPECT_EQ (param (p, "offset"), 14.0f);
    EXPECT_EQ (p.slotSources[0], "file:" + wavFile.getFullPathName());
    EXPECT_NE (p.slotSamples[0], nullptr);
    EXPECT_EQ (param (p, "s4Loop"), 1.0f);
}
TEST (StateMigration, LegacyDocumentsWithoutTheDryWetSwitchHaveItOn)
{
    // Before the lane switches were parameters, a document without a "master" attribute had the
    // Dry/Wet line on; one that says "0" has it off.
    const struct
    {
        const char* master; // null: no attribute
        float expected;
    } cases[] { { nullptr, 1.0f }, { "1", 1.0f }, { "0", 0.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.master == nullptr ? "absent" : c.master);
        auto doc = documentOfModel (3);
        removeParamChildren (*doc, "masterOn");
        doc->removeAttribute ("master");
        if (c.master != nullptr)
            doc->setAttribute ("master", c.master);

        QuillonAudioProcessor p (Edition::instrument);
        setParam (p, "masterOn", 1.0f - c.expected); // the opposite, so the load must set it
        p.loadStateXml (*doc, false);
        EXPECT_EQ (param (p, "masterOn"), c.expected);
    }
}
} // namespace
