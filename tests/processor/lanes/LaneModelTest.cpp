// The lane operations the editor, menus and presets call: edits that switch a lane on and seed
// it, switches, knob waking, lane LFOs, shapes, resets, transforms and the painting snapshot.

#include "support/ProcessorTestAccess.h"
#include "LaneKit.h"

#include "engine/LaneShapes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using lanekit::position;

// Adds nothing to LaneFixture; each test gets a fresh processor.
struct LaneModel : lanekit::LaneFixture
{
};

// beginLaneEdit acts on two flags, drawn and on. The hp knob is set to zero first so that a raise
// shows up; only the drawn-but-off case raises it to 1.
TEST_F (LaneModel, BeginEditSwitchesOnRaisesTheKnobAndMarksDrawn)
{
    fill (ql::laneHp, [] (int i) { return 0.25 + 0.5 * position (i); });
    const auto values = line (ql::laneHp);
    set ("hp", 0.0f);

    // Drawn and on: nothing to do, not even the knob.
    ProcessorTestAccess::model (p).laneDrawn[ql::laneHp] = true;
    set ("on_hp", 1.0f);
    p.beginLaneEdit (ql::laneHp);
    EXPECT_EQ (get ("hp"), 0.0f);

    // Drawn and off: switched on, knob raised, values kept.
    set ("on_hp", 0.0f);
    p.beginLaneEdit (ql::laneHp);
    EXPECT_EQ (get ("on_hp"), 1.0f);
    EXPECT_EQ (get ("hp"), 1.0f);
    EXPECT_EQ (line (ql::laneHp), values);

    // Undrawn: marked drawn, with the values it was shown with.
    ProcessorTestAccess::model (p).laneDrawn[ql::laneHp] = false;
    // The lane is still on from the step before. An undrawn High-Pass lane keeps the line it was
    // shown with, unlike the ride lanes in the next test, which are reseeded.
    p.beginLaneEdit (ql::laneHp);
    EXPECT_TRUE (p.laneDrawn[ql::laneHp].load());
    EXPECT_EQ (line (ql::laneHp), values);

    // The Dry/Wet line's switch and flag are never touched.
    set ("masterOn", 0.0f);
    ProcessorTestAccess::model (p).laneDrawn[ql::laneBuild] = false;
    // The Dry/Wet lane is laneBuild, and its switch is the masterOn parameter.
    p.beginLaneEdit (ql::laneBuild);
    EXPECT_EQ (get ("masterOn"), 0.0f);
    EXPECT_FALSE (p.laneDrawn[ql::laneBuild].load());

    const int counter = p.lanesCounter.load();
    // The indices -1 and 15 fall outside the lanes, so no notice is sent and lanesCounter stays
    // the same.
    for (int lane : { -1, 15 })
        p.beginLaneEdit (lane);
    EXPECT_EQ (p.lanesCounter.load(), counter);
}

// An undrawn ride lane is seeded from the Dry/Wet line m, mapped into that ride's from..to range.
// Here laneBuild holds position², so at i = 511 m is about 0.2495 and LFO Rate expects 0.2 + 0.6 ×
// 0.2495 ≈ 0.3497. Chop takes m directly, with no range.
TEST_F (LaneModel, FirstEditOfARideLaneStartsFromTheRideHeard)
{
    fill (ql::laneBuild, [] (int i) { return position (i) * position (i); });
    set ("lfoFrom", 0.2f);
    set ("lfoTo", 0.8f);
    set ("hitFrom", 0.1f);
    set ("hitTo", 0.9f);

    const struct
    {
        int lane;
        bool masterOn;
        float (*expected) (int i, float m);
    } cases[] {
        { ql::laneLfoRate, true, [] (int, float m) { return 0.2f + 0.6f * m; } },
        { ql::laneGlitch, false, [] (int, float m) { return m; } },
        { ql::laneHitRate, true, [] (int, float m) { return 0.1f + 0.8f * m; } },
        // With the Dry/Wet line off, the hit rate rode a straight ramp.
        { ql::laneHitRate, false, [] (int i, float) { return 0.1f + 0.8f * position (i); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.lane) + (c.masterOn ? " along the line" : ""));
        set ("masterOn", c.masterOn ? 1.0f : 0.0f);
        const auto l = (size_t) c.lane;
        // Each case starts undrawn with pointsValid set, so the edit is seen to mark the lane
        // drawn and clear pointsValid.
        ProcessorTestAccess::model (p).laneDrawn[l] = false;
        ProcessorTestAccess::model (p).pointsValid[l] = true;
        // The 0.5 fill is overwritten by the seed, which shows the seeding happened; the fill
        // before the second edit shows a drawn line is kept.
        fill (c.lane, [] (int) { return 0.5; });

        p.beginLaneEdit (c.lane);
        EXPECT_TRUE (p.laneDrawn[l].load());
        EXPECT_FALSE (p.pointsValid[l]);
        // The sampled indices include both ends of the 1024-point line and two points in between.
        for (int i : { 0, 100, 511, 1023 })
            EXPECT_NEAR (p.laneCurve[l][(size_t) i].load(), c.expected (i, position (i) * position (i)), 1e-6f) << i;

        // Once drawn, a further edit keeps the line.
        fill (c.lane, [] (int) { return 0.5; });
        p.beginLaneEdit (c.lane);
        EXPECT_EQ (p.laneCurve[l][7].load(), 0.5f);
    }
}

// The Hit Rate switch is the pattern parameter itself. Switching on stores the playing pattern (5)
// and selects 24; switching off restores 5.
TEST_F (LaneModel, HitRateSwitchIsTheRatePattern)
{
    set ("pattern", 5.0f);
    p.setLaneOn (ql::laneHitRate, true);
    EXPECT_EQ (get ("pattern"), 24.0f);
    EXPECT_TRUE (p.isLaneOn (ql::laneHitRate));

    p.setLaneOn (ql::laneHitRate, false);
    EXPECT_EQ (get ("pattern"), 5.0f);
    EXPECT_FALSE (p.isLaneOn (ql::laneHitRate));

    // Off while another pattern plays: nothing to restore, but the editor hears of it.
    const int counter = p.lanesCounter.load();
    p.setLaneOn (ql::laneHitRate, false);
    EXPECT_EQ (get ("pattern"), 5.0f);
    EXPECT_EQ (p.lanesCounter.load(), counter + 1);

    // On while already on keeps the pattern to go back to.
    p.setLaneOn (ql::laneHitRate, true);
    p.setLaneOn (ql::laneHitRate, true);
    // The second switch-on did not overwrite the stored 5 with 24, so switching off still returns
    // to 5.
    p.setLaneOn (ql::laneHitRate, false);
    EXPECT_EQ (get ("pattern"), 5.0f);
}

TEST_F (LaneModel, SwitchesOfTheOtherLanes)
{
    // The Dry/Wet lane's switch is masterOn.
    p.setLaneOn (ql::laneBuild, true);
    EXPECT_EQ (get ("masterOn"), 1.0f);
    EXPECT_TRUE (p.isLaneOn (ql::laneBuild));
    p.setLaneOn (ql::laneBuild, false);
    EXPECT_FALSE (p.isLaneOn (ql::laneBuild));

    // The lp knob is set to zero so that switching the lane on visibly wakes it to 1; switching
    // off later leaves the knob at 1.
    set ("lp", 0.0f);
    p.setLaneOn (ql::laneLp, true);
    EXPECT_EQ (get ("on_lp"), 1.0f);
    EXPECT_EQ (get ("lp"), 1.0f) << "switching a lane on wakes its knob";
    p.setLaneOn (ql::laneLp, false);
    EXPECT_FALSE (p.isLaneOn (ql::laneLp));
    EXPECT_EQ (get ("lp"), 1.0f);

    // LFO Rate, Chop and anything outside the lanes have no switch: always on, yet counted.
    for (int lane : { (int) ql::laneLfoRate, (int) ql::laneGlitch, 15, -1 })
    {
        const int counter = p.lanesCounter.load();
        // The fallback is read only for lanes in range, and it must survive the switch-off
        // unchanged because these lanes have no switch to store.
        const auto fallback = lane >= 0 && lane < 15 ? p.laneOnRef[(size_t) lane].fallback.load() : 0.0f;
        p.setLaneOn (lane, false);
        EXPECT_TRUE (p.isLaneOn (lane)) << lane;
        EXPECT_EQ (p.lanesCounter.load(), counter + 1) << lane;
        if (lane >= 0 && lane < 15)
            EXPECT_EQ (p.laneOnRef[(size_t) lane].fallback.load(), fallback) << lane;
    }
}

// wakeKnob moves a lane's knob to a set value only when the knob is exactly zero. Reverb at 0.3 is
// left alone, and Pan and Bomber have no target knob, so they stay at zero.
TEST_F (LaneModel, WakeKnobRaisesOnlyTargetKnobsAtZero)
{
    const struct
    {
        int lane;
        const char* id;
        float before, after;
    } cases[] {
        { ql::laneVol, "volStart", 0.0f, -9.0f },   // its default
        { ql::laneLfoDepth, "lfoDepth", 0.0f, 0.5f }, // default 0 itself
        { ql::laneHp, "hp", 0.0f, 1.0f },
        { ql::laneGate, "gate", 0.0f, 0.25f },
        { ql::lanePitch, "pitchAmt", 0.0f, 1.0f },
        { ql::laneReverb, "reverb", 0.3f, 0.3f },     // not at zero: left alone
        { ql::lanePan, "pan", 0.0f, 0.0f },           // no target knob
        { ql::laneBomber, "transition", 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        set (c.id, c.before);
        p.wakeKnob (c.lane);
        EXPECT_FLOAT_EQ (get (c.id), c.after) << c.id;
    }

    // Lanes without a knob to wake, and indices outside the lanes, only need to return.
    for (int lane : { (int) ql::laneBuild, (int) ql::laneLfoRate, -1, 15 })
        p.wakeKnob (lane); // nothing to raise
}

// setLaneLfo clamps all eight fields and writes the on switch last, so anything listening sees the
// lane switched on only after the other fields are already in place. The Order listener records
// parameter names in the order they change.
TEST_F (LaneModel, LaneLfoIsClampedAndSwitchedLast)
{
    struct Order : juce::AudioProcessorParameter::Listener
    {
        juce::StringArray ids;
        void parameterValueChanged (int index, float) override { ids.add (p->getParameters()[index]->getName (32)); }
        void parameterGestureChanged (int, bool) override {}
        QuillonAudioProcessor* p = nullptr;
    } order;
    order.p = &p;
    for (auto& ref : p.laneLfoRef[ql::laneLp])
        ref.parameter->addListener (&order);

    const int counter = p.lanesCounter.load();
    // Worked clamps: shape 12 becomes 8, rate 1.7 becomes 1, depth -0.5 becomes 0, to 2.0 becomes
    // 1, and curve -3 becomes -1. The flags false and true store as 0 and 1.
    p.setLaneLfo (ql::laneLp, { true, false, 12, 1.7f, -0.5f, true, 2.0f, -3.0f });
    for (auto& ref : p.laneLfoRef[ql::laneLp])
        ref.parameter->removeListener (&order);

    const auto& lfo = p.laneLfoRef[ql::laneLp];
    const float expected[] { 1.0f, 0.0f, 8.0f, 1.0f, 0.0f, 1.0f, 1.0f, -1.0f }; // on, sync, shape, rate, depth, ramp, to, curve
    for (size_t f = 0; f < 8; ++f)
        EXPECT_FLOAT_EQ (lfo[f].get(), expected[f]) << f;
    EXPECT_EQ (p.lanesCounter.load(), counter + 1);
    ASSERT_FALSE (order.ids.isEmpty());
    // The last change recorded must be field 0, the on switch.
    EXPECT_EQ (order.ids[order.ids.size() - 1], p.laneLfoRef[ql::laneLp][0].parameter->getName (32)) << order.ids.joinIntoString (", ");

    // Values that are not numbers leave their fields alone.
    p.setLaneLfo (ql::laneLp, { true, true, 3, std::nanf (""), INFINITY, false, 0.5f, std::nanf ("") });
    EXPECT_FLOAT_EQ (lfo[3].get(), 1.0f);
    EXPECT_FLOAT_EQ (lfo[4].get(), 0.0f);
    EXPECT_FLOAT_EQ (lfo[7].get(), -1.0f);
    EXPECT_FLOAT_EQ (lfo[2].get(), 3.0f);

    // The Chop lane has no parameters: its settings live in the fallbacks.
    p.setLaneLfo (ql::laneGlitch, { true, false, 2, 0.25f, 0.75f, false, 0.5f, 0.5f });
    // Chop's fields are read from their fallbacks, the values setLaneLfo stored there.
    const auto& chop = p.laneLfoRef[ql::laneGlitch];
    EXPECT_EQ (chop[0].fallback.load(), 1.0f);
    EXPECT_EQ (chop[1].fallback.load(), 0.0f);
    EXPECT_EQ (chop[2].fallback.load(), 2.0f);
    EXPECT_EQ (chop[4].fallback.load(), 0.75f);

    const int before = p.lanesCounter.load();
    // Indices outside the lanes are ignored and send no notice.
    for (int lane : { -1, 15 })
        p.setLaneLfo (lane, {});
    EXPECT_EQ (p.lanesCounter.load(), before);
}

// applyLaneShape computes shapeValue (shape, position, 4), where 4 is the bar count, and maps it
// into each lane's range. LFO Rate's from and to are both 0.9, a range of zero width, so it is
// widened to 0.9..1. Hit Rate maps into 1/3..7/9.
TEST_F (LaneModel, ShapesAreMappedOntoEachLanesRange)
{
    set ("length", 2.0f); // 4 bars
    set ("lfoFrom", 0.9f);
    set ("lfoTo", 0.9f);
    set ("on_pitch", 0.0f);

    const struct
    {
        int lane, shape;
        float (*expected) (float s);
    } cases[] {
        { ql::lanePitch, 0, [] (float s) { return 0.5f + 0.5f * s; } }, // rides up from the middle
        { ql::lanePitch, 28, [] (float s) { return s; } },
        { ql::lanePitch, 27, [] (float s) { return s; } },
        { ql::laneLfoRate, 0, [] (float s) { return 0.9f + 0.1f * s; } }, // too narrow: widened to 1
        { ql::laneHitRate, 3, [] (float s) { return 1.0f / 3.0f + (7.0f / 9.0f - 1.0f / 3.0f) * s; } },
        { ql::laneReverb, 9, [] (float s) { return s; } },
        { ql::laneBuild, 4, [] (float s) { return s; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.lane) + " shape " + juce::String (c.shape));
        const auto l = (size_t) c.lane;
        ProcessorTestAccess::model (p).pointsValid[l] = true;
        // laneShape is set to 17 and pointsValid to true so the test can show that the first is
        // left alone and the second is cleared.
        ProcessorTestAccess::model (p).laneShape[l] = 17;
        const int counter = p.lanesCounter.load();

        p.applyLaneShape (c.lane, c.shape);
        for (int i = 0; i < ql::laneResolution; i += 31)
            EXPECT_NEAR (p.laneCurve[l][(size_t) i].load(), c.expected (ql::shapeValue (c.shape, position (i), 4)), 1e-6f) << i;
        EXPECT_FALSE (p.pointsValid[l]);
        EXPECT_EQ (p.laneShape[l], 17) << "the caller keeps the shape it chose";
        // applyLaneShape sends no notice of its own, so lanesCounter stays the same.
        EXPECT_EQ (p.lanesCounter.load(), counter);
        // on_pitch was switched off above; applying a shape switches the lane on. Build and Hit
        // Rate are exempt from this check.
        EXPECT_TRUE (p.isLaneOn (c.lane) || c.lane == ql::laneBuild || c.lane == ql::laneHitRate);
    }
    // A shape applied to the Dry/Wet lane is recorded in masterShape, here shape 4.
    EXPECT_EQ (p.masterShape, 4);
    // At the last point s is 1, which maps the 0.9..1 range to exactly 1.
    EXPECT_EQ (p.laneCurve[ql::laneLfoRate][1023].load(), 1.0f);

    // A shape that does not exist changes nothing.
    const auto before = line (ql::laneReverb);
    // Shapes -1 and 29 fall outside 0..28 and change neither the line nor masterShape.
    for (int shape : { -1, 29 })
        p.applyLaneShape (ql::laneReverb, shape);
    EXPECT_EQ (line (ql::laneReverb), before);
    EXPECT_EQ (p.masterShape, 4);
}

// resetLane makes most lanes flat at their default value and undrawn. LFO Rate and Chop keep their
// lines, and Hit Rate goes flat at 1/3 and is marked drawn. The drawn flag is first set to the
// opposite of the expected result so that any change shows. The switch and lanesCounter are left
// as they were.
TEST_F (LaneModel, ResetReturnsEachLaneToItsDefault)
{
    const struct
    {
        int lane;
        float flat; // < 0: the values are kept
        bool drawn;
    } cases[] {
        { ql::lanePitch, 0.5f, false }, { ql::laneHp, 1.0f, false },      { ql::laneVol, 1.0f, false },
        { ql::lanePan, 0.5f, false },   { ql::laneLfoDepth, 1.0f, false }, { ql::laneBomber, 1.0f, false },
        { ql::laneLfoRate, -1.0f, false }, { ql::laneGlitch, -1.0f, false }, { ql::laneHitRate, 1.0f / 3.0f, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.lane);
        const auto l = (size_t) c.lane;
        fill (c.lane, [] (int i) { return 0.1 + 0.7 * position (i); });
        ProcessorTestAccess::model (p).laneDrawn[l] = ! c.drawn;
        ProcessorTestAccess::model (p).pointsValid[l] = true;
        const auto before = line (c.lane);
        const bool on = p.isLaneOn (c.lane);
        const int counter = p.lanesCounter.load();

        p.resetLane (c.lane);
        if (c.flat < 0.0f)
            EXPECT_EQ (line (c.lane), before);
        else
            EXPECT_EQ (line (c.lane), std::vector<float> (1024, c.flat));
        EXPECT_EQ (p.laneDrawn[l].load(), c.drawn);
        EXPECT_FALSE (p.pointsValid[l]);
        EXPECT_EQ (p.isLaneOn (c.lane), on);
        EXPECT_EQ (p.lanesCounter.load(), counter);
    }

    // The Dry/Wet line rises again, "Linear", its flag left as it was.
    ProcessorTestAccess::model (p).laneDrawn[ql::laneBuild] = false;
    ProcessorTestAccess::model (p).masterShape = -1;
    // The Dry/Wet lane becomes a linear ramp from 0 to 1 with masterShape 0; for example, point
    // 300 holds 300 / 1023 ≈ 0.2933.
    p.resetLane (ql::laneBuild);
    EXPECT_EQ (p.laneCurve[0][0].load(), 0.0f);
    EXPECT_EQ (p.laneCurve[0][1023].load(), 1.0f);
    EXPECT_FLOAT_EQ (p.laneCurve[0][300].load(), position (300));
    EXPECT_EQ (p.masterShape, 0);
    EXPECT_FALSE (p.laneDrawn[ql::laneBuild].load());
}

// Shift Right (transform 6) moves the line by one beat, which is 1024 points divided by the beats
// in the length. At length index 2 (16 beats) that is 64 points, so the spike at 100 lands at 164.
TEST_F (LaneModel, TransformsShiftByOneBeatAndStoreWithinRange)
{
    for (const auto& [lengthIndex, shift] : { std::pair { 2, 64 }, { 5, 8 }, { 0, 256 } })
    {
        set ("length", (float) lengthIndex);
        fill (ql::laneReverb, [] (int i) { return i == 100 ? 1.0 : 0.0; });
        p.transformLane (ql::laneReverb, 6); // Shift Right
        const auto shifted = line (ql::laneReverb);
        EXPECT_EQ (std::max_element (shifted.begin(), shifted.end()) - shifted.begin(), 100 + shift) << lengthIndex;
    }

    // Values out of range or not numbers come back within 0..1.
    fill (ql::laneBuild, [] (int i) { return i % 3 == 0 ? 1.5f : i % 3 == 1 ? std::nanf ("") : 0.25f; });
    ProcessorTestAccess::model (p).pointsValid[0] = true;
    ProcessorTestAccess::model (p).laneShape[0] = 4;
    ProcessorTestAccess::model (p).masterShape = 4;
    const int counter = p.lanesCounter.load();
    p.transformLane (ql::laneBuild, 0); // Flip Vertical
    for (float v : line (ql::laneBuild))
        ASSERT_TRUE (v >= 0.0f && v <= 1.0f) << v;
    EXPECT_EQ (p.laneCurve[0][0].load(), 0.0f);
    EXPECT_EQ (p.laneCurve[0][2].load(), 0.75f);
    EXPECT_FALSE (p.pointsValid[0]);
    // A transform sets laneShape and masterShape to -1 and clears pointsValid. Unlike
    // applyLaneShape and resetLane, it raises lanesCounter by one.
    EXPECT_EQ (p.laneShape[0], -1);
    EXPECT_EQ (p.masterShape, -1);
    EXPECT_EQ (p.lanesCounter.load(), counter + 1);

    // Indices outside the lanes send no further notice.
    for (int lane : { -1, 15 })
        p.transformLane (lane, 0);
    EXPECT_EQ (p.lanesCounter.load(), counter + 1);
}

// The snapshot reports the Dry/Wet lane as drawn even though its laneDrawn flag is false. Every
// other lane reports its own flag, and copyLanes also copies the switches, masterOn, the curves
// and the shaper curves.
TEST_F (LaneModel, SnapshotReportsTheDryWetLineDrawn)
{
    ProcessorTestAccess::model (p).laneDrawn[ql::laneBuild] = false;
    ProcessorTestAccess::model (p).laneDrawn[ql::laneHp] = false;
    ProcessorTestAccess::model (p).laneDrawn[ql::laneLp] = true;
    set ("on_hp", 1.0f);
    set ("masterOn", 1.0f);
    fill (ql::laneLp, [] (int i) { return position (i); });
    ProcessorTestAccess::model (p).shaperCurve[2][17] = 0.125f;

    auto lanes = std::make_unique<ql::Lanes>();
    p.copyLanes (*lanes);
    EXPECT_TRUE (lanes->drawn[ql::laneBuild]);
    EXPECT_FALSE (lanes->drawn[ql::laneHp]);
    EXPECT_TRUE (lanes->drawn[ql::laneLp]);
    EXPECT_TRUE (lanes->on[ql::laneHp]);
    EXPECT_TRUE (lanes->masterOn);
    EXPECT_EQ (lanes->curves[ql::laneLp][512], position (512));
    EXPECT_EQ (lanes->shaper[2][17], 0.125f);
}
} // namespace
