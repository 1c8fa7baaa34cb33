// A rounded panel filled as rectangles but for its corners: the very pixels the framework's
// rounded rectangle gives, opaque or translucent, wherever the view lies and whatever the clip.

#include "support/JuceEnvironment.h"
#include "ui/RoundedPanel.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace
{
juce::Image drawn (const std::function<void (juce::Graphics&)>& fill, juce::Point<int> origin, juce::Rectangle<int> clip, float scale = 1.0f)
{
    juce::Image image (juce::Image::ARGB, 120, 90, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff204060));
    g.reduceClipRegion (clip);
    g.setOrigin (origin);
    g.addTransform (juce::AffineTransform::scale (scale));
    g.setColour (juce::Colour (0xc0e0a030));
    fill (g);
    return image;
}

int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int n = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return n;
}
} // namespace

TEST (RoundedPanel, GivesTheFrameworksRoundedRectanglePixels)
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
        const auto whole = drawn ([&] (juce::Graphics& g) { g.fillRoundedRectangle (c.area.toFloat(), c.radius); }, c.origin, { 0, 0, 120, 90 }, c.scale);
        const auto untouched = drawn ([] (juce::Graphics&) {}, {}, { 0, 0, 120, 90 });
        const auto panel = drawn ([&] (juce::Graphics& g) { ui::fillRoundedPanel (g, c.area, c.radius); }, c.origin, c.clip, c.scale);
        int differing = 0;
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 120; ++x)
                differing += panel.getPixelAt (x, y) != (c.clip.contains (x, y) ? whole : untouched).getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (differing, 0) << c.area.toString() << " radius " << c.radius << " scale " << c.scale << " clip " << c.clip.toString();
    }

    // A radius that is not a number fills the plain rectangle rather than nothing or garbage;
    // an empty area fills nothing.
    const auto plain = drawn ([] (juce::Graphics& g) { g.fillRect (10, 10, 40, 30); }, {}, { 0, 0, 120, 90 });
    EXPECT_EQ (differingPixels (plain, drawn ([&] (juce::Graphics& g) { ui::fillRoundedPanel (g, { 10, 10, 40, 30 }, nan); }, {}, { 0, 0, 120, 90 })), 0);
    const auto untouched = drawn ([] (juce::Graphics&) {}, {}, { 0, 0, 120, 90 });
    EXPECT_EQ (differingPixels (untouched, drawn ([] (juce::Graphics& g) { ui::fillRoundedPanel (g, { 10, 10, 0, 30 }, 8.0f); }, {}, { 0, 0, 120, 90 })), 0);
}
