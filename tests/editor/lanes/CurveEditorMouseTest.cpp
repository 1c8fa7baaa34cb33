// The lane editor's mouse: DRAW and STEP writing, point insert, delete, group moves and bends,
// chop painting, erasing and run resizing, the row labels, the hit row in both editions, the
// menus asked for through the editor's menu seam, and what a painted hit and a drawn volume
// lane sound like.

#include "LaneViewKit.h"

#include "editor/CurveEditor.h"
#include "engine/LaneShapes.h"
#include "support/TestAudio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using LaneAccess = CurveEditorTestAccess;
using Point = QuillonAudioProcessor::CurvePoint;
using LaneEditor = laneviews::Standalone<CurveEditor>;
using editorkit::alt;
using editorkit::left;
using editorkit::right;
using editorkit::shift;
using editorkit::operator|;

// At 1248 x 320 the plot is (88, 28, 1146, 194) over 32 beats: 35.8125 px a beat, 8.953 px a
// sixteenth step; the chop rows start at 226, the hit row at 289.
constexpr int width = 1248, height = 320;
constexpr float plotW = 1146.0f, plotBottom = 222.0f;
constexpr int gridBar = 1, gridSixteenth = 5, gridThirtySecond = 6; // gridBox ids

float xOfBeat (double beat) { return 88.0f + (float) (beat / 32.0) * plotW; }
float xOfStep (int step) { return xOfBeat ((step + 0.5) / 4.0); }
float yOf (float value) { return plotBottom - value * 194.0f; }
float chopRowY (int row) { return plotBottom + 9.0f + 12.0f * (float) row; }
constexpr float hitRowY = plotBottom + 75.0f;
juce::Point<float> at (const Point& p) { return { 88.0f + p.x * plotW, yOf (p.y) }; }

float sample (QuillonAudioProcessor& p, int lane, int i) { return p.laneCurve[(size_t) lane][(size_t) i].load(); }

void setPaintKind (QuillonAudioProcessor& p, int row, int kind)
{
    p.setChopPaintKind (row, kind);
}

int paintKind (QuillonAudioProcessor& p, int row)
{
    const auto held = p.lockState();
    return p.chopPaintKind[(size_t) row];
}

/** The steps of chop row `row` that hold action `kind`, over the stored pattern. */
std::vector<int> stepsWith (QuillonAudioProcessor& p, int row, int kind)
{
    std::shared_ptr<const ql::ChopPattern> chops;
    {
        const auto held = p.lockState();
        chops = p.chopPattern;
    }
    std::vector<int> steps;
    if (chops != nullptr)
        for (int i = 0; i < (int) chops->steps.size(); ++i)
            if (chops->steps[(size_t) i].rows[(size_t) row] == kind)
                steps.push_back (i);
    return steps;
}

std::vector<int> range (int first, int last)
{
    std::vector<int> r;
    for (int i = first; i <= last; ++i)
        r.push_back (i);
    return r;
}

std::vector<double> timesOf (const std::vector<ql::Hit>& hits)
{
    std::vector<double> times;
    for (const auto& h : hits)
        times.push_back (h.time);
    return times;
}

//==============================================================================
TEST (CurveEditorMouse, DrawPressWritesOneSampleAndADragFillsTheSpan)
{
    LaneEditor lv (width, height);
    auto& e = lv.view;
    auto& p = lv.processor();
    lv.selectLane (ql::laneVol);
    p.setPoints (ql::laneVol, { { 0, 0.5f, 0 }, { 1, 0.5f, 0 } });
    p.setLaneOn (ql::laneVol, false);
    LaneAccess::mode (e) = CurveEditor::modeDraw;
    int changes = 0;
    e.onChange = [&] { ++changes; };

    // x 300 lies at sample 189.25 of 1023.
    editorkit::Gesture g (e, { 300.0f, yOf (0.8f) }, left);
    EXPECT_NEAR (sample (p, ql::laneVol, 189), 0.8f, 1e-3f);
    EXPECT_EQ (sample (p, ql::laneVol, 188), 0.5f);
    EXPECT_EQ (sample (p, ql::laneVol, 190), 0.5f);
    EXPECT_EQ (changes, 1);
    EXPECT_TRUE (p.isLaneOn (ql::laneVol)) << "drawing switches the lane on";

    // To x 400 (sample 278.5), falling to 0.2: every sample between is written once.
    g.dragTo ({ 400.0f, yOf (0.2f) });
    EXPECT_NEAR (sample (p, ql::laneVol, 279), 0.2f, 1e-3f);
    EXPECT_NEAR (sample (p, ql::laneVol, 234), 0.5f, 0.01f);
    EXPECT_EQ (sample (p, ql::laneVol, 280), 0.5f);
    g.release();
    EXPECT_EQ (changes, 2);
    EXPECT_EQ (LaneAccess::drag (e), CurveEditor::dragNone);
    {
        const auto held = p.lockState();
        EXPECT_FALSE (p.pointsValid[ql::laneVol]);
        EXPECT_EQ (p.laneShape[ql::laneVol], -1);
    }

    // Far outside the plot, values stay within 0..1 and the build's ends.
    editorkit::Gesture wild (e, { 90.0f, yOf (0.5f) }, left);
    wild.dragTo ({ 5000.0f, -4000.0f });
    wild.release();
    EXPECT_EQ (sample (p, ql::laneVol, 1023), 1.0f);
    for (int i = 0; i < 1024; ++i)
        ASSERT_TRUE (sample (p, ql::laneVol, i) >= 0.0f && sample (p, ql::laneVol, i) <= 1.0f) << i;
}

TEST (CurveEditorMouse, StepFillsTheGridCellUnderThePress)
{
    LaneEditor lv (width, height);
    auto& e = lv.view;
    auto& p = lv.processor();
    lv.selectLane (ql::laneHp);
    LaneAccess::mode (e) = CurveEditor::modeStep;

    const struct
    {
        int grid;
        double beat;
        int first, last;
    } cases[] {
        { gridBar, 1.0, 0, 127 },
        { gridBar, 5.0, 128, 255 },
        { gridSixteenth, 31.9, 1016, 1023 },
        { gridSixteenth, 40.0, 1016, 1023 }, // right of the plot: the last cell
        { gridThirtySecond, 0.0, 0, 3 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.beat);
        p.setPoints (ql::laneHp, { { 0, 0.5f, 0 }, { 1, 0.5f, 0 } });
        e.gridBox.setSelectedId (c.grid, juce::dontSendNotification);
        editorkit::click (e, { std::min (xOfBeat (c.beat), 1233.0f), yOf (0.25f) });
        for (int i = c.first; i <= c.last; ++i)
            ASSERT_NEAR (sample (p, ql::laneHp, i), 0.25f, 1e-3f) << i;
        if (c.first > 0)
            EXPECT_EQ (sample (p, ql::laneHp, c.first - 1), 0.5f);
        if (c.last < 1023)
            EXPECT_EQ (sample (p, ql::laneHp, c.last + 1), 0.5f);
    }
}

TEST (CurveEditorMouse, LfoStepCutsTheLevelWithTheLaneLfo)
{
    LaneEditor lv (width, height);
    auto& e = lv.view;
    auto& p = lv.processor();
    lv.selectLane (ql::laneHp);
    p.setPoints (ql::laneHp, { { 0, 0.5f, 0 }, { 1, 0.5f, 0 } });
    LaneAccess::mode (e) = CurveEditor::modeLfo;
    e.gridBox.setSelectedId (gridBar, juce::dontSendNotification);

    // The lane's LFO is off: two sine cycles a beat at full depth cut the level 0.8.
    editorkit::click (e, { xOfBeat (1.0), yOf (0.8f) });
    float lo = 1.0f, hi = 0.0f;
    for (int i = 0; i <= 127; ++i)
    {
        const float v = sample (p, ql::laneHp, i);
        ASSERT_NEAR (v, e.valueAtX (88.0f + (float) i * plotW / 1023.0f, yOf (0.8f)), 1e-6f) << i;
        lo = std::min (lo, v);
        hi = std::max (hi, v);
    }
    EXPECT_LT (lo, 0.05f);
    EXPECT_NEAR (hi, 0.8f, 0.02f);
    EXPECT_EQ (sample (p, ql::laneHp, 128), 0.5f);
}

TEST (CurveEditorMouse, AnySizeAndLengthTakesPressesSafely)
{
    LaneEditor lv (width, height);
    auto& e = lv.view;
    auto& p = lv.processor();
    lv.selectLane (ql::laneVol);
    p.paintChops (0, 20, 2, 0);
    e.openMenu = [] (int) {};
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();

    for (auto [w, h] : { std::pair { 0, 0 }, { 102, 126 }, { 110, 140 }, { width, height } })
        for (const double beats : { 0.0, -4.0, nan, inf, 0.25 })
            for (const int mode : { 0, 1, 2, 3 })
                for (const auto mods : { left, right, left | alt, left | shift })
                {
                    e.setSize (w, h);
                    e.buildBeats = beats;
                    LaneAccess::mode (e) = mode;
                    for (float y = -10.0f; y < (float) h + 10.0f; y += 7.0f)
                    {
                        editorkit::Gesture g (e, { 86.0f, y }, mods);
                        g.dragTo ({ (float) w - 10.0f, y + 5.0f });
                        g.dragTo ({ 0.0f, y - 30.0f });
                        g.release();
                    }
                }
    for (int i = 0; i < 1024; ++i)
        ASSERT_TRUE (sample (p, ql::laneVol, i) >= 0.0f && sample (p, ql::laneVol, i) <= 1.0f) << i;
    const auto points = p.getPoints (ql::laneVol);
    for (size_t i = 1; i < points.size(); ++i)
        ASSERT_LE (points[i - 1].x, points[i].x) << i;
}

TEST (CurveEditorMouse, InsertKeepsItsPointThroughTheDoubleClickAndDeletesLater)
{
    LaneEditor lv (width, height);
    auto& e = lv.view;
    auto& p = lv.processor();
    lv.selectLane (ql::laneVol);
    p.setPoints (ql::laneVol, { { 0, 0.5f, 0 }, { 1, 0.5f, 0 } });
    double now = 1000.0;
    e.clock = [&] { return now; };
    int changes = 0;
    e.onChange = [&] { ++changes; };

    // Beat 8.1 snaps to beat 8: x 0.25.
    const juce::Point<float> press { xOfBeat (8.1), yOf (0.7f) };
    editorkit::click (e, press);
    auto points = p.getPoints (ql::laneVol);
    ASSERT_EQ (points.size(), 3u);
    EXPECT_FLOAT_EQ (points[1].x, 0.25f);
    EXPECT_NEAR (points[1].y, 0.7f, 0.01f);
    EXPECT_EQ (LaneAccess::selected (e), std::vector<int> { 1 });
    EXPECT_EQ (changes, 1);

    // The double click that began with the insert keeps the point.
    now += 300.0;
    editorkit::click (e, press, left, 2);
    EXPECT_EQ (p.getPoints (ql::laneVol).size(), 3u);

    // A release on an existing point's x, away from it: nothing inserted, still reported.
    editorkit::click (e, { xOfBeat (8.05), yOf (0.1f) });
    EXPECT_EQ (p.getPoints (ql::laneVol).size(), 3u);
    EXPECT_EQ (changes, 2);

    // 600 ms after the insert a double click deletes it; the end points never go.
    now += 300.0;
    editorkit::click (e, at (points[1]), left, 2);
    EXPECT_EQ (p.getPoints (ql::laneVol).size(), 2u);
    EXPECT_EQ (changes, 3);
    editorkit::click (e, at ({ 1, 0.5f, 0 }), left, 2);
    EXPECT_EQ (p.getPoints (ql::laneVol).size(), 2u);

    // A right click on an interior point deletes it; on an end point it asks for the lane menu.
    p.setPoints (ql::laneVol, { { 0, 0.5f, 0 }, { 0.5f, 0.9f, 0 }, { 1, 0.5f, 0 } });
    std::vector<int> menus;
    e.openMenu = [&] (int target) { menus.push_back (target); };
    editorkit::click (e, at ({ 0.5f, 0.9f, 0 }), right);
    EXPECT_EQ (p.getPoints (ql::laneVol).size(), 2u);
    editorkit::click (e, at ({ 0, 0.5f, 0 }), right);
    EXPECT_EQ (menus, std::vector<int> { CurveEditor::menuLanePlot });
}

TEST (CurveEditorMouse, MovedPointsKeepTheirOrder)
{
    LaneEditor lv (width, height);
    auto& e = lv.view;
    auto& p = lv.processor();
    lv.selectLane (ql::laneVol);
    const std::vector<Point> start { { 0, 0.5f, 0 }, { 0.2f, 0.3f, 0 }, { 0.3f, 0.4f, 0 }, { 0.4f, 0.6f, 0 }, { 1, 0.5f, 0 } };

    // The middle two selected and dragged right past the third: the group stops as one.
    p.setPoints (ql::laneVol, start);
    editorkit::click (e, at (start[1]));
    editorkit::click (e, at (start[2]), left | shift);
    ASSERT_EQ (LaneAccess::selected (e), (std::vector<int> { 1, 2 }));
    {
        editorkit::Gesture g (e, at (start[2]), left);
        e.refreshButtons(); // the timer's refresh during a drag keeps the points it moves
        g.dragTo (at (start[2]) + juce::Point<float> (300.0f, -19.4f));
        g.release();
    }
    auto moved = p.getPoints (ql::laneVol);
    ASSERT_EQ (moved.size(), 5u);
    for (size_t i = 1; i < moved.size(); ++i)
        EXPECT_LT (moved[i - 1].x, moved[i].x) << i;
    EXPECT_NEAR (moved[2].x, 0.4f - 0.0001f, 1e-6f);
    EXPECT_NEAR (moved[1].x, 0.3f - 0.0001f, 1e-6f) << "moved by the same amount";
    EXPECT_NEAR (moved[1].y, 0.4f, 1e-4f);
    EXPECT_NEAR (moved[2].y, 0.5f, 1e-4f);

    // Leftward past the first end point.
    p.setPoints (ql::laneVol, start);
    LaneAccess::selected (e) = { 1, 2 };
    {
        editorkit::Gesture g (e, at (start[1]), left);
        g.dragTo ({ -500.0f, at (start[1]).y });
        g.release();
    }
    moved = p.getPoints (ql::laneVol);
    EXPECT_NEAR (moved[1].x, 0.0001f, 1e-6f);
    EXPECT_NEAR (moved[2].x, 0.1001f, 1e-6f);

    // One point stops just inside its neighbour; an end point moves only up and down; Shift
    // moves a quarter of the way.
    const struct
    {
        int index;
        juce::Point<float> by;
        juce::ModifierKeys mods;
        float x, y;
    } single[] {
        { 3, { 900.0f, 0.0f }, left, 1.0f - 0.0001f, 0.6f },
        { 3, { -400.0f, 0.0f }, left, 0.3f + 0.0001f, 0.6f },
        { 4, { -400.0f, 19.4f }, left, 1.0f, 0.4f },
        { 1, { 114.6f, 0.0f }, left | shift | editorkit::ctrl, 0.225f, 0.3f }, // Ctrl: off the grid
        { 1, { 114.6f, 0.0f }, left | shift, 0.2265625f, 0.3f },                 // the nearest 1/16
    };
    for (const auto& c : single)
    {
        SCOPED_TRACE (c.index);
        p.setPoints (ql::laneVol, start);
        LaneAccess::selected (e).clear();
        editorkit::Gesture g (e, at (start[(size_t) c.index]), c.mods);
        g.dragTo (at (start[(size_t) c.index]) + c.by);
        g.release();
        moved = p.getPoints (ql::laneVol);
        EXPECT_NEAR (moved[(size_t) c.index].x, c.x, 1e-5f);
        EXPECT_NEAR (moved[(size_t) c.index].y, c.y, 1e-4f);
    }
}

TEST (CurveEditorMouse, BendFollowsVerticalTravel)
{
    LaneEditor lv (width, height);
    auto& e = lv.view;
    auto& p = lv.processor();
    lv.selectLane (ql::laneHp);

    const struct
    {
        float from, to, dy, curve;
    } cases[] {
        { 0.2f, 0.8f, 90.0f, 1.0f },
        { 0.2f, 0.8f, -45.0f, -0.5f },
        { 0.8f, 0.2f, 90.0f, -1.0f },
        { 0.2f, 0.8f, 400.0f, 1.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.dy);
        p.setPoints (ql::laneHp, { { 0, c.from, 0 }, { 1, c.to, 0 } });
        LaneAccess::points (e) = p.getPoints (ql::laneHp);
        const auto handle = e.handlePosition (0);
        editorkit::Gesture g (e, handle, left);
        ASSERT_EQ (LaneAccess::drag (e), CurveEditor::dragBend);
        g.dragTo (handle + juce::Point<float> (0.0f, c.dy));
        g.release();
        EXPECT_NEAR (p.getPoints (ql::laneHp)[0].curve, c.curve, 1e-5f);
    }

    // Alt bends the segment under the press, far from its handle.
    p.setPoints (ql::laneHp, { { 0, 0.2f, 0 }, { 1, 0.8f, 0 } });
    editorkit::Gesture g (e, { xOfBeat (4.0), yOf (0.9f) }, left | alt);
    EXPECT_EQ (LaneAccess::drag (e), CurveEditor::dragBend);
    g.dragTo ({ xOfBeat (4.0), yOf (0.9f) + 45.0f });
    g.release();
    EXPECT_NEAR (p.getPoints (ql::laneHp)[0].curve, 0.5f, 1e-5f);
}

TEST (CurveEditorMouse, BandSelectsThePointsInside)
{
    LaneEditor lv (width, height);
    auto& e = lv.view;
    auto& p = lv.processor();
    lv.selectLane (ql::laneVol);
    p.setPoints (ql::laneVol, { { 0, 0.5f, 0 }, { 0.2f, 0.3f, 0 }, { 0.3f, 0.4f, 0 }, { 0.6f, 0.6f, 0 }, { 1, 0.5f, 0 } });
    int changes = 0;
    e.onChange = [&] { ++changes; };

    editorkit::Gesture g (e, { xOfBeat (5.0), yOf (0.9f) }, left);
    g.dragTo ({ xOfBeat (5.0) + 3.0f, yOf (0.9f) }); // under 5 px: still a press
    EXPECT_EQ (LaneAccess::drag (e), CurveEditor::dragPressEmpty);
    g.dragTo ({ xOfBeat (12.0), yOf (0.1f) });
    EXPECT_EQ (LaneAccess::drag (e), CurveEditor::dragBand);
    EXPECT_EQ (LaneAccess::selected (e), (std::vector<int> { 1, 2 }));
    g.release();
    EXPECT_EQ (p.getPoints (ql::laneVol).size(), 5u) << "a band inserts nothing";
    EXPECT_EQ (changes, 0);
}

//==============================================================================
TEST (CurveEditorMouse, ChopPaintLengthFollowsGridAndKind)
{
    LaneEditor lv (width, height);
    auto& e = lv.view;
    auto& p = lv.processor();

    const struct
    {
        int grid, kind, step, first, last;
    } cases[] {
        { gridSixteenth, 1, 6, 4, 7 },  // Repeat 1/8 needs its period twice: 4 steps
        { gridSixteenth, 2, 7, 6, 7 },
        { gridBar, 2, 20, 16, 31 },
        { gridThirtySecond, 4, 3, 3, 3 },
        { gridSixteenth, 3, 9, 9, 9 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.kind);
        p.clearChops();
        setPaintKind (p, 0, c.kind);
        e.gridBox.setSelectedId (c.grid, juce::dontSendNotification);
        editorkit::click (e, { xOfStep (c.step), chopRowY (0) });
        EXPECT_EQ (stepsWith (p, 0, c.kind), range (c.first, c.last));
    }

    // A drag paints on from the first cell to the mouse.
    p.clearChops();
    setPaintKind (p, 3, 9);
    e.gridBox.setSelectedId (gridSixteenth, juce::dontSendNotification);
    editorkit::Gesture g (e, { xOfStep (40), chopRowY (3) }, left);
    g.dragTo ({ xOfStep (45), chopRowY (3) });
    g.release();
    EXPECT_EQ (stepsWith (p, 3, 9), range (40, 45));
}

TEST (CurveEditorMouse, AltAndRightClicksEraseRuns)
{
    LaneEditor lv (width, height);
    auto& e = lv.view;
    auto& p = lv.processor();
    std::vector<int> menus;
    e.openMenu = [&] (int target) { menus.push_back (target); };

    // Alt on a run erases it at once.
    p.paintChops (4, 7, 2, 0);
    editorkit::click (e, { xOfStep (5), chopRowY (0) }, left | alt);
    EXPECT_TRUE (stepsWith (p, 0, 2).empty());

    // Alt on an empty cell erases nothing until dragged, then from the cell to the mouse.
    p.paintChops (12, 14, 2, 0);
    editorkit::Gesture g (e, { xOfStep (10), chopRowY (0) }, left | alt);
    EXPECT_EQ (stepsWith (p, 0, 2), range (12, 14));
    g.dragTo ({ xOfStep (13), chopRowY (0) });
    g.release();
    EXPECT_EQ (stepsWith (p, 0, 2), std::vector<int> { 14 });

    // A right click on an empty cell opens the row's chop menu on release...
    editorkit::click (e, { xOfStep (60), chopRowY (2) }, right);
    EXPECT_EQ (menus, std::vector<int> { 2 });

    // ... unless dragged 5 px first: then it erases and opens nothing.
    p.paintChops (61, 62, 7, 2);
    editorkit::Gesture r (e, { xOfStep (60), chopRowY (2) }, right);
    r.dragTo ({ xOfStep (60) + 4.4f, chopRowY (2) });
    EXPECT_EQ (stepsWith (p, 2, 7), range (61, 62)) << "4.4 px is not yet a drag";
    r.dragTo ({ xOfStep (62), chopRowY (2) });
    r.release();
    EXPECT_TRUE (stepsWith (p, 2, 7).empty());
    EXPECT_EQ (menus.size(), 1u);

    // A right click on a row label opens its menu at the press.
    editorkit::Gesture label (e, { 50.0f, chopRowY (4) - 4.0f }, right);
    EXPECT_EQ (menus.back(), 4);
    label.release();
}

TEST (CurveEditorMouse, RunEndDragsLengthenAndShorten)
{
    LaneEditor lv (width, height);
    auto& e = lv.view;
    auto& p = lv.processor();
    p.paintChops (4, 7, 2, 0);

    // The run ends at x 88 + 8 x 8.953: a press 3 px left of it grabs the end.
    const float end = 88.0f + 8.0f * plotW / 128.0f;
    e.mouseMove (editorkit::mouseEvent (e, { end - 3.0f, chopRowY (0) }, editorkit::none));
    EXPECT_EQ (e.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor));
    EXPECT_EQ (LaneAccess::hoverStep (e), 7);

    editorkit::Gesture g (e, { end - 3.0f, chopRowY (0) }, left);
    ASSERT_EQ (LaneAccess::drag (e), CurveEditor::dragResizeRun);
    g.dragTo ({ xOfBeat (3.0), chopRowY (0) });
    EXPECT_EQ (stepsWith (p, 0, 2), range (4, 11));
    g.dragTo ({ 90.0f, chopRowY (0) });
    EXPECT_EQ (stepsWith (p, 0, 2), std::vector<int> { 4 }) << "never below one step";
    g.release();

    std::shared_ptr<const ql::ChopPattern> chops;
    {
        const auto held = p.lockState();
        chops = p.chopPattern;
    }
    ASSERT_NE (chops, nullptr);
    EXPECT_EQ (chops->steps.size(), 128u) << "stored at the build's length";

    // Inside a run, away from its end, a press does nothing.
    p.paintChops (4, 9, 2, 0);
    e.mouseMove (editorkit::mouseEvent (e, { xOfStep (6), chopRowY (0) }, editorkit::none));
    EXPECT_EQ (e.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
    editorkit::click (e, { xOfStep (6), chopRowY (0) });
    EXPECT_EQ (stepsWith (p, 0, 2), range (4, 9));
}

TEST (CurveEditorMouse, RowLabelsSwitchRowsAndCycleTheirKinds)
{
    LaneEditor lv (width, height);
    auto& e = lv.view;
    auto& p = lv.processor();
    int changes = 0;
    e.onChange = [&] { ++changes; };

    auto* row1 = p.apvts.getParameter ("chopRow1");
    const bool was = row1->getValue() > 0.5f;
    editorkit::click (e, { 20.0f, chopRowY (1) - 4.0f });
    EXPECT_EQ (row1->getValue() > 0.5f, ! was);
    EXPECT_EQ (changes, 1);

    const struct
    {
        int row;
        std::vector<int> kinds;
    } cycles[] {
        { 0, { 2, 3, 4, 1, 2 } },
        { 1, { 5, 6, 5 } },
        { 2, { 7, 7 } },
        { 3, { 8, 9, 11, 12, 8 } },
        { 4, { 10, 10 } },
    };
    for (const auto& c : cycles)
    {
        setPaintKind (p, c.row, c.kinds.front());
        for (size_t k = 1; k < c.kinds.size(); ++k)
        {
            editorkit::click (e, { 50.0f, chopRowY (c.row) - 4.0f });
            EXPECT_EQ (paintKind (p, c.row), c.kinds[k]) << c.row << " " << k;
        }
    }
    setPaintKind (p, 0, 7); // a kind of another row starts over
    editorkit::click (e, { 50.0f, chopRowY (0) - 4.0f });
    EXPECT_EQ (paintKind (p, 0), 2);
    EXPECT_EQ (changes, 1) << "paint kinds change no sound";
}

//==============================================================================
TEST (CurveEditorMouse, HitRowPaintsAndErasesHits)
{
    LaneEditor lv (width, height);
    auto& e = lv.view;
    auto& p = lv.processor();
    p.setHits ({});
    std::vector<int> menus;
    e.openMenu = [&] (int target) { menus.push_back (target); };

    editorkit::click (e, { xOfBeat (3.1), hitRowY });
    EXPECT_EQ (timesOf (p.getHits()), std::vector<double> { 3.0 });
    EXPECT_EQ (timesOf (e.hits), std::vector<double> { 3.0 });

    // A right click 8 px away opens the hit menu; within 5 px it removes the hit.
    editorkit::click (e, { xOfBeat (3.0) + 8.0f, hitRowY }, right);
    EXPECT_EQ (menus, std::vector<int> { CurveEditor::menuHitRow });
    EXPECT_EQ (p.getHits().size(), 1u);
    editorkit::click (e, { xOfBeat (3.0) + 4.5f, hitRowY }, right);
    EXPECT_TRUE (p.getHits().empty());
    EXPECT_TRUE (e.hits.empty());

    // A drag paints the grid from the press to the mouse; a right drag erases.
    {
        editorkit::Gesture g (e, { xOfBeat (4.0), hitRowY }, left);
        g.dragTo ({ xOfBeat (4.9), hitRowY });
        g.release();
    }
    EXPECT_EQ (timesOf (p.getHits()), (std::vector<double> { 4.0, 4.25, 4.5, 4.75 }));
    {
        editorkit::Gesture g (e, { xOfBeat (4.3), hitRowY }, right);
        g.dragTo ({ xOfBeat (4.6), hitRowY });
        g.release();
    }
    EXPECT_EQ (timesOf (p.getHits()), (std::vector<double> { 4.0, 4.75 }));

    // MIDI Only: the row takes nothing.
    lv.window.setParameter ("midiOnly", 1.0f);
    editorkit::click (e, { xOfBeat (8.0), hitRowY });
    editorkit::click (e, { xOfBeat (12.0), hitRowY }, right);
    EXPECT_EQ (timesOf (p.getHits()), (std::vector<double> { 4.0, 4.75 }));
    EXPECT_EQ (menus.size(), 1u);
}

TEST (CurveEditorMouse, EffectEditionHitRowIsInert)
{
    LaneEditor lv (width, height, 0, editorkit::Edition::effect);
    auto& e = lv.view;
    auto& p = lv.processor();
    const auto before = timesOf (p.getHits());
    std::vector<int> menus;
    e.openMenu = [&] (int target) { menus.push_back (target); };
    int changes = 0;
    e.onChange = [&] { ++changes; };

    for (const auto mods : { left, right })
    {
        editorkit::Gesture g (e, { xOfBeat (6.0), hitRowY }, mods);
        EXPECT_EQ (LaneAccess::drag (e), CurveEditor::dragNone);
        g.dragTo ({ xOfBeat (9.0), hitRowY });
        g.release();
    }
    EXPECT_EQ (timesOf (p.getHits()), before);
    EXPECT_TRUE (menus.empty());
    EXPECT_EQ (changes, 0);

    // The chop rows above it still paint.
    editorkit::click (e, { xOfStep (8), chopRowY (0) });
    EXPECT_FALSE (stepsWith (p, 0, 2).empty());
}

TEST (CurveEditorMouse, ShapePickerCellsApplyTheirShape)
{
    LaneEditor lv (width, height);
    auto& e = lv.view;
    auto& p = lv.processor();
    lv.selectLane (ql::laneHp);
    LaneAccess::shapesOpen (e) = true;
    int changes = 0;
    e.onChange = [&] { ++changes; };

    const auto& shapes = ql::visibleShapes();
    for (const int i : { 0, 10, (int) shapes.size() - 1 })
    {
        editorkit::click (e, e.shapeCell (i).getCentre());
        const auto held = p.lockState();
        EXPECT_EQ (p.laneShape[ql::laneHp], shapes[(size_t) i]) << i;
    }
    EXPECT_EQ (changes, 3);

    // Past the last shape: nothing.
    editorkit::click (e, { e.shapePanel().getRight() - 10.0f, e.shapePanel().getBottom() - 10.0f });
    EXPECT_EQ (changes, 3);
    EXPECT_TRUE (LaneAccess::shapesOpen (e));
}

//==============================================================================
/** Plays the build from song start at 120 BPM and returns `beats` of the left channel. */
std::vector<float> render (QuillonAudioProcessor& p, double beats)
{
    constexpr double rate = 48000.0, bpm = 120.0;
    constexpr int block = 512;
    testaudio::ScriptedPlayHead head;
    p.setPlayHead (&head);
    p.setRateAndBufferSizeDetails (rate, block);
    p.prepareToPlay (rate, block);

    std::vector<float> out;
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    for (juce::int64 s = 0; s < (juce::int64) (beats * 60.0 / bpm * rate); s += block)
    {
        head.next = testaudio::ScriptedPlayHead::at ((double) s / rate * bpm / 60.0, bpm);
        buffer.clear();
        p.processBlock (buffer, midi);
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + block);
    }
    p.setPlayHead (nullptr);
    return out;
}

TEST (CurveEditorMouse, PaintedHitAndDrawnVolumeAreHeard)
{
    LaneEditor lv (width, height);
    auto& e = lv.view;
    auto& p = lv.processor();
    p.setHits ({});

    // One hit painted at beat 2: the first sound starts on its sample (one beat = 24000).
    editorkit::click (e, { xOfBeat (2.05), hitRowY });
    ASSERT_EQ (timesOf (p.getHits()), std::vector<double> { 2.0 });
    auto out = render (p, 3.0);
    const int latency = p.getLatencySamples();
    const auto onset = std::find_if (out.begin(), out.end(), [] (float v) { return std::abs (v) > 1.0e-4f; });
    ASSERT_NE (onset, out.end());
    EXPECT_NEAR ((double) (onset - out.begin()), 48000.0 + latency, 2.0);

    // Hits every half beat; the volume lane drawn to 0 from beat 8 to beat 16.
    p.paintHits (0.0, 30.0, 0.5, true);
    lv.selectLane (ql::laneVol);
    LaneAccess::mode (e) = CurveEditor::modeDraw;
    editorkit::Gesture g (e, { xOfBeat (8.0), plotBottom }, left);
    g.dragTo ({ xOfBeat (16.0), plotBottom });
    g.release();

    out = render (p, 20.0);
    const auto rms = [&] (double from, double to)
    {
        double sum = 0.0;
        int n = 0;
        for (int i = (int) (from * 24000.0) + latency; i < (int) (to * 24000.0) + latency; ++i, ++n)
            sum += (double) out[(size_t) i] * out[(size_t) i];
        return std::sqrt (sum / std::max (n, 1));
    };
    EXPECT_GT (rms (2.0, 7.0), 1.0e-3);
    EXPECT_LT (rms (8.5, 15.5), 1.0e-5);
    EXPECT_GT (rms (17.0, 19.5), 1.0e-3);
    for (const float v : out)
        ASSERT_TRUE (std::isfinite (v));
}
} // namespace
