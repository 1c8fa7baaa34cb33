#include "ui/RoundedFill.h"

#include <cmath>

namespace ui
{
void fillRoundedRectangle (juce::Graphics& g, juce::Rectangle<float> area, float corner)
{
    const auto clip = g.getClipBounds().toFloat();
    const bool wholeRows = area.getY() == std::floor (area.getY()) && area.getBottom() == std::floor (area.getBottom());
    // A pixel more than the corner on each side: the corner's edge is smoothed into its neighbour.
    if (wholeRows && clip.getX() >= area.getX() + corner + 1.0f && clip.getRight() <= area.getRight() - corner - 1.0f)
        g.fillRect (area);
    else
        g.fillRoundedRectangle (area, corner);
}
} // namespace ui
