// A gradient fill under a plot's line: a band around the line filled as a shape, the rest as
// plain rows.

#include "ui/ShadeUnder.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace ui
{
namespace
{
constexpr int stripWidth = 32; // columns whose band around the line is filled as one shape
constexpr int scaleBits = 12;  // the renderer's fixed-point steps along a gradient

/** The outline under the line between points `first` and `last`, down to the floor. Over the
    columns between those points' own it covers exactly the pixels the whole outline covers. */
juce::Path outlineOf (const std::vector<juce::Point<float>>& line, size_t first, size_t last, float bottom)
{
    juce::Path path;
    path.preallocateSpace ((int) (last - first + 4) * 3);
    path.startNewSubPath (line[first]);
    for (size_t i = first + 1; i <= last; ++i)
        path.lineTo (line[i]);
    path.lineTo (line[last].x, bottom);
    path.lineTo (line[first].x, bottom);
    path.closeSubPath();
    return path;
}

/** The colour that blends exactly like `pixel` (premultiplied), where there is one. */
std::optional<juce::Colour> plainColourOf (juce::PixelARGB pixel)
{
    const int a = pixel.getAlpha();
    const int targets[3] { pixel.getRed(), pixel.getGreen(), pixel.getBlue() };
    juce::uint8 values[3] {};
    for (int k = 0; k < 3; ++k)
    {
        const int t = targets[k];
        int v = t;
        if (a == 0)
        {
            if (t != 0)
                return std::nullopt;
            v = 0;
        }
        else if (a < 0xff)
        {
            // A colour's pixel is (v * a + 0x7f) >> 8: the smallest v reaching t, if it does.
            v = std::max (0, (t * 256 - 0x7f + a - 1) / a);
            if (v > 255 || ((v * a + 0x7f) >> 8) != t)
                return std::nullopt;
        }
        values[k] = (juce::uint8) v;
    }
    return juce::Colour (values[0], values[1], values[2], (juce::uint8) a);
}

/** The highest and lowest y of the line over [x0, x1]; `from` walks along with rising x0. */
juce::Range<float> spanOver (const std::vector<juce::Point<float>>& line, float x0, float x1, size_t& from)
{
    const auto yAt = [&line] (size_t i, float x)
    {
        const auto a = line[i], b = line[i + 1];
        return b.x > a.x ? a.y + (b.y - a.y) * (std::clamp (x, a.x, b.x) - a.x) / (b.x - a.x) : std::max (a.y, b.y);
    };

    while (from + 2 < line.size() && line[from + 1].x <= x0)
        ++from;

    auto span = juce::Range<float>::withStartAndLength (yAt (from, x0), 0.0f);
    size_t i = from;
    for (; i + 1 < line.size() && line[i + 1].x < x1; ++i)
        span = span.getUnionWith (line[i + 1].y);
    return span.getUnionWith (yAt (std::min (i, line.size() - 2), x1));
}
} // namespace

void shadeUnder (juce::Graphics& g, const std::vector<juce::Point<float>>& line, float bottom,
                 const juce::ColourGradient& gradient, const PixelCanvas* canvas)
{
    if (line.size() < 2 || ! std::isfinite (bottom))
        return;

    const auto outline = outlineOf (line, 0, line.size() - 1, bottom);
    const auto fillWhole = [&]
    {
        g.setGradientFill (gradient);
        g.fillPath (outline);
    };

    // The renderer's colour for each row, as it looks it up (pixel centres half a pixel in).
    const auto p1 = gradient.point1.translated (-0.5f, -0.5f), p2 = gradient.point2.translated (-0.5f, -0.5f);
    const float left = line.front().x, right = line.back().x;
    if (g.getInternalContext().getPhysicalPixelScaleFactor() != 1.0f || gradient.getNumColours() < 2
        || std::abs (p1.x - p2.x) >= 0.001f || ! (p2.y - p1.y > 1.0f) || ! (right - left >= 3.0f * stripWidth))
    {
        fillWhole();
        return;
    }

    juce::HeapBlock<juce::PixelARGB> table;
    const int last = gradient.createLookupTable ({}, table) - 1; // the renderer steps up to the last entry
    const int scale = juce::roundToInt ((double) ((juce::int64) last << scaleBits) / (double) (p2.y - p1.y));
    const int start = juce::roundToInt (p1.y * (float) scale);
    const auto rowColour = [&] (int y) { return table[juce::jlimit (0, last, (y * scale - start) >> scaleBits)]; };

    // Rows wholly under the line end at the floor's last whole row.
    const int floorRow = (int) std::floor (bottom);
    const int firstColumn = (int) std::ceil (left) + 1, lastColumn = (int) std::floor (right) - 1;

    // Each strip's band ends one row below the line's lowest point over the strip and a pixel
    // either side, clear of the renderer's rounding of the edge.
    struct Strip
    {
        int x0, x1, top, solid;
    };
    std::vector<Strip> strips;
    size_t walk = 0;
    for (int x0 = firstColumn; x0 < lastColumn; x0 += stripWidth)
    {
        const int x1 = std::min (x0 + stripWidth, lastColumn);
        const auto span = spanOver (line, (float) x0 - 1.0f, (float) x1 + 1.0f, walk);
        const int solid = std::clamp ((int) std::ceil (span.getEnd()) + 1, 0, floorRow);
        strips.push_back ({ x0, x1, std::min ((int) std::floor (span.getStart()) - 1, solid), solid });
    }

    // The rows filled plainly need a plain colour that blends like the gradient's.
    int topSolid = floorRow;
    for (const auto& s : strips)
        topSolid = std::min (topSolid, s.solid);
    std::vector<std::pair<int, juce::Colour>> bands; // first row, colour
    for (int y = topSolid; y < floorRow; ++y)
    {
        const auto pixel = rowColour (y);
        if (y > topSolid && rowColour (y - 1).getNativeARGB() == pixel.getNativeARGB())
            continue;
        const auto colour = plainColourOf (pixel);
        if (! colour)
        {
            fillWhole();
            return;
        }
        bands.push_back ({ y, *colour });
    }

    // The shape: left of the strips, each strip's band, the floor's part row, right of the strips.
    // The renderer moves a shape's edges right of the clip's bounds into their last column,
    // which would leave that column a level short. A pixel of the clip right of the outline,
    // added to each piece's clip, stretches the bounds past the shape.
    const auto whole = outline.getBounds().getSmallestIntegerContainer().expanded (1);
    const auto clipBounds = g.getClipBounds();
    std::optional<juce::Rectangle<int>> clear;
    for (int y = clipBounds.getY(); y < clipBounds.getBottom() && ! clear && whole.getRight() < clipBounds.getRight(); ++y)
        if (g.clipRegionIntersects ({ whole.getRight(), y, 1, 1 }))
            clear = juce::Rectangle<int> (whole.getRight(), y, 1, 1);
    if (! clear)
    {
        fillWhole();
        return;
    }

    const auto shapeWithin = [&] (juce::Rectangle<int> area, const juce::Path& shape)
    {
        if (area.isEmpty())
            return;
        // Best in the area's own rows, so that the renderer's coverage spans no more rows.
        const juce::Rectangle<int> beside (whole.getRight(), area.getY(), 1, 1);
        juce::RectangleList<int> clip (area);
        clip.add (g.clipRegionIntersects (beside) ? beside : *clear);
        const juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (clip);
        g.setGradientFill (gradient);
        g.fillPath (shape);
    };
    shapeWithin (whole.withRight (firstColumn), outline);
    shapeWithin (whole.withLeft (lastColumn), outline);
    shapeWithin (juce::Rectangle<int>::leftTopRightBottom (firstColumn, floorRow, lastColumn, whole.getBottom()), outline);

    // A strip's own piece of the outline reaches two pixels past it either side.
    size_t from = 0, to = 0;
    for (const auto& s : strips)
    {
        while (from + 1 < line.size() && line[from + 1].x <= (float) s.x0 - 2.0f)
            ++from;
        to = std::max (to, from);
        while (to + 1 < line.size() && line[to].x < (float) s.x1 + 2.0f)
            ++to;
        shapeWithin (juce::Rectangle<int>::leftTopRightBottom (s.x0, s.top, s.x1, s.solid), outlineOf (line, from, to, bottom));
    }

    // Under the bands, plain rows.
    for (size_t b = 0; b < bands.size(); ++b)
    {
        const int y0 = bands[b].first, y1 = b + 1 < bands.size() ? bands[b + 1].first : floorRow;
        g.setColour (bands[b].second);

        // Neighbouring strips starting on the same row go as one rectangle, row after row.
        for (size_t i = 0; i < strips.size();)
        {
            const int top = std::max (y0, strips[i].solid);
            size_t j = i + 1;
            while (j < strips.size() && std::max (y0, strips[j].solid) == top)
                ++j;
            const auto rows = juce::Rectangle<int>::leftTopRightBottom (strips[i].x0, top, strips[j - 1].x1, y1);
            if (top < y1 && (canvas == nullptr || ! fillOnCanvas (*canvas, clipBounds, rows, bands[b].second)))
                g.fillRect (rows);
            i = j;
        }
    }
}

} // namespace ui
