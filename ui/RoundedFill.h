#pragma once

#include "ui/PixelCanvas.h"

#include <juce_graphics/juce_graphics.h>

namespace ui
{
/** Fills a rounded rectangle as Graphics::fillRoundedRectangle does: the same pixels, for a
    fraction of the work.

    The renderer works out a rounded outline row by row down its whole height, though all but its
    corners is a plain rectangle, which it fills as fast as it copies. Where the clip stays clear
    of the corners' columns and the rectangle's top and bottom lie on whole pixels (a playhead's
    strip of a tall view), it is filled as a rectangle. Where the rectangle lies on whole pixels
    at one pixel per unit (a panel), only its corners go through the outline. Anything else is
    filled as the framework fills it. */
void fillRoundedRectangle (juce::Graphics& g, juce::Rectangle<float> area, float corner);

/** The same in `colour`, with the plain middle of a panel written straight into the canvas `g`
    draws into, where there is one (see LayerCache::canvas); g's clip is then the canvas' area. */
void fillRoundedRectangle (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour colour,
                           const PixelCanvas* canvas);
} // namespace ui
