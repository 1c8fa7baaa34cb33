#pragma once

// Reading painted widgets back as pixels, for tests of the editor's look.

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <cstdlib>
#include <map>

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

/** How many pixels of two images of one size differ at all. */
inline int differing (const juce::Image& a, const juce::Image& b)
{
    int n = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return n;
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

/** Relative luminance of an opaque colour, as the web's contrast rule defines it. */
inline double luminance (juce::Colour c)
{
    const auto channel = [] (juce::uint8 v)
    {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow ((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
}

/** The contrast ratio of two opaque colours, 1 (none) to 21 (black on white). */
inline double contrast (juce::Colour a, juce::Colour b)
{
    const double la = luminance (a), lb = luminance (b);
    return (juce::jmax (la, lb) + 0.05) / (juce::jmin (la, lb) + 0.05);
}

/** The colour most pixels of an area have (the first, on ties): the background a text there
    is drawn on. */
inline juce::Colour commonColour (const juce::Image& image, juce::Rectangle<int> area)
{
    std::map<juce::uint32, int> counts;
    juce::uint32 best = 0;
    int most = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto argb = image.getPixelAt (x, y).getARGB();
            if (const int n = ++counts[argb]; n > most)
            {
                most = n;
                best = argb;
            }
        }
    return juce::Colour (best);
}

/** How a text drawn in an area reads: the highest contrast any of its pixels has against the
    area's common colour, i.e. its brightest (or darkest) glyph pixel against its background.
    1 when the area holds nothing but its background. */
inline double textContrast (const juce::Image& image, juce::Rectangle<int> area)
{
    const auto background = commonColour (image, area);
    double best = 1.0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            best = juce::jmax (best, contrast (image.getPixelAt (x, y), background));
    return best;
}

/** How many pixels of an area lie within `tolerance` of a colour. */
inline int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 8)
{
    int n = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += distance (image.getPixelAt (x, y), colour) <= tolerance ? 1 : 0;
    return n;
}

} // namespace testpixels
