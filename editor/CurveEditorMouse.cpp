// The lane editor's mouse: the hover step and cursor, and the gestures on the shape picker, the
// chop row labels, the chop rows, the hit row and the lane plot in each mode. Every edit goes
// through the processor's operations or stores lane values one by one, then calls onChange.

#include "editor/CurveEditor.h"

#include "engine/ChopPatterns.h"
#include "engine/LaneShapes.h"
#include "processor/ParameterRefs.h"
#include "ui/Modifiers.h"

#include <algorithm>
#include <cmath>

namespace
{
// This same 5 px also sets, in beats, how near a secondary click must be to a hit to erase it.
constexpr float moveThreshold = 5.0f;    // px before a press becomes a drag
constexpr float runEndReach = 5.0f;      // px: a run's right end this close can be dragged
constexpr double minGap = 0.0001;        // a moved point keeps this far from its neighbours
constexpr double insertReach = 0.0001;   // a point this close to an existing x is not inserted
constexpr double doubleClickGuardMs = 600.0;
constexpr float bendTravel = 90.0f;      // px of vertical travel that change a bend by 1
constexpr int lastSample = ql::laneResolution - 1;

/** The repeat period in beats of the repeat kinds 1..4 (Repeat 1/8 .. 1/64). */
constexpr double repeatPeriods[] { 0.5, 0.25, 0.125, 0.0625 };

int nearestEven (double v)
{
    // Non-finite input gives 0. Clamping to ±1e9 keeps the int cast in range. nearbyint in the
    // default rounding mode rounds halves to even, so 2.5 gives 2 and 3.5 gives 4.
    return std::isfinite (v) ? (int) std::nearbyint (std::clamp (v, -1.0e9, 1.0e9)) : 0;
}

double nearestAway (double v)
{
    // Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3. Non-finite input gives 0.
    return std::isfinite (v) ? std::round (v) : 0.0;
}

bool holds (const std::vector<int>& list, int i)
{
    return std::find (list.begin(), list.end(), i) != list.end();
}

/** The chop steps of a pattern laid over a build of n steps (the pattern repeats). */
std::vector<ql::ChopStep> unrolled (const std::shared_ptr<const ql::ChopPattern>& chops, int n)
{
    std::vector<ql::ChopStep> steps;
    // A null or empty pattern, or n <= 0, gives no steps.
    if (chops == nullptr || chops->steps.empty() || n <= 0)
        return steps;
    steps.resize ((size_t) n);
    for (size_t i = 0; i < steps.size(); ++i)
        steps[i] = chops->steps[i % chops->steps.size()];
    return steps;
}
} // namespace

//==============================================================================
void CurveEditor::changed()
{
    repaint();
    if (onChange)
        onChange();
}

bool CurveEditor::hasMoved (const juce::MouseEvent& e) const
{
    // The distance is rounded to an even integer before the comparison, so 4.5 px rounds to 4 and
    // is not yet a drag, while 4.6 px rounds to 5 and is.
    return nearestEven (e.position.getDistanceFrom (downPos)) >= (int) moveThreshold;
}

float CurveEditor::snapToGrid (float x) const
{
    // u is one grid cell as a fraction of the build, and x is snapped to the nearest multiple of
    // u. With a 0.25-beat grid in 4 beats, u = 0.0625, so x = 0.1 gives 1.6, which rounds to 2,
    // giving 0.125.
    const double u = gridBeats() / lengthBeats();
    return (float) (nearestAway (x / u) * u);
}

int CurveEditor::chopCellLength (int kind) const
{
    const double grid = gridBeats();
    // The cell length is counted in steps, at 4 per beat. Repeat kinds 1 to 4 get at least 8 ×
    // their period. With a 0.25-beat grid, kind 2 gives max(1, 2) = 2 steps, and the result is
    // never below 1.
    int c = nearestEven (4.0 * grid);
    if (kind >= 1 && kind <= 4)
        c = std::max (c, nearestEven (8.0 * repeatPeriods[kind - 1]));
    return std::max (c, 1);
}

CurveEditor::ChopRun CurveEditor::runEndNear (int row, float x) const
{
    const auto plot = plotArea();
    if (! (x >= plotX && x < plot.getRight()))
        return {};

    // This is the pixel width of one step, with four steps per beat.
    const double stepWidth = plot.getWidth() / (lengthBeats() * 4.0);
    const int s = stepAt (x);
    // Testing the run under x and the run one step to its left lets a press just past a run's end
    // still find it. A run's end is the right edge of its last step, and it counts within 5 px.
    for (const int step : { s, s - 1 })
    {
        const auto run = runAt (row, step);
        if (run.row >= 0 && std::abs (x - (plotX + (run.last + 1) * stepWidth)) <= runEndReach)
            return run;
    }
    return {};
}

//==============================================================================
void CurveEditor::storeValue (int lane, int index, float value)
{
    processor.storeLaneValue (lane, index, value);
}

void CurveEditor::valuesWritten (int lane)
{
    processor.laneValuesDrawn (lane);
}

void CurveEditor::strokeTo (juce::Point<float> p)
{
    // Draw mode joins the previous position to this one, so a fast move leaves no gaps. The other
    // modes fill the grid cell under the point.
    if (mode == modeDraw)
    {
        writeLine (lastPos, p);
        lastPos = p;
    }
    else
    {
        writeStep (p);
    }
    changed();
}

void CurveEditor::writeStep (juce::Point<float> p)
{
    const double beats = lengthBeats();
    const double g = gridBeats();
    // Keeping the beat just under the build length makes a press at the right edge land in the
    // last cell.
    const double b = std::clamp (beatAt (p.x), 0.0, beats - 0.000001);
    // a is the start of the grid cell holding b, and e is its end, capped at the build length.
    const double a = std::floor (b / g) * g;
    const double e = std::min (a + g, beats);

    // The cell gets the samples from the first at or after a up to the last before e, and the last
    // cell reaches lastSample. Taking lastSample as 100 for the example, the cell from beat 1 to
    // beat 2 of 4 gives samples 25 to 49, and the next cell starts at 50. Neighbouring cells
    // therefore neither overlap nor leave a gap.
    const int first = std::clamp ((int) std::ceil (a / beats * lastSample), 0, lastSample);
    int last = lastSample;
    if (e < beats)
    {
        const double ceiling = std::ceil (e / beats * lastSample);
        // The last sample index is kept within 0 .. lastSample.
        last = ceiling <= 0.0 ? 0 : (ceiling >= lastSample + 1 ? lastSample : (int) ceiling - 1);
    }

    const float v = valueAt (p.y);
    if (first <= last)
    {
        const int lane = currentLane();
        const float w = plotArea().getWidth();
        for (int i = first; i <= last; ++i)
            storeValue (lane, i, mode == modeLfo ? valueAtX (plotX + (float) i * w / lastSample, p.y) : v);
        valuesWritten (lane);
    }

    lastPos = p;
    repaint();
}

void CurveEditor::writeLine (juce::Point<float> a, juce::Point<float> b)
{
    const float w = plotArea().getWidth();
    if (w <= 0.0f || ! a.isFinite() || ! b.isFinite())
        return;

    // Both ends become fractional sample positions, then are ordered low to high with their y
    // values swapped along, so the loop runs the same way whichever direction the mouse moved.
    const double sa = (a.x - plotX) / w * lastSample, sb = (b.x - plotX) / w * lastSample;
    const bool aLow = sa <= sb;
    const double low = aLow ? sa : sb, high = aLow ? sb : sa;
    const float y0 = aLow ? a.y : b.y, y1 = aLow ? b.y : a.y;

    const auto index = [] (double s) { return (int) std::clamp (nearestAway (s), 0.0, (double) lastSample); };
    const int first = index (low), last = index (high);
    if (first > last)
        return;

    const int lane = currentLane();
    for (int i = first; i <= last; ++i)
    {
        float y = y1;
        // A span under 0.001 samples writes y1 flat instead of dividing by nearly zero.
        if (high - low > 0.001)
        {
            // Rounding can put first or last slightly outside low..high, so t is clamped.
            const double t = std::clamp ((i - low) / (high - low), 0.0, 1.0);
            y = y0 + (float) t * (y1 - y0);
        }
        storeValue (lane, i, valueAtX (plotX + (float) i * w / lastSample, y));
    }
    valuesWritten (lane);
}

//==============================================================================
void CurveEditor::mouseMove (const juce::MouseEvent& e)
{
    const auto layout = getLayout();
    const auto p = e.position;
    // The hovered step is tracked only over the plot and the rows under it; elsewhere it is -1.
    const int step = layout.overSteps (p) ? stepAt (p.x) : -1;
    if (step != hoverStep)
    {
        hoverStep = step;
        repaint();
    }

    bool near = false;
    // The loop stops at the first row that is both under y and near a run end, and that sets the
    // resize cursor.
    for (int r = 0; r < ql::ChopStep::numRows && ! near; ++r)
        near = layout.inRowBand (r, p.y) && runEndNear (r, p.x).row >= 0;
    setMouseCursor (near ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::NormalCursor);
}

void CurveEditor::mouseExit (const juce::MouseEvent&)
{
    hoverStep = -1;
    repaint();
}

void CurveEditor::mouseDown (const juce::MouseEvent& e)
{
    drag = dragNone;
    // Each press clears the previous gesture and starts both the move threshold and the stroke
    // from this point.
    downPos = lastPos = e.position;

    // Order decides who gets the press: the picker, which lies over the plot, goes first, then the
    // labels, chop rows and hit row. A press none of them claim goes to the plot.
    if (pressShapes (e.position) || pressRowLabel (e) || pressChopRow (e) || pressHitRow (e))
        return;
    pressPlot (e);
}

bool CurveEditor::pressShapes (juce::Point<float> p)
{
    const auto layout = getLayout();
    if (! shapesOpen || ! layout.shapePanel().contains (p))
        return false;

    // A press on the panel is the picker's, on a cell or not.
    const int count = (int) ql::visibleShapes().size();
    const int index = layout.shapeIndexAt (p, count);
    // A press on the rim clamps to a cell. A press on an empty cell of the last row has index >=
    // count and is swallowed without any change.
    if (index < 0 || index >= count)
        return true;

    const int lane = currentLane();
    const int shape = ql::visibleShapes()[(size_t) index];
    processor.setLaneShape (lane, shape);
    processor.applyLaneShape (lane, shape);
    changed();
    return true;
}

bool CurveEditor::pressRowLabel (const juce::MouseEvent& e)
{
    const auto layout = getLayout();
    const auto p = e.position;
    // Only x in the label column, from 14 to 84 px, counts here.
    if (! (p.x >= Layout::labelX && p.x < Layout::labelX + Layout::labelWidth))
        return false;

    int r = 0;
    // A y falling in the 1 px between bands matches no row, so the label does not take the press.
    while (r < ql::ChopStep::numRows && ! layout.inRowBand (r, p.y))
        ++r;
    if (r == ql::ChopStep::numRows)
        return false;

    if (ui::isSecondaryClick (e.mods))
    {
        if (openMenu)
            openMenu (r);
        return true;
    }

    // Presses left of x = 28 toggle the row's "chopRow<r>" parameter.
    if (p.x < Layout::switchRight)
    {
        const juce::String id = "chopRow" + juce::String (r);
        setPlainValue (processor.apvts.getParameter (id), processor.isParameterOn (id) ? 0.0f : 1.0f);
        changed();
        return true;
    }

    {
        // Each row cycles through the actions it holds.
        const auto held = processor.lockState();
        int kind = processor.chopPaintKind[(size_t) r];
        switch (r)
        {
            // Row 0 cycles 1 → 2 → 3 → 4 → 1, and any other kind becomes 2.
            case 0: kind = (kind >= 2 && kind <= 4) ? (kind == 4 ? 1 : kind + 1) : 2; break;
            // Row 1 alternates between 5 and 6, row 2 is always 7, row 3 cycles 8 → 9 → 11 → 12 →
            // 8, and rows 4 and above are always 10.
            case 1: kind = kind == 5 ? 6 : 5; break;
            case 2: kind = 7; break;
            case 3: kind = kind == 8 ? 9 : kind == 9 ? 11 : kind == 11 ? 12 : 8; break;
            default: kind = 10; break;
        }
        processor.setChopPaintKind (r, kind);
    }
    repaint();
    return true;
}

bool CurveEditor::pressChopRow (const juce::MouseEvent& e)
{
    const auto layout = getLayout();
    const auto p = e.position;
    if (! (p.x >= plotX && p.x < layout.plot.getRight()))
        return false;

    const int r = layout.rowAt (p.y);
    if (r < 0)
        return false;

    dragRow = r;
    dragStep = stepAt (p.x);
    const int s = dragStep;
    const bool secondary = ui::isSecondaryClick (e.mods);

    // A secondary or Alt press on a run erases the whole run at once. On an empty step, Alt starts
    // an erase drag. A secondary press waits instead: it opens the row menu on release, or becomes
    // an erase once it moves past the threshold.
    if (secondary || e.mods.isAltDown())
    {
        if (const auto run = runAt (r, s); run.row >= 0)
        {
            processor.paintChops (run.first, run.last, 0, r);
            drag = dragChopErase;
            changed();
        }
        else
        {
            menuRow = r;
            drag = secondary ? dragPendingMenu : dragChopErase;
        }
        return true;
    }

    if (const auto run = runEndNear (r, p.x); run.row >= 0)
    {
        // The pattern is copied under the lock and unrolled to the build's step count. Every drag
        // of the resize then recomputes from this snapshot.
        std::shared_ptr<const ql::ChopPattern> chops;
        {
            const auto held = processor.lockState();
            chops = processor.chopPattern;
        }
        drag = dragResizeRun;
        resizing = run;
        runSteps = unrolled (chops, (int) (lengthBeats() * 4.0));
        return true;
    }

    // A press inside a run, away from its end, is taken but changes nothing.
    if (runAt (r, s).row >= 0)
        return true;

    {
        const auto held = processor.lockState();
        paintKind = processor.chopPaintKind[(size_t) r];
    }
    drag = dragChopPaint;
    const int c = chopCellLength (paintKind);
    // Painting starts at the cell holding s: with c = 4, s = 6 gives steps 4 to 7.
    dragStep = s - s % c;
    processor.paintChops (dragStep, dragStep + c - 1, paintKind, r);
    changed();
    return true;
}

bool CurveEditor::pressHitRow (const juce::MouseEvent& e)
{
    // When either check fails, the hit row does not take the press and it falls through to the
    // plot.
    if (processor.isEffectEdition())
        return false;
    if (processor.isParameterOn ("midiOnly"))
        return false;

    const auto p = e.position;
    const auto plot = plotArea();
    if (! getLayout().inHitBand (p))
        return false;

    hitBeat = beatAt (p.x);
    if (! ui::isSecondaryClick (e.mods))
    {
        drag = dragHitPaint;
        processor.paintHits (hitBeat, hitBeat, gridBeats(), true);
        hits = processor.getHits();
        changed();
        return true;
    }

    // The 5 px tolerance is converted to beats: with a 500 px plot over 8 beats it is 0.08 beats.
    const int i = processor.hitIndexAt (hitBeat, moveThreshold / std::max (plot.getWidth(), 1.0f) * lengthBeats());
    if (i < 0)
    {
        // With no hit near, the press waits. Release opens the hit menu, and a drag past the
        // threshold erases instead.
        menuRow = menuHitRow;
        drag = dragPendingMenu;
        return true;
    }

    auto list = processor.getHits();
    if (i < (int) list.size())
        list.erase (list.begin() + i);
    processor.setHits (list);
    hits = processor.getHits();
    drag = dragHitErase;
    changed();
    return true;
}

void CurveEditor::pressPlot (const juce::MouseEvent& e)
{
    const auto p = e.position;
    const auto plot = plotArea();
    if (! getLayout().inPlotReach (p))
        return;

    const int lane = currentLane();

    // In point mode, a secondary press on an inner point deletes it, but the two end points cannot
    // be deleted. Any other secondary press opens the lane menu.
    if (ui::isSecondaryClick (e.mods))
    {
        if (mode == modePoints)
        {
            points = processor.getPoints (lane);
            const int i = pointAt (p);
            if (i > 0 && i < (int) points.size() - 1)
            {
                points.erase (points.begin() + i);
                processor.setPoints (lane, points);
                selected.clear();
                changed();
                return;
            }
        }
        if (openMenu)
            openMenu (menuLanePlot);
        return;
    }

    if (mode != modePoints)
    {
        // A single beginLaneEdit covers the whole stroke, and strokeTo writes the first position
        // straight away.
        processor.beginLaneEdit (lane);
        drag = dragDraw;
        strokeTo (p);
        return;
    }

    points = processor.getPoints (lane);
    // Moving and bending rebuild from this snapshot on every drag, so motion is measured from the
    // press and does not accumulate.
    dragStartPoints = points;
    const int h = handleAt (p);
    // With Alt, a press anywhere over a segment bends it, even away from its handle.
    const int g = e.mods.isAltDown() && plot.getWidth() > 0.0f ? segmentAt ((p.x - plotX) / plot.getWidth()) : -1;
    if (h >= 0 || g >= 0)
    {
        drag = dragBend;
        bendSegment = h >= 0 ? h : g;
        bendStart = points[(size_t) bendSegment].curve;
        return;
    }

    const int i = pointAt (p);
    const bool shift = e.mods.isShiftDown();
    if (i < 0)
    {
        // On empty space the gesture waits: a drag becomes band selection, and a release inserts a
        // point.
        if (! shift)
            selected.clear();
        drag = dragPressEmpty;
    }
    else if (holds (selected, i))
    {
        // A Shift press on an already selected point deselects it, yet the gesture still moves
        // whatever stays selected.
        if (shift)
            selected.erase (std::find (selected.begin(), selected.end(), i));
        drag = dragMovePoints;
    }
    else
    {
        if (! shift)
            selected.clear();
        selected.push_back (i);
        drag = dragMovePoints;
    }
    repaint();
}

//==============================================================================
void CurveEditor::mouseDrag (const juce::MouseEvent& e)
{
    const auto p = e.position;

    if (drag == dragPendingMenu)
    {
        if (! hasMoved (e))
            return;
        if (menuRow == menuHitRow)
        {
            drag = dragHitErase;
        }
        else
        {
            drag = dragChopErase;
            // std::max keeps the erase row at 0 or above.
            dragRow = std::max (menuRow, 0);
        }
    }

    switch (drag)
    {
        case dragMovePoints:
            movePoints (e);
            break;

        case dragBend:
            bendSegmentTo (p.y);
            break;

        case dragPressEmpty:
        case dragBand:
            // Band selection begins only after the threshold is passed, and from then on it
            // updates on every drag.
            if (drag == dragBand || hasMoved (e))
                selectInBand (e);
            break;

        case dragChopPaint:
        {
            const int s = stepAt (p.x);
            // The span reaches from the press cell's last step to the pointer, whichever side of
            // the press the pointer is on. The first cell always stays painted.
            processor.paintChops (std::min (s, dragStep), std::max (s, dragStep + chopCellLength (paintKind) - 1), paintKind, dragRow);
            changed();
            break;
        }

        case dragChopErase:
        {
            const int s = stepAt (p.x);
            processor.paintChops (std::min (s, dragStep), std::max (s, dragStep), 0, dragRow);
            changed();
            break;
        }

        case dragResizeRun:
            resizeRunTo (p.x);
            break;

        case dragHitPaint:
        case dragHitErase:
            // Hits from the press beat to the pointer's beat are painted or erased according to
            // the gesture.
            processor.paintHits (hitBeat, beatAt (p.x), gridBeats(), drag == dragHitPaint);
            hits = processor.getHits();
            changed();
            break;

        case dragDraw:
            strokeTo (p);
            break;

        default:
            break;
    }
}

void CurveEditor::movePoints (const juce::MouseEvent& e)
{
    if (selected.empty())
        return;

    const auto plot = plotArea();
    points = dragStartPoints;
    const int n = (int) points.size();
    // Holding Shift moves at a quarter of the pointer's speed. dy is positive upward because
    // screen y grows downward.
    const double f = e.mods.isShiftDown() ? 0.25 : 1.0;
    double dx = plot.getWidth() > 0.0f ? (e.position.x - downPos.x) / plot.getWidth() * f : 0.0;
    const double dy = plot.getHeight() > 0.0f ? (downPos.y - e.position.y) / plot.getHeight() * f : 0.0;
    const int lane = currentLane();
    const bool snapsY = rateLaneSnaps (lane);
    const bool single = selected.size() == 1;

    const auto isEnd = [n] (int m) { return m == 0 || m == n - 1; };
    const auto startX = [this] (int m) { return (double) dragStartPoints[(size_t) m].x; };

    if (! single)
    {
        // The group moves as one: no selected point may pass a neighbour that stays, nor an end
        // point, so the list keeps its order.
        double lo = -1.0, hi = 1.0;
        for (const int m : selected)
        {
            if (m <= 0 || m >= n - 1)
                continue;
            // For points at x 0, 0.2, 0.5, 0.8 and 1 with 1 and 2 selected, lo = 0.0001 - 0.2 and
            // hi = 0.8 - 0.0001 - 0.5, so dx is held within [-0.1999, 0.2999].
            if (! holds (selected, m - 1) || isEnd (m - 1))
                lo = std::max (lo, startX (m - 1) + minGap - startX (m));
            if (! holds (selected, m + 1) || isEnd (m + 1))
                hi = std::min (hi, startX (m + 1) - minGap - startX (m));
        }
        // When the bounds cross the group cannot move at all, so dx is 0.
        dx = lo <= hi ? std::clamp (dx, lo, hi) : 0.0;
    }

    for (const int m : selected)
    {
        if (m < 0 || m >= n)
            continue;
        auto& point = points[(size_t) m];

        float y = std::clamp ((float) (dragStartPoints[(size_t) m].y + dy), 0.0f, 1.0f);
        // Rate lanes that snap take y to a multiple of 1/9 given by ql::divisionIndex.
        if (snapsY)
            y = (float) ql::divisionIndex (y) / 9.0f;
        point.y = std::isfinite (y) ? y : dragStartPoints[(size_t) m].y;

        // End points keep their x and move only vertically.
        if (isEnd (m))
            continue;

        double x = startX (m) + dx;
        // Only a single point snaps to the grid (unless Command is held) and is held between its
        // neighbours. A group's x was already limited above.
        if (single)
        {
            if (! ui::isCommandDown (e.mods) && snap)
                x = snapToGrid ((float) x);
            x = std::clamp (x, 0.0, 1.0);
            const double lower = holds (selected, m - 1) ? 0.0 : startX (m - 1) + minGap;
            const double upper = holds (selected, m + 1) ? 1.0 : startX (m + 1) - minGap;
            // The lower bound is checked first, so it wins if the bounds cross.
            x = x < lower ? lower : std::min (x, upper);
        }
        point.x = (float) x;
    }

    processor.setPoints (lane, points);
    changed();
}

void CurveEditor::bendSegmentTo (float y)
{
    // The segment needs a point after it, or there is nothing to bend.
    if (bendSegment < 0 || bendSegment >= (int) dragStartPoints.size() - 1)
        return;

    points = dragStartPoints;
    const float d = (y - downPos.y) / bendTravel;
    const auto& a = points[(size_t) bendSegment];
    const auto& b = points[(size_t) bendSegment + 1];
    // Every 90 px of travel changes the bend by 1. On a rising segment dragging down adds to it,
    // and on a falling segment dragging down subtracts. The result is clamped to -1..1, and a NaN
    // keeps the starting bend.
    const float curve = a.y <= b.y ? bendStart + d : bendStart - d;
    points[(size_t) bendSegment].curve = std::isfinite (curve) ? std::clamp (curve, -1.0f, 1.0f) : bendStart;
    processor.setPoints (currentLane(), points);
    changed();
}

void CurveEditor::selectInBand (const juce::MouseEvent& e)
{
    drag = dragBand;
    band = juce::Rectangle<float> (downPos, e.position);
    // Without Shift the selection is rebuilt on each drag. With Shift, points are only ever added
    // to it.
    if (! e.mods.isShiftDown())
        selected.clear();

    const auto plot = plotArea();
    for (int i = 0; i < (int) points.size(); ++i)
    {
        // Points are mapped to screen pixels with y flipped, so that the band's rectangle can test
        // them.
        const juce::Point<float> at (plotX + points[(size_t) i].x * plot.getWidth(), plot.getBottom() - points[(size_t) i].y * plot.getHeight());
        if (band.contains (at) && ! holds (selected, i))
            selected.push_back (i);
    }
    repaint();
}

void CurveEditor::resizeRunTo (float x)
{
    if (runSteps.empty() || resizing.row < 0)
        return;

    auto steps = runSteps;
    const int n = (int) steps.size();
    // The new end is the step boundary nearest x, with last = e - 1 kept between first and n - 1.
    // With first at step 4 and x at beat 2.1, e = 8 and last = 7.
    const int e = (int) nearestAway (beatAt (x) * 4.0);
    const int last = e <= resizing.first ? resizing.first : std::min (n - 1, e - 1);
    const int row = ql::chopActionRow (resizing.kind);

    // The old run's cells are cleared in their row. The kind is then written into the row
    // ql::chopActionRow gives for it, with each threshold reset to 0. A negative row only removes
    // the run.
    for (int i = std::max (resizing.first, 0); i <= std::min (resizing.last, n - 1); ++i)
        steps[(size_t) i].rows[(size_t) resizing.row] = 0;
    if (row >= 0)
        for (int i = std::max (resizing.first, 0); i <= last; ++i)
        {
            steps[(size_t) i].rows[(size_t) row] = (std::uint8_t) resizing.kind;
            steps[(size_t) i].threshold = 0.0f;
        }

    processor.setChopSteps (steps);
    changed();
}

//==============================================================================
void CurveEditor::mouseUp (const juce::MouseEvent& e)
{
    // A pending menu opens on release only if the press never moved. A press on empty plot inserts
    // its point on release.
    if (drag == dragPendingMenu && openMenu)
        openMenu (menuRow);
    else if (drag == dragPressEmpty)
        insertPoint (e);

    hits = processor.getHits();
    drag = dragNone;
    bendSegment = -1;
    repaint();
}

void CurveEditor::insertPoint (const juce::MouseEvent& e)
{
    const auto plot = plotArea();
    float x = plot.getWidth() > 0.0f ? (e.position.x - plotX) / plot.getWidth() : 0.0f;
    if (! ui::isCommandDown (e.mods) && snap)
        x = snapToGrid (x);
    if (! std::isfinite (x))
        x = 0.0f;

    const int lane = currentLane();
    points = processor.getPoints (lane);
    if (! points.empty())
    {
        x = std::clamp (x, 0.0f, 1.0f);
        // at is the first point at or right of x, and its index is where the new point goes.
        const auto at = std::find_if (points.begin(), points.end(), [x] (const auto& q) { return q.x >= x; });
        const int i = (int) (at - points.begin());
        // A release on an existing point's x would stack a second point on it.
        const bool taken = std::any_of (points.begin(), points.end(), [x] (const auto& q) { return std::abs (q.x - x) <= insertReach; });
        // No point is inserted before the first point, past the last one, or within insertReach of
        // an existing x.
        if (at != points.end() && i > 0 && ! taken)
        {
            points.insert (at, { x, valueAt (e.position.y), 0.0f });
            processor.setPoints (lane, points);
            selected = { i };
            // These let the double click that follows this insert leave the new point alone.
            lastInserted = i;
            insertTime = clock ? clock() : 0.0;
        }
    }
    // The editor repaints and reports a change even when nothing was inserted.
    changed();
}

void CurveEditor::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto p = e.position;
    if (mode != modePoints || ! getLayout().inPlotReach (p))
        return;

    const int lane = currentLane();
    points = processor.getPoints (lane);
    const int f = pointAt (p);

    // The double click whose first click inserted this point keeps it.
    if (f == lastInserted && (clock ? clock() : 0.0) - insertTime < doubleClickGuardMs)
        return;
    // A miss or an end point is not deleted.
    if (f <= 0 || f >= (int) points.size() - 1)
        return;

    points.erase (points.begin() + f);
    processor.setPoints (lane, points);
    selected.clear();
    changed();
}
