// A plot's thick lines drawn by columns: the coverage of the framework's own stroke of the same
// line, flat, sloped, near-vertical and jagged, in every width the plots use; one shape, so a
// translucent colour never builds up where segments overlap; lines drawn together as drawn one
// after another; the same pixels wherever the view lies and whatever the clip.

#include "support/JuceEnvironment.h"
#include "ui/ColumnStroke.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace
{
constexpr int size = 200;

/** A line with a point every `step` pixels from x 20 to 180. */
std::vector<juce::Point<float>> lineOf (float step, const std::function<float (float)>& yAt)
{
    std::vector<juce::Point<float>> line;
    const int n = (int) std::round (160.0f / step);
    for (int i = 0; i <= n; ++i)
    {
        const float x = 20.0f + (float) i * step;
        line.push_back ({ x, yAt (x) });
    }
    return line;
}

/** On black: with white drawn, a pixel's red is the share of it the stroke covers. */
juce::Image drawn (const std::function<void (juce::Graphics&)>& draw, juce::Point<int> origin = {})
{
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::black);
    g.setOrigin (origin);
    draw (g);
    return image;
}

void juceStroke (juce::Graphics& g, const std::vector<juce::Point<float>>& line, float width, juce::Colour colour)
{
    juce::Path path;
    path.startNewSubPath (line.front());
    for (size_t i = 1; i < line.size(); ++i)
        path.lineTo (line[i]);
    g.setColour (colour);
    g.strokePath (path, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
}

juce::Image columnStroke (const std::vector<juce::Point<float>>& line, float width, juce::Colour colour, juce::Point<int> origin = {})
{
    return drawn ([&] (juce::Graphics& g) { ui::strokeByColumns (g, line, width, colour); }, origin);
}

struct Difference
{
    int largest = 0;    // in levels of 255, on any channel
    double mean = 0.0;  // over the pixels either image touches
    int touched = 0;
    double ink = 0.0;   // the second image's coverage over the first's, less 1
};

/** Compares the pixels of two pictures; `margin` columns either side left out. */
Difference compare (const juce::Image& a, const juce::Image& b, int margin = 0)
{
    Difference d;
    long total = 0, inkA = 0, inkB = 0;
    for (int y = 0; y < size; ++y)
        for (int x = margin; x < size - margin; ++x)
        {
            const auto pa = a.getPixelAt (x, y), pb = b.getPixelAt (x, y);
            if (pa == juce::Colours::black && pb == juce::Colours::black)
                continue;
            const int diff = std::max ({ std::abs (pa.getRed() - pb.getRed()), std::abs (pa.getGreen() - pb.getGreen()),
                                         std::abs (pa.getBlue() - pb.getBlue()) });
            ++d.touched;
            total += diff;
            d.largest = std::max (d.largest, diff);
            inkA += pa.getRed();
            inkB += pb.getRed();
        }
    d.mean = d.touched > 0 ? (double) total / d.touched : 0.0;
    d.ink = inkA > 0 ? (double) inkB / (double) inkA - 1.0 : 0.0;
    return d;
}

const std::vector<std::pair<const char*, std::vector<juce::Point<float>>>>& lines()
{
    static const std::vector<std::pair<const char*, std::vector<juce::Point<float>>>> all {
        { "flat", lineOf (1.0f, [] (float) { return 100.3f; }) },
        { "flat on a row's edge", lineOf (1.0f, [] (float) { return 100.0f; }) },
        { "gentle slope", lineOf (1.0f, [] (float x) { return 150.0f - 0.2f * x; }) },
        { "45 degrees", lineOf (1.0f, [] (float x) { return 185.0f - x; }) },
        { "near vertical", lineOf (1.0f, [] (float x) { return x < 99.0f || x > 101.0f ? (x < 100.0f ? 170.0f : 30.0f) : 170.0f - 70.0f * (x - 99.0f); }) },
        { "steep, long segments", lineOf (16.0f, [] (float x) { return (int) x % 32 < 16 ? 30.0f : 170.0f; }) },
        { "zig-zag a pixel apart", lineOf (1.0f, [] (float x) { return (int) x % 2 == 0 ? 40.0f : 160.0f; }) },
        { "fast wave, thirds of a pixel", lineOf (1.0f / 3.0f, [] (float x) { return 100.0f + 70.0f * std::sin (x * 0.9f); }) },
        { "slow wave", lineOf (1.0f, [] (float x) { return 100.0f + 60.0f * std::sin (x * 0.05f); }) },
    };
    return all;
}
} // namespace

TEST (ColumnStroke, CoversWhatTheFrameworksStrokeCovers)
{
    // The ends are left out: the framework's square end of a short last segment is ragged.
    constexpr int ends = 26;
    for (const float width : { 1.1f, 1.5f, 2.0f, 2.5f, 6.0f, 7.0f })
        for (const auto& [name, line] : lines())
        {
            const auto d = compare (drawn ([&] (juce::Graphics& g) { juceStroke (g, line, width, juce::Colours::white); }),
                                    columnStroke (line, width, juce::Colours::white), ends);
            EXPECT_LE (d.largest, 40) << name << ", width " << width;  // a sixteenth of a pixel at a steep edge
            EXPECT_LE (d.mean, 7.0) << name << ", width " << width;
            EXPECT_LE (std::abs (d.ink), 0.015) << name << ", width " << width; // as heavy
            EXPECT_GT (d.touched, 100) << name << ", width " << width;
        }
}

TEST (ColumnStroke, ATranslucentLineDoesNotBuildUpWhereItOverlapsItself)
{
    // One pixel of the colour at full coverage: nothing may come out brighter.
    const auto colour = juce::Colour (0x40FFFFFF);
    const auto full = drawn ([&] (juce::Graphics& g) { g.setColour (colour); g.fillRect (0, 0, 1, 1); }).getPixelAt (0, 0).getRed();

    for (const auto& [name, line] : lines())
    {
        const auto image = columnStroke (line, 6.0f, colour);
        int brightest = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                brightest = std::max (brightest, (int) image.getPixelAt (x, y).getRed());
        EXPECT_EQ (brightest, full) << name;
    }
}

TEST (ColumnStroke, LinesDrawnTogetherLieOverEachOtherInOrder)
{
    // A glow, a line and a wave over them, as the framework strokes them one after another.
    const auto& flat = lines()[0].second;
    const auto& wave = lines()[8].second;
    const std::vector<ui::ColumnStroke> strokes { { flat, 7.0f, juce::Colour (0x40FF3060) }, { flat, 2.5f, juce::Colour (0xFFFF3060) },
                                                  { wave, 6.0f, juce::Colour (0x4030A0FF) }, { wave, 2.0f, juce::Colour (0xFF30A0FF) } };
    const auto together = drawn ([&] (juce::Graphics& g) { ui::strokeByColumns (g, strokes); });
    const auto framework = drawn ([&] (juce::Graphics& g)
    {
        for (const auto& s : strokes)
            juceStroke (g, s.line, s.width, s.colour);
    });
    const auto d = compare (framework, together, 26);
    EXPECT_LE (d.largest, 40);
    EXPECT_LE (d.mean, 3.0);
    EXPECT_GT (d.touched, 1000);

    // Where the wave crosses the flat line (x 20 pi), the wave's colour is on top.
    const auto crossing = together.getPixelAt (62, 100);
    EXPECT_GT (crossing.getBlue(), 200);
    EXPECT_LT (crossing.getRed(), 80);
}

TEST (ColumnStroke, GivesTheSamePixelsWhereverTheViewLies)
{
    // Drawn at an offset and moved back, or through a clip of a few columns: the same pixels.
    const auto& line = lines()[7].second;
    const auto whole = columnStroke (line, 2.0f, juce::Colours::white);
    const auto moved = columnStroke (line, 2.0f, juce::Colours::white, { 7, -3 });
    const auto strip = drawn ([&] (juce::Graphics& g)
    {
        g.reduceClipRegion (60, 0, 9, size);
        ui::strokeByColumns (g, line, 2.0f, juce::Colours::white);
    });
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            if (x >= 7 && y + 3 < size)
                ASSERT_EQ (moved.getPixelAt (x, y), whole.getPixelAt (x - 7, y + 3)) << x << ", " << y;
            const auto expected = x >= 60 && x < 69 ? whole.getPixelAt (x, y) : juce::Colours::black;
            ASSERT_EQ (strip.getPixelAt (x, y), expected) << x << ", " << y;
        }
}

TEST (ColumnStroke, StrokesALineThatTurnsBackAsAPathAndSkipsWhatItCannotDraw)
{
    const std::vector<juce::Point<float>> back { { 150.0f, 50.0f }, { 50.0f, 100.0f }, { 150.0f, 150.0f } };
    const auto framework = drawn ([&] (juce::Graphics& g) { juceStroke (g, back, 3.0f, juce::Colours::white); });
    const auto d = compare (framework, columnStroke (back, 3.0f, juce::Colours::white));
    EXPECT_EQ (d.largest, 0);
    EXPECT_GT (d.touched, 100);

    // Nothing to draw: no pixel.
    const auto nothing = drawn ([] (juce::Graphics&) {});
    const float nan = std::nanf ("");
    const std::vector<std::vector<juce::Point<float>>> empty {
        {}, { { 10.0f, 10.0f } }, { { 10.0f, 10.0f }, { 10.0f, 10.0f } }, { { 10.0f, 10.0f }, { nan, 20.0f } },
    };
    for (const auto& line : empty)
        EXPECT_EQ (compare (columnStroke (line, 3.0f, juce::Colours::white), nothing).touched, 0) << line.size();
    EXPECT_EQ (compare (columnStroke (lines()[3].second, 0.0f, juce::Colours::white), nothing).touched, 0);
    EXPECT_EQ (compare (columnStroke (lines()[3].second, nan, juce::Colours::white), nothing).touched, 0);
    EXPECT_EQ (compare (columnStroke (lines()[3].second, 3.0f, juce::Colours::transparentWhite), nothing).touched, 0);
    EXPECT_EQ (compare (columnStroke (lines()[3].second, std::numeric_limits<float>::infinity(), juce::Colours::white), nothing).touched, 0);

    // Reaching far out of sight, or absurdly wide (the band between its square ends): what lies
    // in the view is drawn.
    const std::vector<juce::Point<float>> far { { 10.0f, 100.0f }, { 1.0e30f, 100.0f } };
    EXPECT_EQ (compare (columnStroke (far, 3.0f, juce::Colours::white), nothing).touched, 4 * (size - 10)); // rows 98.5 to 101.5
    EXPECT_GT (compare (columnStroke (lines()[3].second, 1.0e30f, juce::Colours::white), nothing).touched, size * size / 2);
}

TEST (ColumnStroke, DrawsStraightIntoAHandedCanvasAsThroughItsOwnPictures)
{
    // The lines of a plot, drawn into the canvas of a Graphics with an origin and a clip of two
    // areas (one starting at an odd column), in an ARGB and an RGB picture: within a level of
    // drawing through pictures, and not a pixel outside the clip.
    const auto& flat = lines()[2].second;
    const auto& wave = lines()[7].second;
    const std::vector<ui::ColumnStroke> strokes { { flat, 7.0f, juce::Colour (0x40FF3060) }, { flat, 2.5f, juce::Colour (0xFFFF3060) },
                                                  { wave, 6.0f, juce::Colour (0x4030A0FF) }, { wave, 2.0f, juce::Colour (0xFF30A0FF) } };
    const juce::Point<int> origin (5, 9);
    juce::RectangleList<int> area ({ 0, 0, 90, 150 });
    area.add ({ 121, 40, 59, 200 });

    const auto draw = [&] (juce::Image::PixelFormat format, bool intoCanvas)
    {
        juce::Image image (format, size + 10, size + 10, false);
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xFF102030));
        g.setOrigin (origin);
        g.reduceClipRegion (area);
        const ui::PixelCanvas canvas { image, origin, area };
        ui::strokeByColumns (g, strokes, intoCanvas ? &canvas : nullptr);
        return image;
    };

    for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
    {
        const auto through = draw (format, false), into = draw (format, true);
        int largest = 0, inked = 0;
        for (int y = 0; y < into.getHeight(); ++y)
            for (int x = 0; x < into.getWidth(); ++x)
            {
                const auto a = through.getPixelAt (x, y), b = into.getPixelAt (x, y);
                largest = std::max ({ largest, std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                                      std::abs (a.getBlue() - b.getBlue()) });
                if (! area.containsPoint (juce::Point<int> (x, y) - origin))
                    ASSERT_EQ (b, juce::Colour (0xFF102030)) << x << ", " << y;
                else
                    inked += b != juce::Colour (0xFF102030) ? 1 : 0;
            }
        EXPECT_LE (largest, 1) << format;
        EXPECT_GT (inked, 3000) << format;
    }

    // The pixels go where the canvas says, not through the renderer.
    {
        juce::Image shown (juce::Image::ARGB, size, size, true), canvasImage (juce::Image::ARGB, size, size, true);
        juce::Graphics g (shown);
        const ui::PixelCanvas canvas { canvasImage, {}, juce::RectangleList<int> (shown.getBounds()) };
        ui::strokeByColumns (g, strokes, &canvas);
        const auto inked = [] (const juce::Image& image)
        {
            int n = 0;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    n += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
            return n;
        };
        EXPECT_EQ (inked (shown), 0);
        EXPECT_GT (inked (canvasImage), 3000);
    }

    // An ARGB canvas is blended four pixels at a time, an RGB one pixel by pixel, with the same
    // arithmetic: the same colours.
    const auto argb = draw (juce::Image::ARGB, true), rgb = draw (juce::Image::RGB, true);
    for (int y = 0; y < argb.getHeight(); ++y)
        for (int x = 0; x < argb.getWidth(); ++x)
            ASSERT_EQ (argb.getPixelAt (x, y), rgb.getPixelAt (x, y)) << x << ", " << y;
}
