#pragma once

// Reading painted widgets back as pixels, for tests of the editor's look.

#include <juce_graphics/juce_graphics.h>

#include <cstdlib>

namespace testpixels
{

/** Largest difference of the red, green, blue and alpha bytes of two colours. */
inline int distance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()));
}

/** `top` painted over the opaque `below`, as the software renderer blends it. */
inline juce::Colour over (juce::Colour below, juce::Colour top)
{
    return below.overlaidWith (top);
}

/** The most opaque pixel of an image (the first, on ties): the colour text is drawn in shows
    there without anti-aliasing. */
inline juce::Colour mostOpaquePixel (const juce::Image& image)
{
    juce::Colour best = juce::Colours::transparentBlack;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (const auto c = image.getPixelAt (x, y); c.getAlpha() > best.getAlpha())
                best = c;

    return best;
}

/** The least distance to `colour` among the pixels of column x from y - rows to y + rows: where
    an anti-aliased curve of about that colour crosses the column near y, this is small. */
inline int distanceNear (const juce::Image& image, int x, int y, juce::Colour colour, int rows = 2)
{
    int best = 255;
    for (int dy = -rows; dy <= rows; ++dy)
        best = juce::jmin (best, distance (image.getPixelAt (x, y + dy), colour));
    return best;
}

} // namespace testpixels
