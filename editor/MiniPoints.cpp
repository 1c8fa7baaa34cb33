// The small point editor: geometry, gestures and painting of a bent point line.
#include "editor/MiniPoints.h"

#include "ui/Modifiers.h"
#include "ui/Themes.h"

#include <cmath>

namespace
{
constexpr float grownBy = 6.0f;        // presses this far outside the rectangle still count
constexpr float pointReach = 8.0f;     // a point is under the pointer closer than this
constexpr float handleReach = 7.0f;
// Segments narrower than this on screen get no handle, so handles never crowd the points at either
// end.
constexpr float minHandleWidth = 22.0f;
// A segment whose rise is smaller than this gets no handle at all.
constexpr float minHandleRise = 0.001f;
constexpr float bendPixels = 90.0f;    // a bend drag of this many pixels changes the bend by 1
constexpr int clickSlop = 3;           // an add needs press and release this close
// A moved interior point stays at least this far in x from both neighbours, so the list stays
// strictly sorted.
constexpr float neighbourGap = 0.0001f;
constexpr float sameX = 0.0001f;       // closer than this to a point's x counts as its x

/** Where a segment bent by `curve` reaches at its middle, as a fraction of its rise. */
float handleFraction (float curve) noexcept
{
    // The curve is held to -1..1 and scaled by 8. Near k = 0 the formula would be 0/0, so a
    // straight segment answers its midpoint, 0.5. Curve 1 gives about 0.018 (the middle stays near
    // the start's height). Curve -1 gives about 0.982.
    const float k = 8.0f * juce::jlimit (-1.0f, 1.0f, curve);
    if (std::abs (k) < 0.001f)
        return 0.5f;
    return (std::exp (k / 2.0f) - 1.0f) / (std::exp (k) - 1.0f);
}

// positionAt and valueAt divide by the width and height, so every gesture checks this first.
bool isUsable (juce::Rectangle<float> area) noexcept
{
    return area.getWidth() > 0.0f && area.getHeight() > 0.0f;
}
} // namespace

// y grows upwards: 0 at the bottom edge, 1 at the top. In area (10, 20, 100, 50), point (0.5, 0.2)
// lands at pixel (60, 60).
juce::Point<float> MiniPoints::toPixel (const Point& p, juce::Rectangle<float> area) noexcept
{
    return { area.getX() + p.x * area.getWidth(), area.getBottom() - p.y * area.getHeight() };
}

bool MiniPoints::handleOf (const std::vector<Point>& list, int i, juce::Rectangle<float> area, juce::Point<float>& at) noexcept
{
    // Segment i needs a point i + 1, so the last point has no segment of its own.
    if (i < 0 || i + 1 >= (int) list.size())
        return false;

    const auto& a = list[(size_t) i];
    const auto& b = list[(size_t) i + 1];
    if ((b.x - a.x) * area.getWidth() < minHandleWidth || std::abs (b.y - a.y) < minHandleRise)
        return false;

    // The handle sits at the segment's middle x, and at the height handleFraction gives along the
    // rise from a to b.
    at = toPixel ({ (a.x + b.x) / 2.0f, a.y + (b.y - a.y) * handleFraction (a.curve), 0.0f }, area);
    return true;
}

int MiniPoints::nearestPoint (const std::vector<Point>& list, juce::Point<float> at, juce::Rectangle<float> area) noexcept
{
    int best = -1;
    // Starting at pointReach means nothing 8 px or farther is ever hit. The strict < keeps the
    // earlier point on a tie.
    float bestDistance = pointReach;

    for (size_t i = 0; i < list.size(); ++i)
    {
        const float d = toPixel (list[i], area).getDistanceFrom (at);
        if (d < bestDistance)
        {
            best = (int) i;
            bestDistance = d;
        }
    }

    return best;
}

float MiniPoints::positionAt (float px, juce::Rectangle<float> area, bool free) const noexcept
{
    // The result is not clamped, so a pointer outside the area gives x below 0 or above 1 before
    // the caller's limits.
    const float x = (px - area.getX()) / area.getWidth();
    if (free || gridSteps <= 0)
        return x;

    const float steps = (float) gridSteps;
    // With gridSteps 16, x 0.53 gives 8.48, which rounds to 8, so 0.5. Exactly 8.5 (x 0.53125)
    // also goes to 8.
    return std::nearbyint (x * steps) / steps; // halves to even
}

float MiniPoints::valueAt (float py, juce::Rectangle<float> area) const
{
    const float v = juce::jlimit (0.0f, 1.0f, (area.getBottom() - py) / area.getHeight());
    // The raw value is clamped, and so is whatever snapValue returns, so stored values always stay
    // in 0..1.
    return snapValue ? juce::jlimit (0.0f, 1.0f, snapValue (v)) : v;
}

void MiniPoints::store()
{
    // Without setPoints, edits stay in the working copy only.
    if (setPoints)
        setPoints (points);
}

bool MiniPoints::mouseDown (const juce::MouseEvent& e, juce::Rectangle<float> area)
{
    // The grown rectangle lets presses just past an edge still reach the end points on it.
    if (! area.expanded (grownBy).contains (e.position) || ! getPoints || ! isUsable (area))
        return false;

    // Each press reloads the owner's list. startPoints keeps that list, and every drag step
    // rebuilds from it.
    points = getPoints();
    startPoints = points;
    drag = Drag::none;
    index = -1;

    if (ui::isSecondaryClick (e.mods))
    {
        const int hit = nearestPoint (points, e.position, area);
        // Only interior points can be deleted. A right click on an end point does nothing, yet
        // still counts as taken.
        if (hit > 0 && hit < (int) points.size() - 1)
        {
            // The bend of the point before now shapes the merged segment.
            points.erase (points.begin() + hit);
            store();
        }
        else if (hit < 0 && onEmptyRightClick)
        {
            onEmptyRightClick();
        }
        return true;
    }

    if (points.size() >= 2)
    {
        // Handles win over points.
        for (int i = 0; i + 1 < (int) points.size(); ++i)
        {
            juce::Point<float> handle;
            if (handleOf (points, i, area, handle) && handle.getDistanceFrom (e.position) < handleReach)
            {
                drag = Drag::bend;
                index = i;
                startBend = points[(size_t) i].curve;
                return true;
            }
        }
    }

    index = nearestPoint (points, e.position, area);
    // On no handle: a point in reach starts a move; otherwise an add, which mouseUp decides.
    drag = index >= 0 ? Drag::move : Drag::add;
    return true;
}

void MiniPoints::mouseDrag (const juce::MouseEvent& e, juce::Rectangle<float> area)
{
    if (! isUsable (area))
        return;

    if (drag == Drag::bend)
    {
        if (index < 0 || index >= (int) startPoints.size() - 1)
            return;

        // Restarting from startPoints makes the bend follow the total distance from the press, not
        // add up each step.
        points = startPoints;
        // Positive when the pointer is above the press: 90 px up gives delta 1. On a rising
        // segment starting at 0, 45 px up gives curve -0.5. That puts the handle at about 0.88 of
        // the rise, so it moves up with the pointer.
        const float delta = (e.mouseDownPosition.y - e.position.y) / bendPixels;
        auto& a = points[(size_t) index];
        const bool rising = a.y <= points[(size_t) index + 1].y;
        // Either way the handle follows the pointer up and down.
        a.curve = juce::jlimit (-1.0f, 1.0f, rising ? startBend - delta : startBend + delta);
        store();
    }
    else if (drag == Drag::move)
    {
        if (index < 0 || index >= (int) startPoints.size())
            return;

        points = startPoints;
        auto& p = points[(size_t) index];
        p.y = valueAt (e.position.y, area);

        // The end points keep their x and change only their height.
        const bool endPoint = index == 0 || index == (int) points.size() - 1;
        if (! endPoint)
        {
            const float x = positionAt (e.position.x, area, ui::isCommandDown (e.mods));
            const float lo = startPoints[(size_t) index - 1].x + neighbourGap;
            const float hi = startPoints[(size_t) index + 1].x - neighbourGap;
            // The limits come from the neighbours at the start of the gesture. If they are closer
            // than two gaps, lo passes hi, and the point sits midway between them.
            p.x = lo <= hi ? juce::jlimit (lo, hi, x) : (lo + hi) / 2.0f;
        }
        store();
    }
}

void MiniPoints::mouseUp (const juce::MouseEvent& e, juce::Rectangle<float> area)
{
    // The press-to-release distance is rounded to whole pixels, so a 3.4 px wobble still counts as
    // a click.
    const auto moved = juce::roundToInt (e.mouseDownPosition.getDistanceFrom (e.position));

    if (drag == Drag::add && moved <= clickSlop && isUsable (area))
    {
        // Clamped to 0..1 before snapping, so a click in the grown margin snaps onto the edge.
        const float rawX = juce::jlimit (0.0f, 1.0f, (e.position.x - area.getX()) / area.getWidth());
        const float x = ui::isCommandDown (e.mods) || gridSteps <= 0
                            ? rawX
                            : std::nearbyint (rawX * (float) gridSteps) / (float) gridSteps;
        const float y = valueAt (e.position.y, area);

        // at is the first point with x at or past the new x; inserting before it keeps the list
        // sorted. taken stops two points from sharing an x.
        const auto at = std::find_if (points.begin(), points.end(), [x] (const Point& p) { return p.x >= x; });
        const bool taken = std::any_of (points.begin(), points.end(), [x] (const Point& p) { return std::abs (p.x - x) < sameX; });

        // Beyond the last point, at or before the first, or on an existing x: nothing.
        if (at != points.end() && at != points.begin() && ! taken)
        {
            // The new point starts with bend 0. It is remembered, with its time, for a following
            // double-click.
            addedPoint = { x, y, 0.0f };
            points.insert (at, addedPoint);
            added = true;
            addedAt = e.eventTime;
            store();
        }
    }

    // Cleared on every release, so a later paint reloads the owner's list.
    drag = Drag::none;
    index = -1;
}

bool MiniPoints::mouseDoubleClick (const juce::MouseEvent& e, juce::Rectangle<float> area)
{
    if (! getPoints || ! isUsable (area))
        return false;

    points = getPoints();

    // The first click of a double-click on empty space added a point, which snapping may have
    // put out of the pointer's reach: take exactly that one back.
    const bool recent = added && (e.eventTime - addedAt).inMilliseconds() <= juce::MouseEvent::getDoubleClickTimeout();
    // Cleared at once, so one add can be taken back only once.
    added = false;

    int remove = -1;
    if (recent)
    {
        // The added point is found by its x, not by the pointer, because snapping may have moved
        // it away from the click.
        const auto it = std::find_if (points.begin(), points.end(),
                                      [this] (const Point& p) { return std::abs (p.x - addedPoint.x) < sameX; });
        if (it != points.end())
            remove = (int) std::distance (points.begin(), it);
    }
    else
    {
        remove = nearestPoint (points, e.position, area);
    }

    // End points, misses and a vanished added point all remove nothing, leaving the double-click
    // to the owner.
    if (remove <= 0 || remove >= (int) points.size() - 1)
        return false;

    points.erase (points.begin() + remove);
    store();
    return true;
}

void MiniPoints::paint (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, const ui::Theme& theme)
{
    if (! getPoints)
        return;

    // During a gesture the working copy is drawn as edited. Otherwise the owner's list is
    // reloaded.
    if (drag == Drag::none)
        points = getPoints();

    if ((int) points.size() > maxPaintedPoints)
        return;

    const auto fill = theme.panelColour();

    // Handles are drawn before points, so a point overlapping a handle stays on top.
    for (int i = 0; i + 1 < (int) points.size(); ++i)
    {
        juce::Point<float> h;
        if (! handleOf (points, i, area, h))
            continue;
        const auto circle = juce::Rectangle<float> (7.0f, 7.0f).withCentre (h);
        g.setColour (fill);
        g.fillEllipse (circle);
        g.setColour (colour.withAlpha ((juce::uint8) 0xCC));
        g.drawEllipse (circle, 1.2f);
    }

    for (const auto& p : points)
    {
        const auto circle = juce::Rectangle<float> (9.0f, 9.0f).withCentre (toPixel (p, area));
        g.setColour (fill);
        g.fillEllipse (circle);
        g.setColour (colour);
        g.drawEllipse (circle, 1.8f);
    }
}
