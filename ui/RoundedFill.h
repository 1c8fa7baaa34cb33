#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ui
{
/** Fills a rounded rectangle as Graphics::fillRoundedRectangle does. Where the clip stays clear
    of the corners' columns and the rectangle's top and bottom lie on whole pixels, it is a plain
    rectangle there and is filled as one: the same pixels, without working out the outline down
    its whole height (a playhead's strip repaints a tall view many times a second). */
void fillRoundedRectangle (juce::Graphics& g, juce::Rectangle<float> area, float corner);
} // namespace ui
