#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ui
{

/**
    Fills a panel with rounded corners in the current colour: the same pixels as
    `g.fillRoundedRectangle (area.toFloat(), radius)`, for a fraction of the work.

    The renderer fills a rounded shape through its edge table row by row, though all but its
    corners is a plain rectangle, which it fills as fast as it copies. Here only the corners go
    through the shape; the rest is filled as rectangles. Where the context is scaled, the
    rectangles would not meet the pixels as the shape does, and the shape is filled whole.
*/
void fillRoundedPanel (juce::Graphics& g, juce::Rectangle<int> area, float radius);

} // namespace ui
