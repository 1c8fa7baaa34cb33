// The LFO page: lane LFO texts and storage, the From > To controls, COPY and PASTE, BAKE against
// the engine's own lane evaluation, switching an LFO on by touching a knob, lane selection from
// the page, the preset strips and the global LFO's rate texts.

#include "editor/LfoPage.h"
#include "engine/LaneEval.h"
#include "engine/Lfo.h"
#include "state/FactoryPresets.h"
#include "support/EditorKit.h"

#include <gtest/gtest.h>

namespace
{
/** A free-running lane LFO. */
ql::LaneLfo freeLfo (bool on, int shape, float rate, float depth)
{
    // sync is false, so the rate is read on the free Hz scale rather than as a division. Every
    // other field keeps its default.
    ql::LaneLfo lfo;
    lfo.on = on;
    lfo.sync = false;
    lfo.shape = shape;
    lfo.rate = rate;
    lfo.depth = depth;
    return lfo;
}

struct LfoPageFixture : ::testing::Test
{
    editorkit::EditorFixture f { editorkit::Edition::instrument, 1280, 800 };
    QuillonAudioProcessor& processor = f.processor();
    QuillonAudioProcessorEditor& editor = f.editor();
    LfoPage& page = EditorTestAccess::lfoPage (f.editor());

    // Clears the page's shared clipboard, reached through a static accessor, so every test starts
    // with Paste disabled.
    LfoPageFixture()
    {
        editor.showPage (QuillonAudioProcessorEditor::pageLfo);
        LfoPage::clipboard() = {}; // as after loading the plug-in
    }

    // Reads what the processor holds, through makeSettings, not what the widgets show.
    ql::LaneLfo stored (int lane) const { return processor.makeSettings().laneLfos[(size_t) lane]; }
    static juce::String text (juce::Slider& s) { return s.getTextFromValue (s.getValue()); }

    // The ASSERT here returns only from this helper. A failed selection is still reported, but the
    // calling test goes on.
    void select (int lane)
    {
        editor.selectLane (lane);
        ASSERT_EQ (processor.selectedLane, lane);
    }
};

TEST_F (LfoPageFixture, LaneKnobsStoreAndShowTheirValues)
{
    select (ql::lanePitch);
    // Synced knob values are scaled by 9 and rounded to a division index, then stored as index /
    // 9. Free values are stored as they are and shown as 0.05 x 800^value Hz.
    struct Case { bool sync; double rate; float storedRate; const char* rateText; };
    for (const auto c : { Case { true, 0.6, 5.0f / 9.0f, "1/16" },  // 5.4 rounds to the division 5
                          Case { true, 0.5, 4.0f / 9.0f, "1/8T" },  // 4.5: the tie goes to the even 4
                          Case { true, 0.0, 0.0f, "1 bar" },
                          Case { false, 0.5, 0.5f, "1.41 Hz" },     // 0.05 x 800^0.5
                          Case { false, 1.0, 1.0f, "40.0 Hz" },
                          Case { false, 0.0, 0.0f, "0.050 Hz" } })
    {
        SCOPED_TRACE (testing::Message() << c.sync << " " << c.rate);
        page.syncToggle.setToggleState (c.sync, juce::sendNotificationSync);
        page.rateKnob.setValue (c.rate, juce::sendNotificationSync);
        EXPECT_NEAR (stored (ql::lanePitch).rate, c.storedRate, 1.0e-6f);
        EXPECT_EQ (stored (ql::lanePitch).sync, c.sync);
        EXPECT_EQ (text (page.rateKnob), c.rateText);
    }

    struct TextCase { juce::Slider* knob; double value; const char* expected; };
    // Depth shows as a whole percent, so 0.125 shows as 12%. Curve values near zero, such as 0.02
    // and -0.029, read straight. Positive values read late and negative ones early.
    for (const auto c : { TextCase { &page.depthKnob, 0.25, "25%" }, TextCase { &page.depthKnob, 0.125, "12%" },
                          TextCase { &page.curveKnob, 0.02, "straight" }, TextCase { &page.curveKnob, -0.029, "straight" },
                          TextCase { &page.curveKnob, 0.5, "50% late" }, TextCase { &page.curveKnob, -0.3, "30% early" } })
        EXPECT_EQ (c.knob->getTextFromValue (c.value), c.expected);

    // These writes go only to the selected pitch lane.
    page.depthKnob.setValue (0.75, juce::sendNotificationSync);
    page.shapeBox.setSelectedItemIndex (ql::lfoPump, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (stored (ql::lanePitch).depth, 0.75f);
    EXPECT_EQ (stored (ql::lanePitch).shape, ql::lfoPump);
    EXPECT_EQ (stored (ql::laneHp).depth, ql::LaneLfo().depth); // only the selected lane
}

TEST_F (LfoPageFixture, RefreshLoadsTheLaneWithoutWritingBack)
{
    auto lfo = freeLfo (true, ql::lfoSquare, 0.37f, 0.5f); // 0.37 is no division step: a write-back would snap it
    lfo.ramp = true;
    processor.setLaneLfo (ql::laneReverb, lfo);

    // An unchanged lanesCounter shows that loading the lane into the widgets wrote nothing back.
    const int before = processor.lanesCounter.load();
    select (ql::laneReverb);
    EXPECT_EQ (processor.lanesCounter.load(), before);
    EXPECT_TRUE (page.onToggle.getToggleState());
    EXPECT_FALSE (page.syncToggle.getToggleState());
    EXPECT_EQ (page.shapeBox.getSelectedItemIndex(), ql::lfoSquare);
    EXPECT_EQ (page.laneBox.getSelectedId(), ql::laneReverb + 1);
    EXPECT_FLOAT_EQ ((float) page.rateKnob.getValue(), 0.37f);
    // The To knob is visible because the stored LFO has ramp set.
    EXPECT_TRUE (page.toKnob.isVisible());
}

TEST_F (LfoPageFixture, FromToShowsItsKnobsAndWidensTheBlock)
{
    select (ql::laneHp);
    page.rampToggle.setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (page.toKnob.isVisible());
    EXPECT_FALSE (page.curveKnob.isVisible());
    // The knob block spans 150 px without From > To. It widens to 248 px with it, with each rate
    // knob 62 px wide.
    EXPECT_EQ (page.depthKnob.getRight() - page.rateKnob.getX(), 150);

    page.rampToggle.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (stored (ql::laneHp).ramp);
    EXPECT_TRUE (page.toKnob.isVisible());
    EXPECT_TRUE (page.curveKnob.isVisible());
    EXPECT_EQ (page.depthKnob.getRight() - page.rateKnob.getX(), 248);
    EXPECT_EQ (page.rateKnob.getWidth(), 62);

    // The curve knob returns to straight on a double-click.
    EXPECT_TRUE (page.curveKnob.isDoubleClickReturnEnabled());
    EXPECT_EQ (page.curveKnob.getDoubleClickReturnValue(), 0.0);
}

TEST_F (LfoPageFixture, PasteIsOffUntilCopyAndPastesTheLfoSwitchedOn)
{
    page.refresh();
    EXPECT_FALSE (page.pasteButton.isEnabled());
    const auto untouched = stored (ql::laneWidth);
    select (ql::laneWidth);
    page.pasteLaneLfo(); // an empty clipboard only refreshes
    EXPECT_EQ (stored (ql::laneWidth).on, untouched.on);

    processor.setLaneLfo (ql::laneDelay, freeLfo (false, ql::lfoScratch, 0.8f, 0.3f));
    select (ql::laneDelay);
    // The LFO being copied is switched off.
    page.copyButton.onClick();
    EXPECT_TRUE (page.pasteButton.isEnabled());

    select (ql::laneWidth);
    page.pasteButton.onClick();
    const auto pasted = stored (ql::laneWidth);
    // The paste switches the LFO on even though its source was off. The source lane itself stays
    // off.
    EXPECT_TRUE (pasted.on);
    EXPECT_EQ (pasted.shape, ql::lfoScratch);
    EXPECT_FLOAT_EQ (pasted.rate, 0.8f);
    EXPECT_FLOAT_EQ (pasted.depth, 0.3f);
    EXPECT_FALSE (stored (ql::laneDelay).on);
}

/** The lane as the engine plays it now, with the master line's scaling left out. */
std::vector<float> expectedBake (QuillonAudioProcessor& p, int lane)
{
    // Works from a copy of the lanes with the master line off and this lane on. It samples
    // laneResolution points at x = i / 1023. Lane 0 takes the build amount m itself; any other
    // lane evaluates laneAt with m, and each value is clamped to 0..1.
    const auto s = p.makeSettings();
    auto lanes = std::make_unique<ql::Lanes>();
    p.copyLanes (*lanes);
    lanes->masterOn = false;
    lanes->on[(size_t) lane] = true;

    std::vector<float> values;
    for (int i = 0; i < ql::laneResolution; ++i)
    {
        const double x = i / 1023.0;
        const float m = ql::buildAmountAt (s, *lanes, x, p.hostBpm.load());
        values.push_back (juce::jlimit (0.0f, 1.0f, lane == 0 ? m : ql::laneAt (s, *lanes, lane, x, m, p.hostBpm.load())));
    }
    return values;
}

// Reads the lane curve from the processor's atomic values.
std::vector<float> line (QuillonAudioProcessor& p, int lane)
{
    std::vector<float> v;
    for (auto& value : p.laneCurve[(size_t) lane])
        v.push_back (value.load());
    return v;
}

TEST_F (LfoPageFixture, BakeWritesWhatTheLanePlaysAndSwitchesTheLfoOff)
{
    f.setParameter ("masterOn", 1.0f); // the snapshot must not scale the line twice
    f.play (0.0, 140.0, false);          // a tempo of its own for the free-running LFO

    processor.setLaneLfo (ql::lanePan, freeLfo (true, ql::lfoTriangle, 0.3f, 0.8f));
    select (ql::lanePan);

    const auto expected = expectedBake (processor, ql::lanePan);
    // The bake writes the sampled line and switches the LFO off. It also marks the lane drawn,
    // invalidates its points and sets its shape to -1.
    page.bakeButton.onClick();

    EXPECT_EQ (line (processor, ql::lanePan), expected);
    EXPECT_FALSE (stored (ql::lanePan).on);
    EXPECT_EQ (stored (ql::lanePan).shape, ql::lfoTriangle); // the rest stays
    EXPECT_TRUE (processor.laneDrawn[ql::lanePan].load());
    EXPECT_FALSE (processor.pointsValid[ql::lanePan]);
    EXPECT_EQ (processor.laneShape[ql::lanePan], -1);
    EXPECT_FALSE (page.onToggle.getToggleState());

    // With the LFO off the lane is still rewritten with what it plays, and its LFO stays off.
    const auto again = expectedBake (processor, ql::lanePan);
    page.bakeButton.onClick();
    EXPECT_EQ (line (processor, ql::lanePan), again);
    EXPECT_FALSE (stored (ql::lanePan).on);
}

TEST_F (LfoPageFixture, BakeOfTheDryWetLineUnderHostAutomationWritesTheModulatedBuildAmount)
{
    // macroMode 1 with a build value of 0.6 gives the modulated build amount that the test expects
    // to find in the baked line.
    f.setParameter ("macroMode", 1.0f);
    f.setParameter ("build", 0.6f);
    ql::LaneLfo lfo;
    lfo.on = true;
    lfo.shape = ql::lfoSawUp;
    lfo.rate = 0.0f; // one cycle a bar
    lfo.depth = 1.0f;
    processor.setLaneLfo (ql::laneBuild, lfo);
    select (ql::laneBuild);

    page.bakeLaneLfo();
    const auto baked = line (processor, ql::laneBuild);
    const int bars = processor.makeSettings().bars;
    // A quarter into the first bar the saw stands at 0.25: 0.6 x 0.25.
    const int quarterBar = juce::roundToInt (1023.0 / (4.0 * bars));
    EXPECT_NEAR (baked[(size_t) quarterBar], 0.6f * (float) (quarterBar * 4.0 * bars / 1023.0 / 4.0), 1.0e-4f);
    EXPECT_NEAR (baked[0], 0.0f, 1.0e-6f);
    // Baking the build lane resets the master shape to -1.
    EXPECT_EQ (processor.masterShape, -1);
    EXPECT_FALSE (stored (ql::laneBuild).on);
}

TEST_F (LfoPageFixture, DraggingAKnobOfASilentLfoSwitchesItOn)
{
    select (ql::laneVol);
    ASSERT_FALSE (stored (ql::laneVol).on);
    const auto centre = page.depthKnob.getLocalBounds().getCentre().toFloat();
    // The press alone switches the silent LFO on, before any drag. Dragging 40 px upward then
    // raises the depth past 0.5.
    editorkit::Gesture g (page.depthKnob, centre, editorkit::left);
    EXPECT_TRUE (stored (ql::laneVol).on);
    g.dragTo (centre.translated (0.0f, -40.0f));
    g.release();
    EXPECT_TRUE (stored (ql::laneVol).on);
    EXPECT_GT (stored (ql::laneVol).depth, 0.5f);
}

TEST_F (LfoPageFixture, ThePageSelectsLanes)
{
    // The lane box's item index equals the lane number, while its ids are lane + 1.
    page.laneBox.setSelectedItemIndex (ql::laneGlitch, juce::sendNotificationSync);
    EXPECT_EQ (processor.selectedLane, ql::laneGlitch);

    // The Chop lane has no LFO parameters: the processor keeps its values itself.
    page.depthKnob.setValue (0.9, juce::sendNotificationSync);
    // The processor keeps the Chop lane's LFO values itself, so a knob change still reaches the
    // stored settings.
    EXPECT_FLOAT_EQ (stored (ql::laneGlitch).depth, 0.9f);

    // Grabbing the MOD Rate From knob shows the LFO Rate lane's own LFO.
    const auto centre = page.modFromKnob.slider.getLocalBounds().getCentre().toFloat();
    // Just pressing and releasing the knob selects the LFO Rate lane.
    editorkit::Gesture g (page.modFromKnob.slider, centre, editorkit::left);
    g.release();
    EXPECT_EQ (processor.selectedLane, ql::laneLfoRate);
    EXPECT_EQ (page.laneBox.getSelectedId(), ql::laneLfoRate + 1);

    page.depthLaneButton.onClick();
    EXPECT_EQ (processor.selectedLane, ql::laneLfoDepth);
    page.rateLaneButton.onClick();
    EXPECT_EQ (processor.selectedLane, ql::laneLfoRate);
}

TEST_F (LfoPageFixture, PresetStripsApplyToTheLaneAndToTheGlobalLfo)
{
    select (ql::laneLp);
    // There are 17 lane presets and 18 global presets, so 17 is the last global row.
    EXPECT_EQ (page.laneTiles.items().size(), 17u);
    EXPECT_EQ (page.modTiles.items().size(), 18u);

    page.laneTiles.onPick (3);
    EXPECT_TRUE (stored (ql::laneLp).on);
    EXPECT_TRUE (page.onToggle.getToggleState()); // refreshed

    const auto& row = ql::lfoPresets()[17];
    page.modTiles.onPick (17);
    // The global preset's shape and depth land in the processor's settings.
    const auto s = processor.makeSettings();
    EXPECT_EQ (s.lfoShape, row.shape);
    EXPECT_FLOAT_EQ (s.lfoDepth, row.depth);
    EXPECT_TRUE (processor.laneDrawn[ql::laneLfoRate].load()); // the stretch row draws the rate lane
}

TEST_F (LfoPageFixture, TheModCombosAreCaptionedAtEverySize)
{
    // At each editor size, each caption sits directly on top of its box, left-aligned and at least
    // 14 px tall, inside the mod area.
    for (auto [w, h] : { std::pair { 1200, 760 }, { 1280, 800 }, { 1920, 1300 } })
    {
        f.resize (w, h);
        SCOPED_TRACE (juce::String (w) + " x " + juce::String (h));
        for (auto [combo, caption] : { std::pair { &page.modShapeCombo, "Shape" }, { &page.modTargetCombo, "Target" } })
        {
            EXPECT_EQ (combo->caption.getText(), caption);
            EXPECT_TRUE (combo->caption.isVisible());
            EXPECT_GE (combo->caption.getHeight(), 14);
            EXPECT_EQ (combo->caption.getBottom(), combo->box.getY()) << "right over its box";
            EXPECT_EQ (combo->caption.getX(), combo->box.getX());
            EXPECT_TRUE (page.modArea.contains (combo->caption.getBounds()));
        }
        EXPECT_LE (page.rateLaneButton.getBottom(), page.modArea.getBottom() - 6) << "the column still fits";
    }
}

TEST_F (LfoPageFixture, GlobalRateTextsFollowSync)
{
    auto& from = page.modFromKnob.slider;
    // 3 / 9 is division index 3, shown as 1/8, and 1.0 is the last division, 1/64. Unsynced, the
    // same knob spans 0.020 Hz to 2.00 kHz.
    f.setParameter ("lfoFrom", 3.0f / 9.0f);
    page.modSyncToggle.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (from.getTextFromValue (from.getValue()), "1/8");
    EXPECT_EQ (from.getTextFromValue (1.0), "1/64");

    page.modSyncToggle.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (from.getTextFromValue (0.0), "0.020 Hz");
    EXPECT_EQ (from.getTextFromValue (1.0), "2.00 kHz"); // the global LFO's scale, not the lanes'
    EXPECT_EQ (page.modDepthKnob.slider.getTextFromValue (0.5), "50%");

    // Typed rates read on the knob's own scale.
    EXPECT_DOUBLE_EQ (from.getValueFromText ("2.00 kHz"), 1.0);
    EXPECT_DOUBLE_EQ (from.getValueFromText ("1/16"), 5.0 / 9.0);
    EXPECT_DOUBLE_EQ (page.rateKnob.getValueFromText ("40.0 Hz"), 1.0);
}
} // namespace
