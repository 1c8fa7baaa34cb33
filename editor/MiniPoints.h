#pragma once

#include "processor/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace ui
{
struct Theme;
}

/**
    A small point editor for a line made of points joined by bent segments, drawn inside a
    rectangle its owner chooses. It is not a component: the owner forwards its paint call and
    mouse events with the rectangle, and repaints itself. The points belong to the owner and pass
    through getPoints and setPoints; between gestures nothing here carries meaning but the
    callbacks and gridSteps.

    Gestures: a click on empty space adds a point, a drag moves a point (the end points only up
    and down), a drag on a bent segment's handle bends it, a right click deletes an interior point,
    and a double-click removes the point its first click added.

    Message thread only.
*/
class MiniPoints
{
public:
    using Point = QuillonAudioProcessor::CurvePoint;

    enum class Drag
    {
        none,
        move,
        bend,
        add
    };

    /** The owner's list, sorted by x. */
    std::function<std::vector<Point>()> getPoints;
    /** Receives the edited list after every change. */
    std::function<void (const std::vector<Point>&)> setPoints;
    /** Optional: maps a value 0..1 to the value stored for a moved or added point. */
    std::function<float (float)> snapValue;
    /** Optional: a right click that hits no point. */
    std::function<void()> onEmptyRightClick;
    /** Positions of moved and added points snap to multiples of 1 / gridSteps (Ctrl frees them). */
    int gridSteps = 16;

    Drag drag = Drag::none;
    std::vector<Point> points;      // working copy
    std::vector<Point> startPoints; // the list when the gesture began
    int index = -1;                 // the point (move) or segment (bend) of the gesture
    float startBend = 0.0f;

    /** Lists longer than this are edited but not drawn. */
    static constexpr int maxPaintedPoints = 96;

    /** Handles, then points, in `colour` over the theme's panel colour. */
    void paint (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, const ui::Theme& theme);

    /** True when the press was taken (the owner then forwards the drag and the release). */
    bool mouseDown (const juce::MouseEvent& e, juce::Rectangle<float> area);
    void mouseDrag (const juce::MouseEvent& e, juce::Rectangle<float> area);
    void mouseUp (const juce::MouseEvent& e, juce::Rectangle<float> area);

    /** After a double-click's second release: removes the point the first click added when the
        double-click follows that add within the double-click interval, else an interior point
        under the pointer. True when a point was removed; otherwise the owner may act on the
        double-click itself. */
    bool mouseDoubleClick (const juce::MouseEvent& e, juce::Rectangle<float> area);

    // Geometry shared with the owner's hit tests.
    static juce::Point<float> toPixel (const Point& p, juce::Rectangle<float> area) noexcept;
    /** Segment i's handle (from point i to i + 1), or false when it has none. */
    static bool handleOf (const std::vector<Point>& list, int i, juce::Rectangle<float> area, juce::Point<float>& at) noexcept;
    /** Index of the point nearest to `at` closer than 8 px (the earlier on a tie), or -1. */
    static int nearestPoint (const std::vector<Point>& list, juce::Point<float> at, juce::Rectangle<float> area) noexcept;

private:
    float positionAt (float px, juce::Rectangle<float> area, bool free) const noexcept;
    float valueAt (float py, juce::Rectangle<float> area) const;
    void store();

    // The point the last completed add inserted, to take back on a double-click.
    bool added = false;
    Point addedPoint;
    juce::Time addedAt;
};
