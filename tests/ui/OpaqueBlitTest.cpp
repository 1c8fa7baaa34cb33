// An opaque picture copied straight into a software Graphics' pixels: the very pixels the
// framework's own drawImageAt gives, into ARGB and RGB targets, through a moved origin, a clip of
// several rectangles and an area reaching past both images; and nothing done where it cannot
// be done that way (a scale, a faded opacity, a clip that is a shape, another renderer).

#include "support/JuceEnvironment.h"
#include "support/Pixels.h"
#include "ui/OpaqueBlit.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
/** An RGB picture whose every pixel differs from its neighbours. */
juce::Image picture (int w, int h)
{
    juce::Image image (juce::Image::RGB, w, h, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 7 + y), (juce::uint8) (y * 13 + x * 3), (juce::uint8) (x ^ (y * 5))));
    return image;
}

/** A target of a format, on a translucent colour where it is ARGB (so alpha shows too). */
juce::Image target (juce::Image::PixelFormat format)
{
    juce::Image image (format, 97, 83, true);
    juce::Graphics (image).fillAll (juce::Colour (0x80336699));
    return image;
}

using Prepare = std::function<void (juce::Graphics&)>;

struct Drawn
{
    juce::Image framework, direct;
    bool done = false;
};

Drawn drawBoth (juce::Image::PixelFormat format, const Prepare& setup, juce::Rectangle<int> area)
{
    const auto source = picture (70, 60);
    Drawn d { target (format), target (format) };
    {
        juce::Graphics g (d.framework);
        setup (g);
        const auto within = area.getIntersection (source.getBounds());
        g.drawImageAt (source.getClippedImage (within), within.getX(), within.getY());
    }
    {
        juce::Graphics g (d.direct);
        setup (g);
        d.done = ui::drawOpaqueInPlace (g, source, area);
    }
    return d;
}
} // namespace

TEST (OpaqueBlit, GivesTheFrameworksPixelsWhereItCanDrawStraightIn)
{
    const std::vector<std::pair<const char*, Prepare>> setups {
        { "plain", [] (juce::Graphics&) {} },
        { "moved origin", [] (juce::Graphics& g) { g.setOrigin ({ 13, -7 }); } },
        { "clip of rectangles", [] (juce::Graphics& g)
          {
              juce::RectangleList<int> clip ({ 3, 4, 30, 20 });
              clip.add ({ 50, 10, 9, 60 });
              clip.add ({ 20, 40, 41, 3 });
              g.reduceClipRegion (clip);
          } },
        { "clip with a hole, moved", [] (juce::Graphics& g)
          {
              g.setOrigin ({ 5, 6 });
              g.excludeClipRegion ({ 10, 10, 17, 11 });
          } },
        { "nothing left in the clip", [] (juce::Graphics& g) { g.reduceClipRegion ({ 90, 0, 5, 5 }); } },
    };
    const std::vector<juce::Rectangle<int>> areas { { 0, 0, 70, 60 }, { 5, 9, 1, 1 }, { 7, 3, 31, 40 }, { -10, -10, 200, 200 } };

    int copied = 0;
    for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
        for (const auto& [name, setup] : setups)
            for (const auto& area : areas)
            {
                const auto d = drawBoth (format, setup, area);
                ASSERT_TRUE (d.done) << name;
                EXPECT_EQ (testpixels::differing (d.framework, d.direct), 0) << name << ", format " << (int) format << ", area " << area.toString();
                copied += testpixels::differing (target (format), d.direct);
            }
    EXPECT_GT (copied, 20000); // the cases draw, they do not all leave the target as it was
}

TEST (OpaqueBlit, LeavesToTheFrameworkWhatItCannotCopy)
{
    const std::vector<std::pair<const char*, Prepare>> setups {
        { "scaled", [] (juce::Graphics& g) { g.addTransform (juce::AffineTransform::scale (1.5f)); } },
        { "faded", [] (juce::Graphics& g) { g.setOpacity (0.5f); } },
        { "clipped to a shape", [] (juce::Graphics& g)
          {
              juce::Path round;
              round.addEllipse (5.0f, 5.0f, 50.0f, 40.0f);
              g.reduceClipRegion (round);
          } },
    };
    for (const auto& [name, setup] : setups)
    {
        const auto d = drawBoth (juce::Image::ARGB, setup, { 0, 0, 70, 60 });
        EXPECT_FALSE (d.done) << name;
        EXPECT_EQ (testpixels::differing (target (juce::Image::ARGB), d.direct), 0) << name;
    }

    // A picture that is not opaque RGB is never copied.
    juce::Image argb (juce::Image::ARGB, 10, 10, true), into (juce::Image::ARGB, 10, 10, true);
    juce::Graphics g (into);
    EXPECT_FALSE (ui::drawOpaqueInPlace (g, argb, argb.getBounds()));
    EXPECT_FALSE (ui::drawOpaqueInPlace (g, juce::Image(), { 0, 0, 10, 10 }));
}
