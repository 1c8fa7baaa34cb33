// The lane editor's coordinates: the plot, time and value mappings, and the hit tests that the
// mouse handlers and the painting share.

#include "editor/CurveEditor.h"

#include "engine/LaneShapes.h"
#include "engine/Lfo.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float handleReach = 7.0f;      // px: a press this close grabs a bend handle
constexpr float pointReach = 8.0f;       // px: a press this close grabs a point
constexpr float handleMinWidth = 22.0f;  // px: narrower segments have no handle
constexpr float flatRise = 0.001f;       // segments rising less have no handle

/** Where on a bent segment its middle x lies, as a fraction of the segment's rise. */
float handleFraction (float curve)
{
    const double k = std::isfinite (curve) ? 8.0 * std::clamp ((double) curve, -1.0, 1.0) : 0.0;
    if (std::abs (k) < 0.001)
        return 0.5f;
    return (float) (std::expm1 (k / 2.0) / std::expm1 (k));
}

float finiteOr (float v, float otherwise)
{
    return std::isfinite (v) ? v : otherwise;
}
} // namespace

juce::Rectangle<float> CurveEditor::plotArea() const
{
    return getLayout().plot;
}

double CurveEditor::gridBeats() const
{
    return gridChoices[(size_t) juce::jlimit (0, (int) gridChoices.size() - 1, gridBox.getSelectedItemIndex())];
}

double CurveEditor::lengthBeats() const
{
    // Build lengths run to 32 bars; anything that is not a positive number must not divide.
    return std::isfinite (buildBeats) && buildBeats > 0.0 ? buildBeats : 4.0;
}

double CurveEditor::beatAt (float x) const
{
    const auto plot = plotArea();
    if (plot.getWidth() <= 0.0f || ! std::isfinite (x))
        return 0.0;
    const double beats = lengthBeats();
    return std::clamp ((double) (x - plotX) / plot.getWidth() * beats, 0.0, beats);
}

int CurveEditor::stepAt (float x) const
{
    const int steps = std::max (1, (int) (lengthBeats() * 4.0));
    return juce::jlimit (0, steps - 1, (int) std::floor (beatAt (x) * 4.0));
}

//==============================================================================
bool CurveEditor::hasHandle (int i) const
{
    if (i < 0 || i + 1 >= (int) points.size())
        return false;
    const auto& a = points[(size_t) i];
    const auto& b = points[(size_t) i + 1];
    const float width = plotArea().getWidth();
    return (plotX + b.x * width) - (plotX + a.x * width) >= handleMinWidth && std::abs (b.y - a.y) >= flatRise;
}

juce::Point<float> CurveEditor::handlePosition (int i) const
{
    if (i < 0 || i + 1 >= (int) points.size())
        return {};
    const auto plot = plotArea();
    const auto& a = points[(size_t) i];
    const auto& b = points[(size_t) i + 1];
    const float y = a.y + (b.y - a.y) * handleFraction (a.curve);
    return { plotX + (a.x + b.x) / 2.0f * plot.getWidth(), plot.getBottom() - y * plot.getHeight() };
}

int CurveEditor::handleAt (juce::Point<float> p) const
{
    // The first segment in reach wins, not the nearest.
    for (int i = 0; i + 1 < (int) points.size(); ++i)
        if (hasHandle (i) && handlePosition (i).getDistanceFrom (p) < handleReach)
            return i;
    return -1;
}

int CurveEditor::segmentAt (float x) const
{
    // A point's own x belongs to the segment on its left.
    for (int i = 0; i + 1 < (int) points.size(); ++i)
        if (points[(size_t) i].x <= x && x <= points[(size_t) i + 1].x)
            return i;
    return -1;
}

int CurveEditor::pointAt (juce::Point<float> p) const
{
    const auto plot = plotArea();
    int best = -1;
    float bestDistance = pointReach;
    for (int i = 0; i < (int) points.size(); ++i)
    {
        const juce::Point<float> at (plotX + points[(size_t) i].x * plot.getWidth(), plot.getBottom() - points[(size_t) i].y * plot.getHeight());
        if (const float d = at.getDistanceFrom (p); d < bestDistance)
        {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

//==============================================================================
float CurveEditor::valueAt (float y) const
{
    const auto plot = plotArea();
    float v = plot.getHeight() > 0.0f ? std::clamp (finiteOr ((plot.getBottom() - y) / plot.getHeight(), 0.0f), 0.0f, 1.0f) : 0.0f;

    // A synced rate lane takes only the ten values that pick a division.
    if (mode != modeDraw && rateLaneSnaps (currentLane()))
        v = (float) ql::divisionIndex (v) / 9.0f;

    return v;
}

bool CurveEditor::rateLaneSnaps (int lane) const
{
    return (lane == ql::laneHitRate && processor.isParameterOn ("hitSync"))
           || (lane == ql::laneLfoRate && processor.isParameterOn ("lfoSync"));
}

float CurveEditor::valueAtX (float x, float y) const
{
    const float v = valueAt (y);
    if (mode != modeLfo)
        return v;

    const int lane = currentLane();
    auto lfo = laneLfoOf (lane);
    if (! lfo.on)
    {
        // A lane without its own LFO draws with two sine cycles a beat at full depth.
        lfo = ql::LaneLfo {};
        lfo.rate = 1.0f / 3.0f;
        lfo.depth = 1.0f;
    }

    const double beats = lengthBeats();
    const float l = ql::laneLfoWave (lfo, beatAt (x), processor.hostBpm.load(), beats);
    const float d = lfo.depth;

    switch (lane)
    {
        case ql::lanePitch:
        case ql::lanePan:
        case ql::laneLfoRate:
        case ql::laneHitRate:
            return (2.0f * l - 1.0f) * (v - 0.5f) * d + 0.5f;
        case ql::laneWidth:
            return (1.0f - (1.0f - l) * d) * (v - 0.5f) + 0.5f;
        default:
            return v * (1.0f - (1.0f - l) * d);
    }
}

CurveEditor::ChopRun CurveEditor::runAt (int row, int step) const
{
    std::shared_ptr<const ql::ChopPattern> chops;
    {
        const auto lock = processor.lockState();
        chops = processor.chopPattern;
    }

    const int steps = (int) (lengthBeats() * 4.0);
    if (chops == nullptr || chops->steps.empty() || row < 0 || row >= ql::ChopStep::numRows || step < 0 || step >= steps)
        return {};

    // The pattern repeats over the build.
    const auto n = chops->steps.size();
    const auto code = [&] (int s) { return (int) chops->steps[(size_t) s % n].rows[(size_t) row]; };

    const int kind = code (step);
    if (kind == 0)
        return {};

    constexpr int shortDecay = 8; // each step is a run of its own
    if (kind == shortDecay)
        return { row, step, step, kind };

    int first = step, last = step;
    while (first > 0 && code (first - 1) == kind)
        --first;
    while (last < steps - 1 && code (last + 1) == kind)
        ++last;
    return { row, first, last, kind };
}

//==============================================================================
juce::Rectangle<float> CurveEditor::shapePanel() const
{
    return getLayout().shapePanel();
}

juce::Rectangle<float> CurveEditor::shapeCell (int index) const
{
    return getLayout().shapeCell (index, (int) ql::visibleShapes().size());
}
