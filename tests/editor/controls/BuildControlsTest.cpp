// The BUILD page's controls: combos equal to the engine's choice tables, the knobs' value
// texts, grabbing a lane knob, the knob styles that follow the lanes, Line Shape and the locks.

#include "support/EditorKit.h"

#include "engine/ChoiceTables.h"
#include "engine/ChopPatterns.h"
#include "engine/LaneShapes.h"
#include "engine/Records.h"
#include "ui/ColourTables.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using editorkit::EditorFixture;
using Access = EditorTestAccess;

template <typename Names>
juce::StringArray namesOf (const Names& names)
{
    juce::StringArray items;
    for (const auto* name : names)
        items.add (name);
    return items;
}

juce::StringArray itemsOf (const juce::ComboBox& box)
{
    juce::StringArray items;
    for (int i = 0; i < box.getNumItems(); ++i)
        items.add (box.getItemText (i));
    return items;
}

// Finds a lane knob by the "paramId" property on its slider. When none matches, it records a
// failure but still returns the first knob, so the test keeps running with a valid reference and
// the later checks on that knob fail as well.
ui::Knob& knobOf (QuillonAudioProcessorEditor& e, const juce::String& paramId)
{
    for (auto& knob : Access::laneKnobs (e))
        if (knob->slider.getProperties()["paramId"].toString() == paramId)
            return *knob;
    ADD_FAILURE() << "no knob for " << paramId;
    return *Access::laneKnobs (e).front();
}

// The six combos are checked in both directions: their items against the engine's tables and the
// parameters' own choice lists, and their selection against the parameter.
TEST (BuildControls, CombosEqualTheChoiceTablesAndFollowTheirParameters)
{
    EditorFixture f;
    auto& e = f.editor();
    // Each row ties a combo to the engine table it must show and to the parameter id that drives
    // it; the id also labels any failure.
    const std::tuple<ui::Combo&, juce::StringArray, const char*> combos[] = {
        { Access::patternCombo (e), namesOf (ql::patternNames), "pattern" },
        { Access::lengthCombo (e), namesOf (ql::lengthNames), "length" },
        { Access::tapeStopCombo (e), namesOf (ql::tapeStopNames), "tapeStop" },
        { Access::dropGapCombo (e), namesOf (ql::dropGapNames), "dropGap" },
        { Access::endFillCombo (e), namesOf (ql::endFillNames), "endFill" },
        { Access::offsetCombo (e), namesOf (ql::offsetNames), "offset" },
    };
    for (auto& [combo, names, id] : combos)
    {
        EXPECT_EQ (itemsOf (combo.box), names) << id;
        // The parameter's own choice list is the same table.
        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (f.processor().apvts.getParameter (id));
        ASSERT_NE (choice, nullptr) << id;
        EXPECT_EQ (choice->choices, names) << id;
        // The first item has id 1, because a combo uses id 0 to mean that nothing is selected.
        EXPECT_EQ (combo.box.getItemId (0), 1) << id;

        // Setting the parameter to the last choice, for example 5 for a six-name table, must move
        // the combo's selection to that same index without anyone touching the combo.
        f.setParameter (id, (float) (names.size() - 1));
        EXPECT_EQ (combo.box.getSelectedItemIndex(), names.size() - 1) << id;
    }

    // Line Shape: the visible shapes, item id = shape + 1, nothing picked reads "Custom / flat".
    auto& shapes = Access::lineShapeCombo (e).box;
    // Only the visible shapes appear, and item i has id visible[i] + 1. So shape 0 gets id 1, and
    // id 0 stays free for the "Custom / flat" text shown when nothing is picked.
    const auto visible = ql::visibleShapes();
    ASSERT_EQ (shapes.getNumItems(), (int) visible.size());
    for (size_t i = 0; i < visible.size(); ++i)
    {
        EXPECT_EQ (shapes.getItemId ((int) i), visible[i] + 1);
        EXPECT_EQ (shapes.getItemText ((int) i), juce::String (ql::shapeNames[visible[i]]));
    }
    EXPECT_EQ (shapes.getTextWhenNothingSelected(), "Custom / flat");
}

TEST (BuildControls, KnobValueTexts)
{
    EditorFixture f;
    auto& e = f.editor();

    struct Case
    {
        const char* paramId;
        // Each row writes its range into "pitch" before the text is made, because the pitchAmt
        // text scales with it: 0.5 of 12 gives ±6 st, and 0.3 of 24 gives ±7.2 st.
        float pitchRange; // "pitch", read when the text is made
        double value;
        const char* text;
    };
    // Pan reads in whole percent on each side: -0.35 reads 35 L, -0.015 reads 2 L, and both 0.004
    // and 0.005 still read C.
    const Case cases[] = {
        { "pan", 12, 0.004, "C" },        { "pan", 12, -0.5, "50 L" },    { "pan", 12, 1.0, "100 R" },
        { "pan", 12, -0.35, "35 L" },     { "pan", 12, 0.005, "C" },      { "pan", 12, -0.015, "2 L" },
        { "pitchAmt", 12, 0.5, "\xc2\xb1" "6 st" }, { "pitchAmt", 24, 0.3, "\xc2\xb1" "7.2 st" },
        { "pitchAmt", 48, 0.0, "\xc2\xb1" "0 st" }, { "pitchAmt", 1, 1.0, "\xc2\xb1" "1 st" },
        { "hp", 12, 0.35, "35%" },        { "reverb", 12, 0.0, "0%" },    { "width", 12, 1.0, "100%" },
        { "volStart", 12, -9.0, "-9.0 dB" }, { "out", 12, 0.0, "0.0 dB" }, { "out", 12, -23.5, "-23.5 dB" },
    };
    for (const auto& c : cases)
    {
        f.setParameter ("pitch", c.pitchRange);
        auto& slider = knobOf (e, c.paramId).slider;
        // The expected text is decoded as UTF-8 because the ± sign takes two bytes.
        EXPECT_EQ (slider.getTextFromValue (c.value), juce::String (juce::CharPointer_UTF8 (c.text))) << c.paramId << " " << c.value;
    }

    // Values that are no number read as the middle, not as a wild integer.
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    // A NaN reads as the centre and a huge value clamps to the end of the range, rather than
    // printing an overflowed integer.
    EXPECT_EQ (knobOf (e, "pan").slider.getTextFromValue (nan), "C");
    EXPECT_EQ (knobOf (e, "pan").slider.getTextFromValue (1.0e300), "100 R");
    EXPECT_EQ (knobOf (e, "pitchAmt").slider.getTextFromValue (nan), juce::String (juce::CharPointer_UTF8 ("\xc2\xb1" "0 st")));

    // Typed text reads back, and text that is no number reads as the neutral value.
    auto& pan = knobOf (e, "pan").slider;
    EXPECT_NEAR (pan.getValueFromText ("35 L"), -0.35, 1e-9);
    // Typed values past the end clamp: "250 R" gives 1.0, not 2.5.
    EXPECT_NEAR (pan.getValueFromText ("250 R"), 1.0, 1e-9);
    EXPECT_EQ (pan.getValueFromText ("nan"), 0.0);
    f.setParameter ("pitch", 24.0f);
    auto& bend = knobOf (e, "pitchAmt").slider;
    // With the range at 24, "6 st" gives 6 / 24 = 0.25, and an out-of-range number clamps to 1.0.
    EXPECT_NEAR (bend.getValueFromText ("6 st"), 0.25, 1e-9);
    EXPECT_EQ (bend.getValueFromText ("1e999"), 1.0);

    // The BOMBER knob in percent, its Pitch bar in semitones, the other bars in percent.
    EXPECT_EQ (Access::bomberKnob (e).slider.getTextFromValue (0.42), "42%");
    // Pitch bar 0 reads 0.5 as 12.0 st, with one decimal, while bar 3 reads 0.5 as a percentage.
    EXPECT_EQ (Access::bomberBars (e)[0].getTextFromValue (0.5), "12.0 st");
    EXPECT_EQ (Access::bomberBars (e)[3].getTextFromValue (0.5), "50%");
}

TEST (BuildControls, GrabbingALaneKnobSwitchesItsLaneOnAndSelectsIt)
{
    EditorFixture f;
    auto& e = f.editor();
    auto& p = f.processor();
    // The delay lane is switched off and a different lane selected first, so the grab has to
    // change both.
    f.setParameter ("on_delay", 0.0f);
    e.selectLane (0);

    auto& echo = knobOf (e, "delay").slider;
    // The slider needs bounds before the gesture can press at (30, 30) inside it.
    echo.setBounds (0, 0, 60, 76);
    f.setParameter ("delay", 0.5f);
    // The press alone must switch the lane on and select it, with the value still at 0.5. Only the
    // upward drag after it raises the value.
    editorkit::Gesture g (echo, { 30, 30 }, editorkit::left);
    EXPECT_GT (p.apvts.getRawParameterValue ("on_delay")->load(), 0.5f) << "on before the drag moves anything";
    EXPECT_NEAR (p.apvts.getRawParameterValue ("delay")->load(), 0.5f, 1e-6f);
    EXPECT_EQ (p.selectedLane, ql::laneDelay);
    g.dragTo ({ 30, 10 });
    g.release();
    EXPECT_GT (p.apvts.getRawParameterValue ("delay")->load(), 0.5f);
    EXPECT_FALSE (echo.getProperties().contains ("off"));
    // Dot row 4 belongs to the delay knob in this layout.
    EXPECT_TRUE (Access::laneDots (e)[4]->getToggleState());

    // BOMBER selects its lane and never switches it on.
    f.setParameter ("on_bomber", 0.0f);
    auto& bomber = Access::bomberKnob (e).slider;
    bomber.setBounds (0, 0, 60, 76);
    editorkit::click (bomber, { 30, 30 });
    EXPECT_EQ (p.selectedLane, ql::laneBomber);
    EXPECT_LT (p.apvts.getRawParameterValue ("on_bomber")->load(), 0.5f);

    // The Output knob has no lane: no grab, no dot, no menu of its own.
    auto& out = knobOf (e, "out");
    // Output has no drag or right-click handler, and its slot at the back of laneDots is null.
    // This keeps the dot rows lined up with the knob rows.
    EXPECT_EQ (out.slider.onDragStart, nullptr);
    EXPECT_EQ (out.slider.onRightClick, nullptr);
    EXPECT_EQ (Access::laneDots (e).back(), nullptr);
    EXPECT_TRUE (out.slider.getTooltip().isEmpty());
}

TEST (BuildControls, KnobStylesFollowTheLanes)
{
    EditorFixture f;
    auto& e = f.editor();
    auto& p = f.processor();
    const auto dim = Access::look (e).theme().dimTextColour();
    // The caption gets this space-and-bullet suffix only when the lane is both on and drawn.
    const juce::String bullet (juce::CharPointer_UTF8 (" \xe2\x80\xa2"));

    struct Case
    {
        const char* paramId;
        int lane;
        bool on, drawn, selected;
    };
    const Case cases[] = {
        { "reverb", ql::laneReverb, true, true, true },   { "reverb", ql::laneReverb, true, false, true },
        { "reverb", ql::laneReverb, true, false, false }, { "reverb", ql::laneReverb, false, true, false },
        { "hp", ql::laneHp, false, false, true },         { "width", ql::laneWidth, true, true, false },
    };
    for (const auto& c : cases)
    {
        const juce::String id (ql::laneId[(size_t) c.lane]);
        // applyLaneShape marks the lane as drawn, and resetLane clears that mark.
        if (c.drawn)
            p.applyLaneShape (c.lane, 2);
        else
            p.resetLane (c.lane);
        f.setParameter ("on_" + id, c.on ? 1.0f : 0.0f);
        // Selecting the build lane takes the selection away from the lane under test.
        e.selectLane (c.selected ? c.lane : ql::laneBuild);

        auto& knob = knobOf (e, c.paramId);
        const auto trace = juce::String (c.paramId) + (c.on ? " on" : " off") + (c.drawn ? " drawn" : "") + (c.selected ? " selected" : "");
        EXPECT_EQ (knob.caption.getText(), knob.name + (c.on && c.drawn ? bullet : juce::String())) << trace;
        // The caption is coloured with the lane colour only while its lane is selected, and dim
        // otherwise. The fill below uses the lane colour in every case.
        EXPECT_EQ (knob.caption.findColour (juce::Label::textColourId), c.selected ? ui::laneColour (c.lane) : dim) << trace;
        EXPECT_EQ (knob.slider.getProperties().contains ("off"), ! c.on) << trace;
        EXPECT_EQ (knob.slider.findColour (juce::Slider::rotarySliderFillColourId), ui::laneColour (c.lane)) << trace;

        // Finds the knob's row so the dot at the same index can be checked. The search needs no
        // bound, because knobOf returns a knob taken from this same list.
        size_t row = 0;
        while (Access::laneKnobs (e)[row].get() != &knob)
            ++row;
        EXPECT_EQ (Access::laneDots (e)[row]->getToggleState(), c.on) << trace;
    }

    // A switch turned on elsewhere (the chips) reaches the dot without its click handler running.
    f.setParameter ("on_reverb", 0.0f);
    e.refreshKnobStyles();
    int clicks = 0;
    auto& dot = *Access::laneDots (e)[3];
    // The click handler is swapped for a counter to show that the dot's state comes from
    // refreshKnobStyles and not from a click. The handler is restored afterwards.
    auto handler = dot.onClick;
    dot.onClick = [&] { ++clicks; };
    p.setLaneOn (ql::laneReverb, true);
    e.refreshKnobStyles();
    EXPECT_TRUE (dot.getToggleState());
    EXPECT_EQ (clicks, 0);
    dot.onClick = handler;

    // The Output knob keeps its set-up look whatever the lanes do.
    auto& out = knobOf (e, "out");
    EXPECT_EQ (out.caption.getText(), "Output");
    EXPECT_FALSE (out.slider.getProperties().contains ("off"));

    // Locks follow the processor.
    p.setLock (QuillonAudioProcessor::lockLength, true);
    p.setLock (QuillonAudioProcessor::lockPatternAndSequence, false);
    e.refreshKnobStyles();
    EXPECT_TRUE (Access::lengthLock (e).getToggleState());
    EXPECT_FALSE (Access::patternLock (e).getToggleState());
    // The BOMBER knob's fill is one fixed colour, compared as a packed ARGB value.
    EXPECT_EQ (Access::bomberKnob (e).slider.findColour (juce::Slider::rotarySliderFillColourId).getARGB(), 0xFF3FD1FFu);
}

TEST (BuildControls, DotsAndLocksWriteTheModel)
{
    EditorFixture f;
    auto& e = f.editor();
    auto& p = f.processor();

    auto& dot = *Access::laneDots (e)[1]; // HP
    EXPECT_EQ (dot.getTooltip(), "HP Sweep lane on / off");
    f.setParameter ("on_hp", 0.0f);
    e.refreshKnobStyles();
    // triggerClick is delivered through the message loop, so the test pumps messages until the
    // lane reads on.
    dot.triggerClick();
    testaudio::pumpUntil ([&] { return p.isLaneOn (ql::laneHp); });
    EXPECT_TRUE (p.isLaneOn (ql::laneHp));
    EXPECT_EQ (p.selectedLane, ql::laneHp);

    auto& lengthLock = Access::lengthLock (e);
    // This mimics a click: the toggle is flipped without notification, then the handler is run
    // directly.
    lengthLock.setToggleState (true, juce::dontSendNotification);
    lengthLock.onClick();
    // The locks are read while the state lock is held.
    const auto lock = p.lockState();
    EXPECT_TRUE (p.locks[QuillonAudioProcessor::lockLength]);
}

TEST (BuildControls, LineShapeWritesTheSelectedLane)
{
    EditorFixture f;
    auto& e = f.editor();
    auto& p = f.processor();
    e.selectLane (ql::laneLp);

    auto& box = Access::lineShapeCombo (e).box;
    const int shape = ql::visibleShapes()[3];
    // Sending the notification synchronously runs the combo's handler before the checks below.
    box.setSelectedId (shape + 1, juce::sendNotificationSync);
    {
        const auto lock = p.lockState();
        EXPECT_EQ (p.laneShape[ql::laneLp], shape);
    }
    EXPECT_TRUE (p.laneDrawn[ql::laneLp].load());
    // The seen marker ends at -3, the same value the M and 0 keys leave after they write a lane.
    EXPECT_EQ (Access::lineShapeSeen (e), -3);

    // The next tick shows the lane's shape; editing by hand clears the combo.
    f.tick();
    EXPECT_EQ (box.getSelectedId(), shape + 1);
    // Writing the lane's own points back counts as a hand edit, and on the next tick the combo
    // shows id 0, meaning nothing picked.
    p.setPoints (ql::laneLp, p.getPoints (ql::laneLp));
    f.tick();
    EXPECT_EQ (box.getSelectedId(), 0);
}
} // namespace
