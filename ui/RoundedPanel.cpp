// A rounded panel filled as rectangles but for its corners.

#include "ui/RoundedPanel.h"

#include <cmath>

namespace ui
{

void fillRoundedPanel (juce::Graphics& g, juce::Rectangle<int> area, float radius)
{
    const float r = std::isfinite (radius) ? juce::jlimit (0.0f, 0.5f * (float) std::min (area.getWidth(), area.getHeight()), radius) : 0.0f;
    const int corner = (int) std::ceil (r);
    if (g.getInternalContext().getPhysicalPixelScaleFactor() != 1.0f || area.isEmpty() || corner * 2 >= std::min (area.getWidth(), area.getHeight()))
    {
        g.fillRoundedRectangle (area.toFloat(), radius);
        return;
    }

    // The shape is worked out within the clip's bounds but filled only in the corners.
    juce::RectangleList<int> corners;
    for (const auto at : { area.getTopLeft(), area.getTopRight().translated (-corner, 0), area.getBottomLeft().translated (0, -corner),
                           area.getBottomRight().translated (-corner, -corner) })
        corners.add ({ at.x, at.y, corner, corner });
    {
        const juce::Graphics::ScopedSaveState saved (g);
        if (g.reduceClipRegion (corners))
            g.fillRoundedRectangle (area.toFloat(), radius);
    }

    // Between the corners the shape covers whole pixels.
    g.fillRect (area.reduced (corner, 0));
    g.fillRect (area.getX(), area.getY() + corner, corner, area.getHeight() - 2 * corner);
    g.fillRect (area.getRight() - corner, area.getY() + corner, corner, area.getHeight() - 2 * corner);
}

} // namespace ui
