#pragma once

#include "ui/PixelCanvas.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace ui
{

/** One line of a plot to stroke: its points (x never falling), width and colour. */
struct ColumnStroke
{
    std::vector<juce::Point<float>> line;
    float width = 1.0f;
    juce::Colour colour;
};

/**
    Strokes a plot's lines, each over the ones before it, with round joins and butt ends: the
    same pixels stroked paths give to within a few levels of anti-aliasing, for the work of the
    pixels they cover.

    The renderer rasterises a stroke row by row; a steep wave crosses every row of the plot
    many times over, and each crossing costs far more than the pixels it paints. Here each pixel
    column gets the stretch of rows a thick line covers in it, measured at a few points across
    the column, so a pixel's level is the share of it under the line. The lines are blended in a
    picture of a strip of columns at a time, which is then drawn over the target. A line is one
    shape: a translucent colour does not build up where its segments overlap.

    Given the canvas `g` draws into, the lines are blended straight into its pixels, each over
    the ones before it, within the canvas' area and g's clip bounds: the same pixels to a level,
    without the work of drawing the strips' pictures.

    A line whose x falls somewhere, or that is not finite, is stroked as a path instead.
    Message thread only (the strips' picture is shared).
*/
void strokeByColumns (juce::Graphics& g, const std::vector<ColumnStroke>& strokes, const PixelCanvas* canvas = nullptr);

/** One line alone. */
void strokeByColumns (juce::Graphics& g, const std::vector<juce::Point<float>>& line, float width, juce::Colour colour,
                      const PixelCanvas* canvas = nullptr);

} // namespace ui
