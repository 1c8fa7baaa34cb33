// A rounded rectangle filled through ui::fillRoundedRectangle gives the very pixels the
// framework's own fill gives, under any clip: narrow strips at every column (as a playhead
// repaints), near the corners and clear of them, on whole and on fractional rows; a panel on
// whole pixels, opaque or translucent, wherever the view lies.

#include "support/JuceEnvironment.h"
#include "support/Pixels.h"
#include "ui/RoundedFill.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace
{
/** A backdrop with some texture, so a blend that differs shows. */
juce::Image backdrop (int w, int h)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 7), (juce::uint8) (y * 5), (juce::uint8) ((x + y) * 3)));
    return image;
}

juce::Image filled (juce::Rectangle<float> area, float corner, juce::Colour colour, const juce::RectangleList<int>& clip, bool ours)
{
    auto image = backdrop (120, 60);
    juce::Graphics g (image);
    g.reduceClipRegion (clip);
    g.setColour (colour);
    if (ours)
        ui::fillRoundedRectangle (g, area, corner);
    else
        g.fillRoundedRectangle (area, corner);
    return image;
}

TEST (RoundedFill, GivesTheFrameworksPixelsUnderEveryStrip)
{
    const juce::Rectangle<float> areas[] { { 0.0f, 0.0f, 120.0f, 60.0f }, { 4.0f, 10.0f, 100.0f, 40.0f },
                                          { 4.5f, 10.0f, 100.25f, 40.0f }, { 4.0f, 10.5f, 100.0f, 39.25f } };
    for (const auto& area : areas)
        for (const float corner : { 0.0f, 3.0f, 6.0f })
            for (const auto colour : { juce::Colours::white.withAlpha ((juce::uint8) 0x99), juce::Colour (0xff203040) })
                for (int x = 0; x < 120; ++x)
                    for (const int width : { 1, 3 })
                    {
                        juce::RectangleList<int> clip (juce::Rectangle<int> (x, 0, width, 60));
                        clip.add ({ std::min (x + width, 119), 0, 1, 1 }); // a pixel right of it, as a kept picture adds
                        const auto ours = filled (area, corner, colour, clip, true);
                        const auto theirs = filled (area, corner, colour, clip, false);
                        for (int y = 0; y < 60; ++y)
                            // Not the pixel right of it, which the picture covers again, nor the picture's last
                            // column, which the framework leaves a level short when the clip ends there.
                            for (int c = x; c < std::min (x + width, 119); ++c)
                                ASSERT_EQ (ours.getPixelAt (c, y), theirs.getPixelAt (c, y))
                                    << area.toString() << " corner " << corner << " strip " << x << " at " << c << ", " << y;
                    }
}

TEST (RoundedFill, AnAreaThatIsNotANumberPaintsAsTheFrameworkDoes)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    const juce::RectangleList<int> clip (juce::Rectangle<int> (50, 0, 3, 60));
    for (const juce::Rectangle<float> area : { juce::Rectangle<float> (nan, 0.0f, 100.0f, 40.0f), { 0.0f, nan, 100.0f, 40.0f } })
    {
        const auto ours = filled (area, 3.0f, juce::Colours::white, clip, true);
        const auto theirs = filled (area, 3.0f, juce::Colours::white, clip, false);
        for (int y = 0; y < 60; ++y)
            for (int c = 50; c < 53; ++c)
                ASSERT_EQ (ours.getPixelAt (c, y), theirs.getPixelAt (c, y));
    }
}
} // namespace

namespace
{
const juce::Colour panelColour (0xc0e0a030);

/** A panel filled by `fill`, handed the Graphics and the picture it draws into (as a kept
    picture hands it: its area is the clip, in the Graphics' coordinates). */
juce::Image drawnPanel (const std::function<void (juce::Graphics&, const ui::PixelCanvas&)>& fill, juce::Point<int> origin,
                        juce::Rectangle<int> clip, float scale = 1.0f)
{
    juce::Image image (juce::Image::ARGB, 120, 90, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff204060));
    g.reduceClipRegion (clip);
    g.setOrigin (origin);
    g.addTransform (juce::AffineTransform::scale (scale));
    g.setColour (panelColour);
    fill (g, ui::PixelCanvas { image, origin, juce::RectangleList<int> (clip.translated (-origin.x, -origin.y)) });
    return image;
}

} // namespace

TEST (RoundedFill, APanelOnWholePixelsGivesTheFrameworksPixelsWhereverItLies)
{
    struct Case
    {
        juce::Rectangle<int> area;
        float radius;
        juce::Point<int> origin;
        juce::Rectangle<int> clip;
        float scale;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] {
        { { 0, 0, 100, 70 }, 8.0f, {}, { 0, 0, 120, 90 }, 1.0f },
        { { 3, 5, 61, 40 }, 6.0f, { 7, 11 }, { 0, 0, 120, 90 }, 1.0f },
        { { 0, 0, 100, 70 }, 8.0f, { 2, 3 }, { 10, 4, 31, 50 }, 1.0f },  // the clip cuts through a corner
        { { 0, 0, 100, 70 }, 5.5f, {}, { 0, 0, 120, 90 }, 1.0f },        // a fractional radius
        { { 0, 0, 20, 12 }, 8.0f, { 4, 4 }, { 0, 0, 120, 90 }, 1.0f },   // the corners meet
        { { 0, 0, 100, 70 }, 0.0f, {}, { 0, 0, 120, 90 }, 1.0f },
        { { 0, 0, 50, 40 }, 8.0f, { 1, 1 }, { 0, 0, 120, 90 }, 1.5f },   // scaled: filled as a shape
    };
    for (const auto& c : cases)
    {
        // The framework's shape unclipped, then cut to the clip: its own clipped fill leaves the
        // clip's last column a level short.
        const auto whole = drawnPanel ([&] (juce::Graphics& g, const ui::PixelCanvas&) { g.fillRoundedRectangle (c.area.toFloat(), c.radius); }, c.origin, { 0, 0, 120, 90 }, c.scale);
        const auto untouched = drawnPanel ([] (juce::Graphics&, const ui::PixelCanvas&) {}, {}, { 0, 0, 120, 90 });
        const auto panel = drawnPanel ([&] (juce::Graphics& g, const ui::PixelCanvas&) { ui::fillRoundedRectangle (g, c.area.toFloat(), c.radius); },
                                       c.origin, c.clip, c.scale);
        // Its plain middle written into the picture straight (only ever handed at one pixel per unit).
        const auto intoCanvas = drawnPanel ([&] (juce::Graphics& g, const ui::PixelCanvas& canvas)
                                            { ui::fillRoundedRectangle (g, c.area.toFloat(), c.radius, panelColour, c.scale == 1.0f ? &canvas : nullptr); },
                                            c.origin, c.clip, c.scale);
        int differing = 0, differingInCanvas = 0;
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 120; ++x)
            {
                const auto expected = (c.clip.contains (x, y) ? whole : untouched).getPixelAt (x, y);
                differing += panel.getPixelAt (x, y) != expected ? 1 : 0;
                differingInCanvas += intoCanvas.getPixelAt (x, y) != expected ? 1 : 0;
            }
        EXPECT_EQ (differing, 0) << c.area.toString() << " radius " << c.radius << " scale " << c.scale << " clip " << c.clip.toString();
        EXPECT_EQ (differingInCanvas, 0) << c.area.toString() << " radius " << c.radius << " scale " << c.scale << " clip " << c.clip.toString();
    }

    // A radius that is not a number fills the plain rectangle rather than nothing or garbage;
    // an empty area fills nothing.
    const auto plain = drawnPanel ([] (juce::Graphics& g, const ui::PixelCanvas&) { g.fillRect (10, 10, 40, 30); }, {}, { 0, 0, 120, 90 });
    EXPECT_EQ (testpixels::differing (plain, drawnPanel ([&] (juce::Graphics& g, const ui::PixelCanvas&) { ui::fillRoundedRectangle (g, { 10.0f, 10.0f, 40.0f, 30.0f }, nan); }, {}, { 0, 0, 120, 90 })), 0);
    const auto untouched = drawnPanel ([] (juce::Graphics&, const ui::PixelCanvas&) {}, {}, { 0, 0, 120, 90 });
    EXPECT_EQ (testpixels::differing (untouched, drawnPanel ([] (juce::Graphics& g, const ui::PixelCanvas&) { ui::fillRoundedRectangle (g, { 10.0f, 10.0f, 0.0f, 30.0f }, 8.0f); }, {}, { 0, 0, 120, 90 })), 0);
}
