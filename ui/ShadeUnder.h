#pragma once

#include "ui/PixelCanvas.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace ui
{

/**
    Fills the area between a line and a floor with a top-to-bottom gradient, the same pixels as
    filling that outline with the gradient, for a fraction of the work.

    The renderer blends a gradient pixel by pixel, each looked up in its table; under a plot's line
    that is most of the plot. Here only a band around the line is filled that way; everything
    fully under it is filled row by row in each row's own colour of the gradient, which the
    renderer blends as plain colour runs.

    `line` runs left to right (x never falling); the outline is the line, then down to `bottom`
    at its right end and back along `bottom` to its left end. The gradient runs straight down.
    Where the context is scaled, or a row's gradient colour has no plain colour that blends to the
    same pixels, the whole outline is filled with the gradient as before. Given the canvas `g`
    draws into, the plain rows are blended straight into its pixels.
*/
void shadeUnder (juce::Graphics& g, const std::vector<juce::Point<float>>& line, float bottom,
                 const juce::ColourGradient& gradient, const PixelCanvas* canvas = nullptr);

} // namespace ui
