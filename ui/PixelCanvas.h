#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace ui
{

/**
    The picture a Graphics is drawing into, for drawers that write its pixels themselves rather
    than through the renderer: the image, where the Graphics' origin lies in it, and the area the
    Graphics may draw (in its own coordinates). Only for a Graphics that draws one image pixel per
    unit with no transform but that origin; whoever hands one out vouches for that.
*/
struct PixelCanvas
{
    juce::Image image;
    juce::Point<int> origin;
    juce::RectangleList<int> area;
};

/** Blends a row of levels over ARGB pixels: each pixel gets `levels[level]` blended over it as
    PixelARGB::blend does (level 0 leaves it as it is). Four pixels at a time where the
    processor can, with the very same arithmetic. */
void blendLevels (juce::PixelARGB* target, const juce::uint8* level, const std::array<juce::PixelARGB, 256>& levels, int count);

/** Fills `area` (in the Graphics' coordinates) with a colour, blended as the renderer fills a
    rectangle, within the canvas' area and `clip`: the same pixels for less work. False, drawing
    nothing, where the canvas is not an ARGB picture; the caller then fills through the renderer. */
bool fillOnCanvas (const PixelCanvas& canvas, juce::Rectangle<int> clip, juce::Rectangle<int> area, juce::Colour colour);

} // namespace ui
