// The shade under a plot's line: the very pixels a gradient fill of the outline gives, for lines
// flat, steep, jagged and touching the floor, wherever the view lies in its window, drawn
// through the renderer or straight into the picture.

#include "support/JuceEnvironment.h"
#include "support/Pixels.h"
#include "ui/ShadeUnder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
// The canvas is 60 px larger than this each way so the shifted plot stays inside it: the widest
// line ends at 76 + 387.4 = 463.4, plus the largest x origin of 13 gives 476.4 < 480, and the
// lowest floor 250 plus the largest y origin of 58 gives 308 < 320.
constexpr int width = 420, height = 260;
constexpr float left = 76.0f, top = 28.0f;

// Opaque, with a 1 px stripe every 7 columns, so a translucent fill that blends wrongly shows up;
// every image in a case starts from an identical canvas, so any difference comes from the fill
// alone.
juce::Image canvas()
{
    juce::Image image (juce::Image::ARGB, width + 60, height + 60, false);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xFF181B21));
    g.setColour (juce::Colour (0xFF2A2F3A));
    for (int x = 0; x < image.getWidth(); x += 7)
        g.fillRect (x, 0, 1, image.getHeight()); // something to blend over
    return image;
}

// Samples floor(plotWidth) + 1 points evenly from left to left + plotWidth, mapping a value of 0
// to the floor and 1 to top; for example a width of 387.4 gives 387 segments and 388 points about
// 1.001 px apart, so most x values are fractional.
std::vector<juce::Point<float>> lineOf (float plotWidth, float bottom, const std::function<float (float)>& valueAt)
{
    std::vector<juce::Point<float>> line;
    const int segments = (int) std::floor (plotWidth);
    for (int i = 0; i <= segments; ++i)
    {
        const float t = (float) i / (float) segments;
        line.push_back ({ left + t * plotWidth, bottom - valueAt (t) * (bottom - top) });
    }
    return line;
}

TEST (ShadeUnder, GivesTheGradientFillsOwnPixels)
{
    // The last case runs from -0.2 to 1.2, so its ends fall below the floor and rise above top.
    const std::vector<std::pair<const char*, std::function<float (float)>>> lines {
        { "flat at the top", [] (float) { return 1.0f; } },
        { "flat low", [] (float) { return 0.2f; } },
        { "ramp", [] (float t) { return t; } },
        { "fast wave", [] (float t) { return 0.5f + 0.5f * std::sin (t * 140.0f); } },
        { "jagged", [] (float t) { return (int) (t * 997.0f) % 3 == 0 ? 0.9f : 0.1f; } },
        { "on the floor", [] (float t) { return t < 0.5f ? 0.0f : 0.7f; } },
        { "past the plot", [] (float t) { return 1.4f * t - 0.2f; } },
    };

    // 2 widths × 2 floors × 3 alphas × 3 origins × 7 lines = 252 comparisons; the fractional width
    // and floor put the outline's edges between pixels, and alpha 0xFF checks the opaque path as
    // well.
    for (const float plotWidth : { 300.0f, 387.4f })
        for (const float bottom : { 250.0f, 231.6f })
            for (const juce::uint8 alpha : { 0x1A, 0x38, 0xFF })
                for (const auto origin : { juce::Point<int> (0, 0), juce::Point<int> (13, 37), juce::Point<int> (5, 58) })
                    for (const auto& [name, valueAt] : lines)
                    {
                        const auto line = lineOf (plotWidth, bottom, valueAt);
                        const auto colour = juce::Colour (0xFF34D399).withAlpha (alpha);
                        // A vertical gradient: both x coordinates are 0, so only y matters, fading
                        // from the colour at top to fully transparent at the floor.
                        const juce::ColourGradient gradient (colour, 0.0f, top, colour.withAlpha ((juce::uint8) 0), 0.0f, bottom, false);

                        auto filled = canvas(), shaded = canvas();
                        {
                            juce::Graphics g (filled);
                            g.setOrigin (origin);
                            // The reference shape: along the line, straight down to the floor at
                            // the last x, back along the floor to the first x, then closed.
                            juce::Path outline;
                            outline.startNewSubPath (line.front());
                            for (size_t i = 1; i < line.size(); ++i)
                                outline.lineTo (line[i]);
                            outline.lineTo (line.back().x, bottom);
                            outline.lineTo (line.front().x, bottom);
                            outline.closeSubPath();
                            g.setGradientFill (gradient);
                            g.fillPath (outline);
                        }
                        {
                            juce::Graphics g (shaded);
                            g.setOrigin (origin);
                            ui::shadeUnder (g, line, bottom, gradient);
                        }
                        EXPECT_EQ (testpixels::differing (filled, shaded), 0)
                            << name << ", width " << plotWidth << ", floor " << bottom << ", alpha " << (int) alpha << ", at " << origin.toString();

                        // The plain rows blended straight into the picture's pixels.
                        auto direct = canvas();
                        {
                            juce::Graphics g (direct);
                            g.setOrigin (origin);
                            // The clip is the whole image in the shifted coordinates: for origin
                            // (13, 37) it starts at (-13, -37) and keeps the image's 480 × 320
                            // size, so every pixel may be written.
                            const ui::PixelCanvas pixels { direct, origin, juce::RectangleList<int> (direct.getBounds() - origin) };
                            ui::shadeUnder (g, line, bottom, gradient, &pixels);
                        }
                        // The direct path is held to the same gradient-fill reference, not merely
                        // to the renderer's output.
                        EXPECT_EQ (testpixels::differing (filled, direct), 0)
                            << name << " into the canvas, width " << plotWidth << ", floor " << bottom << ", alpha " << (int) alpha;
                    }
}

TEST (ShadeUnder, DrawsNothingForTooShortALineOrABadFloor)
{
    // The gradient's floor of 200 matches only the finite floor case below; the NaN and infinite
    // cases are meant to draw nothing however the gradient is set.
    const juce::ColourGradient gradient (juce::Colours::red, 0.0f, top, juce::Colours::transparentBlack, 0.0f, 200.0f, false);
    const std::vector<juce::Point<float>> one { { 10.0f, 10.0f } };
    for (const float bottom : { 200.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        auto before = canvas(), after = canvas();
        juce::Graphics g (after);
        // A single point is paired only with the finite floor and a valid two-point line only with
        // the bad floors, so each case fails on one cause alone.
        ui::shadeUnder (g, bottom == 200.0f ? one : std::vector<juce::Point<float>> { { 80.0f, 50.0f }, { 300.0f, 60.0f } }, bottom, gradient);
        EXPECT_EQ (testpixels::differing (before, after), 0) << bottom;
    }
}
} // namespace
