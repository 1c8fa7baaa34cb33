// A view kept as a picture over its backdrop: it is opaque, and what it paints over anything
// behind it (here, garbage the framework no longer paints over first) is, pixel for pixel, the
// view painted in place on its backdrop: whole, in a strip away from its moving part, and in a
// strip through the moving part that lies under its still drawing.

#include "support/JuceEnvironment.h"
#include "support/RepaintRecorder.h"
#include "ui/LayerCache.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace
{
const juce::Colour backdrop (0xFF181B21);

/** A plot with a translucent band and a line across it, and a playhead that runs under the line. */
class Plot final : public juce::Component
{
public:
    Plot() : layer (ui::LayerCache::attach (*this)) { setSize (300, 120); }

    ui::LayerCache& layer;
    std::optional<juce::Rectangle<int>> playhead;

    void paint (juce::Graphics& g) override
    {
        juce::RectangleList<int> live;
        if (playhead.has_value())
            live.add (*playhead);
        layer.draw (g, [this] (juce::Graphics& still) { paintPlot (still, false); }, live,
                    [this] (juce::Graphics& whole) { paintPlot (whole, true); });
    }

    /** The plot as painted without a kept picture. */
    void paintPlot (juce::Graphics& g, bool withPlayhead) const
    {
        g.setColour (juce::Colours::white.withAlpha (0.3f));
        g.fillRoundedRectangle (getLocalBounds().toFloat().reduced (4.0f), 6.0f);
        if (withPlayhead && playhead.has_value())
        {
            g.setColour (juce::Colours::orange.withAlpha (0.8f));
            g.fillRect (playhead->reduced (1));
        }
        juce::Path line;
        line.startNewSubPath (0.0f, 100.0f);
        for (int x = 10; x <= getWidth() + 20; x += 10)
            line.lineTo ((float) x, 60.0f + 40.0f * std::sin ((float) x * 0.05f));
        g.setColour (juce::Colours::cyan.withAlpha (0.7f));
        g.strokePath (line, juce::PathStrokeType (5.0f));
    }
};

juce::Image filled (juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, 300, 120, false);
    image.clear (image.getBounds(), colour);
    return image;
}

/** The plot painted in place on its backdrop: what a window without kept pictures shows. */
juce::Image inPlace (const Plot& plot)
{
    auto image = filled (backdrop);
    juce::Graphics g (image);
    plot.paintPlot (g, true);
    return image;
}

/** Paints `area` of the plot as the framework does over `image`: an opaque view gets nothing
    painted behind it first. */
void paintArea (Plot& plot, juce::Image& image, juce::Rectangle<int> area)
{
    juce::Graphics g (image);
    g.reduceClipRegion (area);
    if (! plot.isOpaque())
        g.fillAll (backdrop);
    plot.paintEntireComponent (g, false);
}

TEST (LayerCache, AViewOnItsBackdropIsOpaqueAndCoversAnythingBehindItExactly)
{
    const auto garbage = juce::Colours::magenta.withAlpha (0.5f);
    Plot plot;
    EXPECT_FALSE (plot.isOpaque());
    plot.layer.setBackdrop ([] { return backdrop; });
    EXPECT_TRUE (plot.isOpaque());

    struct Case
    {
        const char* what;
        juce::Rectangle<int> playhead, area;
    };
    const Case cases[] {
        { "whole", { 140, 0, 3, 120 }, { 0, 0, 300, 120 } },
        { "a strip through the playhead", { 140, 0, 3, 120 }, { 128, 0, 28, 120 } },
        { "a strip away from it", { 140, 0, 3, 120 }, { 20, 0, 24, 120 } },
        { "a short playhead over the band", { 140, 50, 3, 40 }, { 128, 0, 28, 120 } },
        { "the playhead at the right edge", { 297, 0, 3, 120 }, { 290, 0, 10, 120 } },
        { "the playhead at the left edge", { 0, 0, 3, 120 }, { 0, 0, 12, 120 } },
    };
    for (const auto& c : cases)
    {
        plot.playhead = c.playhead;
        plot.repaint();
        auto screen = filled (garbage);
        paintArea (plot, screen, plot.getLocalBounds()); // the picture so far
        plot.layer.repaintMoving (c.area); // as a playhead moves: the still picture stays
        paintArea (plot, screen, c.area);
        const auto d = repaintkit::compare (screen, inPlace (plot));
        EXPECT_EQ (d.most, 0) << c.what << ", at " << d.at.toString();
    }
}

TEST (LayerCache, WithoutABackdropTheViewStaysTransparentAndPaintsInPlace)
{
    Plot plot;
    plot.playhead = juce::Rectangle<int> (140, 0, 3, 120);
    EXPECT_FALSE (plot.isOpaque());
    auto screen = filled (backdrop);
    paintArea (plot, screen, plot.getLocalBounds());
    EXPECT_EQ (repaintkit::compare (screen, inPlace (plot)).most, 0);
    EXPECT_FALSE (plot.layer.isKept());
}
} // namespace

namespace
{
TEST (LayerCache, AScaledPictureIsTheViewPaintedInPlaceAtThatScale)
{
    // A window at twice the pixels: the picture is kept in the pixels the paint ends up in, and
    // shown again, whole or in a strip, it gives what painting in place gives.
    Plot plot;
    plot.layer.setBackdrop ([] { return backdrop; });
    plot.playhead = juce::Rectangle<int> (140, 0, 3, 120);

    const auto atScale = [] (juce::Image& image, juce::Rectangle<int> area, const std::function<void (juce::Graphics&)>& paint)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        g.reduceClipRegion (area);
        paint (g);
    };
    juce::Image expected (juce::Image::ARGB, 600, 240, false), screen (juce::Image::ARGB, 600, 240, false);
    expected.clear (expected.getBounds(), backdrop);
    screen.clear (screen.getBounds(), juce::Colours::magenta.withAlpha (0.5f));
    atScale (expected, plot.getLocalBounds(), [&] (juce::Graphics& g) { plot.paintPlot (g, true); });

    plot.repaint();
    atScale (screen, plot.getLocalBounds(), [&] (juce::Graphics& g) { plot.paintEntireComponent (g, false); });
    EXPECT_TRUE (plot.layer.isKept());
    EXPECT_EQ (repaintkit::compare (screen, expected).most, 0) << "whole";

    plot.repaint (20, 0, 24, 120); // part of the still picture drawn again
    atScale (screen, { 20, 0, 24, 120 }, [&] (juce::Graphics& g) { plot.paintEntireComponent (g, false); });
    EXPECT_EQ (repaintkit::compare (screen, expected).most, 0) << "a strip";
}
} // namespace
