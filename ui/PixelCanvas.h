#pragma once

#include <juce_graphics/juce_graphics.h>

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

} // namespace ui
