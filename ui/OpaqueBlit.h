#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ui
{

/**
    Draws part of an opaque RGB picture, one pixel per unit, straight into the pixels of the
    image a software Graphics draws into: `area` of the picture goes where it lies in the
    Graphics' own coordinates, as g.drawImageAt (picture.getClippedImage (area), area.getX(),
    area.getY()) draws it, pixel for pixel. The renderer would blend such a picture into an ARGB
    window pixel by pixel; this copies whole rows.

    False, drawing nothing, where the Graphics is not one it can write into that way (another
    renderer, a transform beyond a move, a faded opacity, a clip that is not whole rectangles);
    the caller then draws through the renderer.
*/
bool drawOpaqueInPlace (juce::Graphics& g, const juce::Image& picture, juce::Rectangle<int> area);

} // namespace ui
