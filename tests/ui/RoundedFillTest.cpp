// A rounded rectangle filled through ui::fillRoundedRectangle gives the very pixels the
// framework's own fill gives, under any clip: narrow strips at every column (as a playhead
// repaints), near the corners and clear of them, on whole and on fractional rows.

#include "ui/RoundedFill.h"

#include <gtest/gtest.h>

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
                            for (int c = x; c < std::min (x + width, 120); ++c) // not the pixel right of it, which the picture covers again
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
