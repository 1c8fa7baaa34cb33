// The lane editor's component: its header and gutter layout, the header buttons and what they
// do to the processor, the button refresh per lane, and the hit tests and value mappings.

#include "LaneViewKit.h"

#include "editor/CurveEditor.h"
#include "engine/LaneShapes.h"
#include "engine/Lfo.h"
#include "support/ProcessorTestAccess.h"
#include "ui/ColourTables.h"
#include "ui/Modifiers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using LaneAccess = CurveEditorTestAccess;
using Rect = juce::Rectangle<int>;
using Point = QuillonAudioProcessor::CurvePoint;
using LaneEditor = laneviews::Standalone<CurveEditor>;

// Checks the state a freshly built editor starts in: POINTS is the only toggled mode button, the
// grid reads 1/16 (0.25 beats), snapping is on, the build spans 32 beats, no step is hovered and
// file drags are refused. The tooltip is matched against ui::commandKeyName so the check holds
// whatever key name the platform reports.
TEST (CurveEditorComponent, StartsInPointsModeOnTheSixteenthGrid)
{
    LaneEditor lv (1248, 320);
    auto& e = lv.view;
    EXPECT_TRUE (e.pointsButton.getToggleState());
    for (auto* b : { &e.drawButton, &e.stepButton, &e.lfoModeButton, &e.shapesButton })
        EXPECT_FALSE (b->getToggleState()) << b->getButtonText();
    EXPECT_EQ (LaneAccess::mode (e), CurveEditor::modePoints);
    EXPECT_EQ (e.gridBox.getText(), "1/16");
    EXPECT_TRUE (e.gridBox.getTooltip().contains ("(" + ui::commandKeyName() + " = free)")) << e.gridBox.getTooltip();
    EXPECT_DOUBLE_EQ (e.gridBeats(), 0.25);
    EXPECT_TRUE (e.snap);
    EXPECT_DOUBLE_EQ (e.buildBeats, 32.0);
    EXPECT_EQ (LaneAccess::hoverStep (e), -1);
    EXPECT_FALSE (e.isInterestedInFileDrag ({ "/tmp/a.mid" }));

    // Nothing selected counts as the first item.
    e.gridBox.setSelectedId (0, juce::dontSendNotification);
    // The first item is worth 4 beats, sixteen times the 0.25 of the 1/16 entry.
    EXPECT_DOUBLE_EQ (e.gridBeats(), 4.0);
}

// Each case resizes the editor, lays it out again and compares exact bounds. At 1248 x 320 the
// grid box ends at 1236, leaving 12 px on the right, and the buttons run leftwards with 2 px gaps
// inside a group and wider gaps between groups. The gutter starts at y 32 and is the height minus
// 136 tall: 320 gives 184 and 176 gives 40.
TEST (CurveEditorComponent, HeaderAndGutterLayout)
{
    LaneEditor lv (1248, 320);
    auto& e = lv.view;
    // A plain child stands in as the gutter so the layout has a gutter to place.
    juce::Component gutter;
    e.addChildComponent (gutter);
    e.gutterComponent = &gutter;

    // An empty gutter Rect expects the gutter to end with zero bounds, which is how these cases
    // check that it is hidden.
    const struct
    {
        int width, height;
        std::vector<std::pair<juce::Component*, Rect>> expected;
        Rect gutter;
    } cases[] {
        { 1248, 320,
          { { &e.gridBox, { 1172, 4, 64, 20 } }, { &e.lfoModeButton, { 1111, 4, 54, 20 } }, { &e.stepButton, { 1055, 4, 54, 20 } },
            { &e.drawButton, { 999, 4, 54, 20 } }, { &e.pointsButton, { 943, 4, 54, 20 } }, { &e.laneLfoButton, { 879, 4, 52, 20 } },
            { &e.laneOnButton, { 833, 4, 44, 20 } }, { &e.nextShapeButton, { 805, 4, 20, 20 } }, { &e.shapesButton, { 741, 4, 62, 20 } },
            { &e.prevShapeButton, { 719, 4, 20, 20 } } },
          { 8, 32, 74, 184 } },
        // The gutter needs 40 px: 176 px high gives exactly that, 175 hides it.
        { 1248, 176, { { &e.gridBox, { 1172, 4, 64, 20 } } }, { 8, 32, 74, 40 } },
        { 1248, 175, { { &e.gridBox, { 1172, 4, 64, 20 } } }, {} },
        // Too narrow a row: the combo first, then what is left; a sliver gives no button.
        { 100, 12,
          { { &e.gridBox, { 24, 4, 64, 4 } }, { &e.lfoModeButton, { 13, 4, 4, 4 } }, { &e.stepButton, { 12, 4, 0, 4 } },
            { &e.prevShapeButton, { 12, 4, 0, 4 } } },
          {} },
        { 0, 0, { { &e.gridBox, { 0, 4, 0, 0 } }, { &e.pointsButton, { 0, 4, 0, 0 } } }, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        e.setSize (c.width, c.height);
        e.resized(); // the gutter came after the first layout
        for (const auto& [component, bounds] : c.expected)
            EXPECT_EQ (component->getBounds(), bounds) << component->getName() << " " << component->getTitle();
        // The gutter's bounds are checked in every case, including the empty bounds of the hidden
        // cases.
        EXPECT_EQ (gutter.getBounds(), c.gutter);
    }

    // Left to right the row reads "<", SHAPES, ">", ON, LFO ~, POINTS, DRAW, STEP, LFO, grid.
    e.setSize (1248, 320);
    const juce::Component* order[] { &e.prevShapeButton, &e.shapesButton, &e.nextShapeButton, &e.laneOnButton, &e.laneLfoButton,
                                     &e.pointsButton, &e.drawButton, &e.stepButton, &e.lfoModeButton, &e.gridBox };
    // A strict less-than requires every neighbour to leave a gap, so touching or overlapping
    // buttons fail.
    for (size_t i = 1; i < std::size (order); ++i)
        EXPECT_LT (order[i - 1]->getRight(), order[i]->getX());
}

/** Clicks a header button the way the framework does after a press, and waits for it. */
void clickButton (juce::Button& button, const std::function<bool()>& done)
{
    // JUCE's triggerClick posts the click as a message rather than running it at once, so the
    // handler only runs once the message loop is pumped.
    button.triggerClick();
    // ASSERT_TRUE inside a void helper returns from the helper only. After a timeout the calling
    // test carries on, with the failure already recorded.
    ASSERT_TRUE (testaudio::pumpUntil (done));
}

// onChange counts model changes. Switching modes must leave it at 0, while the selection and the
// toggle states show each mode taking effect.
TEST (CurveEditorComponent, ModeButtonsActOnlyWhenTurnedOn)
{
    LaneEditor lv (1248, 320);
    auto& e = lv.view;
    int changes = 0;
    e.onChange = [&] { ++changes; };

    clickButton (e.drawButton, [&] { return LaneAccess::mode (e) == CurveEditor::modeDraw; });
    EXPECT_FALSE (e.pointsButton.getToggleState());

    // POINTS while DRAW is on: DRAW's handler runs turned off and leaves the mode alone.
    LaneAccess::selected (e) = { 1, 2 };
    clickButton (e.pointsButton, [&] { return LaneAccess::mode (e) == CurveEditor::modePoints; });
    // Entering POINTS through its button drops the point selection that was seeded just above.
    EXPECT_TRUE (LaneAccess::selected (e).empty());
    EXPECT_FALSE (e.drawButton.getToggleState());

    clickButton (e.lfoModeButton, [&] { return LaneAccess::mode (e) == CurveEditor::modeLfo; });

    // A handler whose button the group turned off changes nothing.
    LaneAccess::selected (e) = { 3 };
    // The handler is called directly while DRAW is untoggled, with no click message, so only the
    // handler's own toggle check can keep the mode at LFO.
    e.drawButton.onClick();
    EXPECT_EQ (LaneAccess::mode (e), CurveEditor::modeLfo);
    EXPECT_EQ (LaneAccess::selected (e).size(), 1u);

    clickButton (e.stepButton, [&] { return LaneAccess::mode (e) == CurveEditor::modeStep; });
    // All four mode changes above went through without a single onChange call.
    EXPECT_EQ (changes, 0) << "modes change no model";

    // SHAPES works as an open/close switch for the shapes panel: the first click opens it and the
    // second closes it.
    clickButton (e.shapesButton, [&] { return LaneAccess::shapesOpen (e); });
    clickButton (e.shapesButton, [&] { return ! LaneAccess::shapesOpen (e); });
}

// Each step writes a raw shape index into the model and clicks < or >, then expects the resulting
// index and a curve that matches that shape. From -1, going back lands on 27 and going forward on
// 0. Out-of-range values such as -5 and 28 go forward to 0, 0 goes back to 28, and values in range
// move by one.
TEST (CurveEditorComponent, ShapeSteppingVisitsEveryShape)
{
    LaneEditor lv (1248, 320);
    auto& e = lv.view;
    auto& p = lv.processor();
    int changes = 0;
    e.onChange = [&] { ++changes; };
    constexpr int lane = ql::laneReverb; // takes shapes as they are

    const struct
    {
        int from;
        bool next;
        int expected;
    } steps[] { { -1, false, 27 }, { -1, true, 0 }, { -5, true, 0 }, { 28, true, 0 }, { 0, false, 28 }, { 24, true, 25 }, { 13, false, 12 } };

    lv.selectLane (lane);
    for (const auto& s : steps)
    {
        SCOPED_TRACE (juce::String (s.from) + (s.next ? " >" : " <"));
        {
            // The model is written directly, so the state lock is held for the write, just as it
            // is for the reads below.
            const auto lock = p.lockState();
            ProcessorTestAccess::model (p).laneShape[(size_t) lane] = s.from; // values no operation sets
        }
        const int before = changes;
        // Waiting for the change count to pass its previous value confirms that this click's
        // handler has run.
        clickButton (s.next ? e.nextShapeButton : e.prevShapeButton, [&] { return changes > before; });

        const auto lock = p.lockState();
        // The curve is sampled at four of its 1024 points. Each sample is compared with shapeValue
        // at the matching position i / 1023 and the bar count from the current settings.
        EXPECT_EQ (p.laneShape[(size_t) lane], s.expected);
        const int bars = p.makeSettings().bars;
        for (int i : { 0, 300, 700, 1023 })
            EXPECT_FLOAT_EQ (p.laneCurve[(size_t) lane][(size_t) i].load(), ql::shapeValue (s.expected, (float) i / 1023.0f, bars)) << i;
    }
    // The lane is only checked after all the steps have run.
    EXPECT_TRUE (p.isLaneOn (lane)) << "an applied shape switches the lane on";
}

// Sets up an LFO with every field away from its default, then checks that the header button flips
// only its on flag and that the other seven fields come through unchanged.
TEST (CurveEditorComponent, LaneLfoButtonSwitchesOnlyTheSwitch)
{
    LaneEditor lv (1248, 320);
    auto& e = lv.view;
    auto& p = lv.processor();
    int changes = 0;
    e.onChange = [&] { ++changes; };
    lv.selectLane (ql::laneHp);

    ql::LaneLfo lfo;
    lfo.sync = false;
    lfo.shape = 6;
    lfo.rate = 0.7f;
    lfo.depth = 0.25f;
    lfo.ramp = true;
    lfo.to = 0.1f;
    lfo.curve = -0.5f;
    p.setLaneLfo (ql::laneHp, lfo);
    // The lanes counter is read before the click, so the check below can show the switch was
    // published as a lanes change.
    const int counter = p.lanesCounter.load();

    // The first click turns the LFO on and raises exactly one onChange.
    clickButton (e.laneLfoButton, [&] { return changes == 1; });
    const auto now = p.makeSettings().laneLfos[ql::laneHp];
    EXPECT_TRUE (now.on);
    EXPECT_EQ (now.sync, lfo.sync);
    EXPECT_EQ (now.shape, lfo.shape);
    EXPECT_FLOAT_EQ (now.rate, lfo.rate);
    EXPECT_FLOAT_EQ (now.depth, lfo.depth);
    EXPECT_EQ (now.ramp, lfo.ramp);
    EXPECT_FLOAT_EQ (now.to, lfo.to);
    EXPECT_FLOAT_EQ (now.curve, lfo.curve);
    // The counter only has to grow; the test does not fix how much.
    EXPECT_GT (p.lanesCounter.load(), counter);

    clickButton (e.laneLfoButton, [&] { return changes == 2; });
    EXPECT_FALSE (p.makeSettings().laneLfos[ql::laneHp].on);
}

// Switching the lane off directly on the processor does not update the caption. refreshButtons has
// to run before the button reads "OFF".
TEST (CurveEditorComponent, OnButtonSwitchesTheLaneAndRefreshes)
{
    LaneEditor lv (1248, 320);
    auto& e = lv.view;
    auto& p = lv.processor();
    int changes = 0;
    e.onChange = [&] { ++changes; };
    lv.selectLane (ql::lanePitch);
    p.setLaneOn (ql::lanePitch, false);
    e.refreshButtons();
    EXPECT_EQ (e.laneOnButton.getButtonText(), "OFF");

    clickButton (e.laneOnButton, [&] { return changes == 1; });
    EXPECT_TRUE (p.isLaneOn (ql::lanePitch));
    EXPECT_EQ (e.laneOnButton.getButtonText(), "ON");

    // The Hit Rate lane's switch is the rate pattern.
    lv.window.setParameter ("pattern", 3.0f);
    lv.selectLane (ql::laneHitRate);
    e.refreshButtons();
    // On the Hit Rate lane the ON button chooses the pattern instead: the first click selects the
    // rate pattern, and the second brings back pattern 3, which was set before.
    clickButton (e.laneOnButton, [&] { return changes == 2; });
    EXPECT_EQ (ql::patternFromValue (p.apvts.getRawParameterValue ("pattern")->load()), ql::ratePatternIndex);
    clickButton (e.laneOnButton, [&] { return changes == 3; });
    EXPECT_EQ (ql::patternFromValue (p.apvts.getRawParameterValue ("pattern")->load()), 3);
}

TEST (CurveEditorComponent, RefreshButtonsFollowsTheSelectedLane)
{
    LaneEditor lv (1248, 320);
    auto& e = lv.view;
    auto& p = lv.processor();

    lv.window.setParameter ("masterOn", 1.0f);
    p.setLaneOn (ql::laneHp, false);
    ql::LaneLfo lfo;
    lfo.on = true;
    p.setLaneLfo (ql::laneHp, lfo);
    lfo.on = false;
    p.setLaneLfo (ql::laneBuild, lfo);

    // Each row sets the pattern parameter and the selected lane, then gives the expected LFO
    // toggle, enabled state, toggle and caption of the ON button. LFO Rate and Glitch have a
    // disabled button captioned "-". On Hit Rate, pattern 24 reads ON and 23 reads OFF.
    const struct
    {
        int lane;
        float pattern;
        bool lfoOn, enabled, on;
        const char* caption;
    } cases[] {
        { ql::laneBuild, 0.0f, false, true, true, "ON" },
        { ql::laneHp, 0.0f, true, true, false, "OFF" },
        { ql::laneLfoRate, 0.0f, false, false, false, "-" },
        { ql::laneGlitch, 0.0f, false, false, false, "-" },
        { ql::laneHitRate, 24.0f, false, true, true, "ON" },
        { ql::laneHitRate, 23.0f, false, true, false, "OFF" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (ql::laneNames[(size_t) c.lane]) + " pattern " + juce::String (c.pattern));
        lv.window.setParameter ("pattern", c.pattern);
        lv.selectLane (c.lane);
        // A selection is seeded before each refresh so the final check can see the refresh clear
        // it.
        LaneAccess::selected (e) = { 1 };
        e.refreshButtons();

        EXPECT_EQ (e.laneLfoButton.getToggleState(), c.lfoOn);
        EXPECT_EQ (e.laneOnButton.isEnabled(), c.enabled);
        EXPECT_EQ (e.laneOnButton.getToggleState(), c.on);
        EXPECT_EQ (e.laneOnButton.getButtonText(), c.caption);
        // Both lane buttons take their "on" colour from the selected lane's entry in
        // ui::laneColour.
        const auto colour = ui::laneColour (c.lane);
        EXPECT_EQ (e.laneLfoButton.findColour (juce::TextButton::buttonOnColourId), colour);
        EXPECT_EQ (e.laneOnButton.findColour (juce::TextButton::buttonOnColourId), colour);
        EXPECT_TRUE (LaneAccess::selected (e).empty()) << "a refresh drops the point selection";
    }
}

// In a 602 x 426 editor the plot spans x 88 to 588 and y 28 to 328. A value v then sits at y = 328
// - 300 v, and a position x at 88 + 500 x.
TEST (CurveEditorComponent, HandleAndSegmentHitTests)
{
    // A plot of 500 x 300 px.
    LaneEditor lv (602, 426);
    auto& e = lv.view;
    EXPECT_EQ (e.plotArea(), juce::Rectangle<float> (88, 28, 500, 300));

    // Point fields are x, y and bend. Each case gives the points, a mouse position and the index
    // of the segment whose middle handle is hit there, or -1. The straight ramp has its handle at
    // (338, 178): (343, 182) is about 6.4 px away and hits, while (345, 178) is 7 px away and
    // misses. A flat segment shows no handle. Segment widths of 0.042 and 0.046 make 21 and 23 px,
    // so the 21 px one misses and the 23 px one hits.
    const struct
    {
        const char* what;
        std::vector<Point> points;
        juce::Point<float> at;
        int handle;
    } handles[] {
        { "straight, 6.4 px away", { { 0, 0, 0 }, { 1, 1, 0 } }, { 343, 182 }, 0 },
        { "straight, on the handle", { { 0, 0, 0 }, { 1, 1, 0 } }, { 338, 178 }, 0 },
        { "straight, exactly 7 px away", { { 0, 0, 0 }, { 1, 1, 0 } }, { 345, 178 }, -1 },
        // Bend 1: the middle sits at (e^4 - 1) / (e^8 - 1) of the rise.
        { "bent late", { { 0, 0, 1 }, { 1, 1, 0 } }, { 338, 328 - 300 * (float) (std::expm1 (4.0) / std::expm1 (8.0)) }, 0 },
        { "bent beyond 1 counts as 1", { { 0, 0, 5 }, { 1, 1, 0 } }, { 338, 328 - 300 * (float) (std::expm1 (4.0) / std::expm1 (8.0)) }, 0 },
        { "bent early", { { 0, 0, -1 }, { 1, 1, 0 } }, { 338, 328 - 300 * (float) (std::expm1 (-4.0) / std::expm1 (-8.0)) }, 0 },
        { "flat", { { 0, 0.5f, 0 }, { 1, 0.5f, 0 } }, { 338, 178 }, -1 },
        { "21 px wide", { { 0, 0, 0 }, { 0.042f, 1, 0 }, { 1, 1, 0 } }, { 98.5f, 178 }, -1 },
        { "23 px wide", { { 0, 0, 0 }, { 0.046f, 1, 0 }, { 1, 1, 0 } }, { 99.5f, 178 }, 0 },
        { "second segment", { { 0, 0, 0 }, { 0.5f, 1, 0 }, { 1, 0, 0 } }, { 463, 178 }, 1 },
        { "one point", { { 0.5f, 0.5f, 0 } }, { 338, 178 }, -1 },
        { "no points", {}, { 338, 178 }, -1 },
        { "not a number", { { 0, 0, 0 }, { 1, 1, 0 } }, { std::numeric_limits<float>::quiet_NaN(), 178 }, -1 },
    };
    for (const auto& c : handles)
    {
        LaneAccess::points (e) = c.points;
        // The point list is replaced for each case so no case depends on the one before it.
        EXPECT_EQ (e.handleAt (c.at), c.handle) << c.what;
    }

    LaneAccess::points (e) = { { 0, 0, 0 }, { 0.5f, 1, 0 }, { 1, 0, 0 } };
    // segmentAt takes a normalised x. The shared point at 0.5 belongs to the earlier segment,
    // 0.50001 to the later one, and positions outside 0..1 or NaN give -1.
    const std::pair<float, int> segments[] { { 0.0f, 0 }, { 0.25f, 0 }, { 0.5f, 0 }, { 0.50001f, 1 }, { 1.0f, 1 },
                                             { 1.2f, -1 }, { -0.1f, -1 }, { std::numeric_limits<float>::quiet_NaN(), -1 } };
    for (auto [x, segment] : segments)
        EXPECT_EQ (e.segmentAt (x), segment) << x;
    // A single point leaves no segment at all, so even the middle gives -1.
    LaneAccess::points (e).resize (1);
    EXPECT_EQ (e.segmentAt (0.5f), -1);

    // Points: the nearest closer than 8 px, the first of equals.
    LaneAccess::points (e) = { { 0.5f, 0.5f, 0 }, { 0.5f, 0.5f, 0 }, { 0.6f, 0.5f, 0 } };
    // Points 0 and 1 coincide at (338, 178), and the first one wins. Point 2 at x 0.6 sits at 88 +
    // 300 = 388.
    EXPECT_EQ (e.pointAt ({ 338, 178 }), 0);
    EXPECT_EQ (e.pointAt ({ 388, 178 }), 2);
    // 346 is exactly 8 px from 338, so the hit radius is strictly less than 8.
    EXPECT_EQ (e.pointAt ({ 346, 178 }), -1) << "exactly 8 px away";
    EXPECT_EQ (e.pointAt ({ 345.9f, 178 }), 0);
}

// valueAt maps a y position to a lane value through the plot: (328 - 178) / 300 = 0.5. Positions
// above the plot clamp to 1, positions below clamp to 0, and NaN gives 0.
TEST (CurveEditorComponent, ValueMappings)
{
    LaneEditor lv (602, 426); // plot (88, 28, 500, 300)
    auto& e = lv.view;
    auto& p = lv.processor();
    const float middle = 178.0f;

    lv.selectLane (ql::laneHp);
    EXPECT_FLOAT_EQ (e.valueAt (middle), 0.5f);
    EXPECT_FLOAT_EQ (e.valueAt (0.0f), 1.0f);
    EXPECT_FLOAT_EQ (e.valueAt (1000.0f), 0.0f);
    EXPECT_FLOAT_EQ (e.valueAt (std::numeric_limits<float>::quiet_NaN()), 0.0f);

    // A synced rate lane snaps to ten values, halves to even; DRAW writes freely.
    lv.window.setParameter ("hitSync", 1.0f);
    lv.selectLane (ql::laneHitRate);
    // With sync on, the values snap to k / 9. The middle 0.5 is 4.5 / 9, and rounding half to even
    // gives 4 / 9.
    EXPECT_FLOAT_EQ (e.valueAt (middle), 4.0f / 9.0f);
    LaneAccess::mode (e) = CurveEditor::modeDraw;
    // DRAW mode and, below, sync switched off both give the plain 0.5.
    EXPECT_FLOAT_EQ (e.valueAt (middle), 0.5f);
    LaneAccess::mode (e) = CurveEditor::modePoints;
    lv.window.setParameter ("hitSync", 0.0f);
    EXPECT_FLOAT_EQ (e.valueAt (middle), 0.5f);

    // LFO mode on a lane without its own LFO: two sine cycles a beat at full depth.
    lv.selectLane (ql::laneVol);
    LaneAccess::mode (e) = CurveEditor::modeLfo;
    ql::LaneLfo fixed;
    fixed.rate = 1.0f / 3.0f;
    fixed.depth = 1.0f;
    // The expectation uses the processor's own host tempo, so the test does not depend on which
    // tempo the test host reports.
    const double bpm = p.hostBpm.load();
    for (float x : { 88.0f, 100.0f, 200.0f, 333.0f })
    {
        // A position x covers (x - 88) / 500 of the 32 build beats. For example, x 200 gives 7.168
        // beats.
        const double beat = (x - 88.0f) / 500.0 * 32.0;
        const float l = ql::laneLfoWave (fixed, beat, bpm, 32.0);
        // The LFO wave is scaled by 0.8, which is the same number that y 88 gives through valueAt:
        // (328 - 88) / 300.
        EXPECT_NEAR (e.valueAtX (x, 88.0f), 0.8f * l, 1e-5f) << x;
    }

    // Bipolar lanes swing around the middle; Width scales its distance from the middle.
    lv.selectLane (ql::lanePan);
    // x 288 is 200 / 500 of the plot, which is 12.8 beats. Pan maps the wave to -1..1 first, then
    // scales it by 0.3 around 0.5.
    EXPECT_NEAR (e.valueAtX (288.0f, 88.0f), (2.0f * ql::laneLfoWave (fixed, 12.8, bpm, 32.0) - 1.0f) * 0.3f + 0.5f, 1e-5f);
    lv.selectLane (ql::laneWidth);
    // Width scales the wave itself by 0.3 and adds 0.5, with no bipolar mapping first.
    EXPECT_NEAR (e.valueAtX (288.0f, 88.0f), ql::laneLfoWave (fixed, 12.8, bpm, 32.0) * 0.3f + 0.5f, 1e-5f);

    // Other modes give valueAt.
    LaneAccess::mode (e) = CurveEditor::modeStep;
    // In STEP, y 88 reads (328 - 88) / 300 = 0.8, whatever the x position.
    EXPECT_FLOAT_EQ (e.valueAtX (288.0f, 88.0f), 0.8f);

    // A plot with no size maps everything to 0 and never divides.
    e.setSize (50, 50);
    // A 50 x 50 editor leaves the plot no size. The mappings must return 0 or finite values
    // instead of dividing by zero.
    EXPECT_FLOAT_EQ (e.valueAt (10.0f), 0.0f);
    EXPECT_DOUBLE_EQ (e.beatAt (500.0f), 0.0);
    LaneAccess::mode (e) = CurveEditor::modeLfo;
    EXPECT_TRUE (std::isfinite (e.valueAtX (500.0f, 10.0f)));
}

// runAt finds the run of equal non-zero chop values around a step, in the given row, across the
// repeated bars. The expected result holds the row, the first and last step, and the kind.
TEST (CurveEditorComponent, ChopRunsRepeatOverTheBuild)
{
    LaneEditor lv (1248, 320);
    auto& e = lv.view;
    auto& p = lv.processor();

    // One bar of chops: row 0 holds 1 1 1 8 8 0 ... 2 2 (steps 0-2, 3, 4, 14-15).
    ql::ChopPattern chops;
    chops.bars = 1;
    chops.steps.resize (16);
    for (int s : { 0, 1, 2 })
        chops.steps[(size_t) s].rows[0] = 1;
    for (int s : { 3, 4 })
        chops.steps[(size_t) s].rows[0] = 8;
    for (int s : { 14, 15 })
        chops.steps[(size_t) s].rows[0] = 2;
    p.setChopPattern (std::make_shared<const ql::ChopPattern> (chops));

    // 32 beats at 16 steps to a 4-beat bar makes 128 steps, so step 127 is the last one and 128 is
    // outside the build.
    e.buildBeats = 32.0; // eight bars: the bar repeats
    const struct
    {
        int row, step;
        CurveEditor::ChopRun run;
    } cases[] {
        { 0, 1, { 0, 0, 2, 1 } },
        { 0, 4, { 0, 4, 4, 8 } },     // each Short Decay step stands alone
        { 0, 17, { 0, 16, 18, 1 } },  // the second bar
        { 0, 15, { 0, 14, 15, 2 } },
        { 0, 127, { 0, 126, 127, 2 } }, // ends at the build's last step
        { 0, 8, {} },
        { 1, 0, {} },
        { 0, 128, {} },
        { 0, -1, {} },
        { 5, 0, {} },
    };
    for (const auto& c : cases)
    {
        // Expected runs written as {} are compared field by field with what runAt returns for an
        // empty step, a row with no chops, a step outside the build or a row out of range.
        const auto run = e.runAt (c.row, c.step);
        EXPECT_EQ (run.row, c.run.row) << c.row << " " << c.step;
        EXPECT_EQ (run.first, c.run.first) << c.row << " " << c.step;
        EXPECT_EQ (run.last, c.run.last) << c.row << " " << c.step;
        EXPECT_EQ (run.kind, c.run.kind) << c.row << " " << c.step;
    }

    // A run that wraps a bar's end into the next bar's start joins both.
    chops.steps[0].rows[0] = 2;
    p.setChopPattern (std::make_shared<const ql::ChopPattern> (chops));
    // With step 0 now set to 2, the run 14..15 at the end of bar one joins step 16, the first step
    // of bar two. Step 17 holds 1, so the run stops at 16.
    const auto joined = e.runAt (0, 16);
    EXPECT_EQ (joined.first, 14);
    EXPECT_EQ (joined.last, 16);

    // Without a chop pattern, runAt reports row -1.
    p.setChopPattern (nullptr);
    EXPECT_EQ (e.runAt (0, 1).row, -1);
}
} // namespace
