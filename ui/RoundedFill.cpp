// A rounded rectangle filled as a plain one wherever it is one.

#include "ui/RoundedFill.h"

#include <cmath>

namespace ui
{
namespace
{
/** The corners through the outline, the rest as rectangles of whole pixels by `fill`; false,
    drawing nothing, where the corners would meet or the clip cuts one off from the right edge:
    left to the framework. */
template <typename Fill>
bool fillByCorners (juce::Graphics& g, juce::Rectangle<int> area, float radius, const Fill& fill)
{
    const float r = std::isfinite (radius) ? juce::jlimit (0.0f, 0.5f * (float) std::min (area.getWidth(), area.getHeight()), radius) : 0.0f;
    const int corner = (int) std::ceil (r);
    if (area.isEmpty() || corner * 2 >= std::min (area.getWidth(), area.getHeight()))
        return false;

    // The outline is worked out within the clip's bounds but filled only in the corners. The
    // renderer leaves a shape that runs past the right edge of the clip's bounds a level short
    // in the last column: the corners go this way only where those bounds reach the rectangle's
    // right edge, or where the clip misses them all.
    juce::RectangleList<int> corners;
    bool anyCorner = false;
    for (const auto at : { area.getTopLeft(), area.getTopRight().translated (-corner, 0), area.getBottomLeft().translated (0, -corner),
                           area.getBottomRight().translated (-corner, -corner) })
    {
        corners.add ({ at.x, at.y, corner, corner });
        anyCorner = anyCorner || g.clipRegionIntersects ({ at.x, at.y, corner, corner });
    }
    const bool rightEdge = g.clipRegionIntersects ({ area.getRight() - 1, area.getY(), 1, corner })
                        || g.clipRegionIntersects ({ area.getRight() - 1, area.getBottom() - corner, 1, corner });
    if (anyCorner && ! rightEdge)
        return false;
    {
        const juce::Graphics::ScopedSaveState saved (g);
        if (g.reduceClipRegion (corners))
            g.fillRoundedRectangle (area.toFloat(), radius);
    }

    // Between the corners the outline covers whole pixels.
    fill (area.reduced (corner, 0));
    fill ({ area.getX(), area.getY() + corner, corner, area.getHeight() - 2 * corner });
    fill ({ area.getRight() - corner, area.getY() + corner, corner, area.getHeight() - 2 * corner });
    return true;
}

template <typename Fill>
void fillRounded (juce::Graphics& g, juce::Rectangle<float> area, float corner, const Fill& fill)
{
    const auto clip = g.getClipBounds().toFloat();
    const bool wholeRows = area.getY() == std::floor (area.getY()) && area.getBottom() == std::floor (area.getBottom());
    // A pixel more than the corner on each side: the corner's edge is smoothed into its neighbour.
    if (wholeRows && clip.getX() >= area.getX() + corner + 1.0f && clip.getRight() <= area.getRight() - corner - 1.0f)
    {
        g.fillRect (area);
        return;
    }

    const auto pixels = area.toNearestInt();
    if (pixels.toFloat() == area && g.getInternalContext().getPhysicalPixelScaleFactor() == 1.0f && fillByCorners (g, pixels, corner, fill))
        return;
    g.fillRoundedRectangle (area, corner);
}
} // namespace

void fillRoundedRectangle (juce::Graphics& g, juce::Rectangle<float> area, float corner)
{
    fillRounded (g, area, corner, [&g] (juce::Rectangle<int> r) { g.fillRect (r); });
}

void fillRoundedRectangle (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour colour,
                           const PixelCanvas* canvas)
{
    g.setColour (colour);
    const auto clip = g.getClipBounds();
    fillRounded (g, area, corner, [&] (juce::Rectangle<int> r)
    {
        if (canvas == nullptr || ! fillOnCanvas (*canvas, clip, r, colour))
            g.fillRect (r);
    });
}
} // namespace ui
