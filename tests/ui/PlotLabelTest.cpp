// Plot labels: the glyphs land where drawText puts them, a backing hugs them and hides what was
// drawn below, and labels near a plot's edge stay inside it.

#include "support/JuceEnvironment.h"
#include "support/Pixels.h"
#include "ui/Fonts.h"
#include "ui/Look.h"
#include "ui/PlotLabel.h"

#include <gtest/gtest.h>

namespace
{
using testpixels::distance;

const juce::Colour ground (0xFF181B21), line (0xFFFFD23F), ink (0xFF8A93A3);

juce::Image canvas() { return juce::Image (juce::Image::ARGB, 120, 40, true); }

TEST (PlotLabel, GlyphsLandWhereDrawTextPutsThem)
{
    ui::Look look; // the embedded faces
    const juce::Rectangle<float> area (10.0f, 8.0f, 90.0f, 14.0f);
    for (auto justification : { juce::Justification::centredRight, juce::Justification::topLeft, juce::Justification::centred })
    {
        auto plain = canvas(), labelled = canvas();
        {
            juce::Graphics g (plain);
            g.setFont (ui::text (10.0f, true));
            g.setColour (ink);
            g.drawText ("+12 st", area, justification, true);
        }
        {
            juce::Graphics g (labelled);
            g.setFont (ui::text (10.0f, true));
            // A transparent backing: only the glyphs show.
            ui::drawPlotLabel (g, "+12 st", area, justification, ink, juce::Colours::transparentBlack);
        }
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 120; ++x)
                ASSERT_EQ (plain.getPixelAt (x, y), labelled.getPixelAt (x, y)) << x << ", " << y;
    }
}

TEST (PlotLabel, BackingHidesWhatLiesUnderTheGlyphsOnly)
{
    ui::Look look;
    auto image = canvas();
    juce::Rectangle<float> box;
    {
        juce::Graphics g (image);
        g.fillAll (ground);
        g.setColour (line);
        g.fillRect (0, 14, 120, 3); // a line through the label's middle
        g.setFont (ui::text (10.0f, true));
        box = ui::drawPlotLabel (g, "1/16T", { 40.0f, 8.0f, 70.0f, 14.0f }, juce::Justification::centredRight, ink, ground);
    }

    ASSERT_FALSE (box.isEmpty());
    EXPECT_LE (box.getRight(), 112.0f);
    EXPECT_GT (box.getX(), 60.0f) << "hugs the text, not the whole area";
    EXPECT_EQ (testpixels::countNear (image, box.toNearestInt().reduced (1), line, 40), 0) << "the line stops at the backing";
    EXPECT_LE (distance (image.getPixelAt (20, 15), line), 1) << "beside the label the line still shows";
    EXPECT_GE (testpixels::textContrast (image, box.toNearestInt()), 4.0);
}

TEST (PlotLabel, NothingForAnEmptyTextOrArea)
{
    auto image = canvas();
    juce::Graphics g (image);
    EXPECT_TRUE (ui::drawPlotLabel (g, {}, { 0.0f, 0.0f, 50.0f, 14.0f }, juce::Justification::centred, ink, ground).isEmpty());
    EXPECT_TRUE (ui::drawPlotLabel (g, "x", { 0.0f, 0.0f, 0.0f, 14.0f }, juce::Justification::centred, ink, ground).isEmpty());
    EXPECT_TRUE (ui::plotLabelBox (ui::text (10.0f, true), "x", { 0.0f, 0.0f, -4.0f, 14.0f }, juce::Justification::centred).isEmpty());
}

TEST (PlotLabel, LabelsAtAScalesEndsStayInsideThePlot)
{
    const struct
    {
        float y, height, top, bottom, expected;
    } cases[] {
        { 100.0f, 14.0f, 28.0f, 222.0f, 93.0f },  // centred on its line
        { 28.0f, 14.0f, 28.0f, 222.0f, 28.0f },   // the top line: moved down
        { 222.0f, 14.0f, 28.0f, 222.0f, 208.0f }, // the bottom line: moved up, clear of what follows
        { 30.0f, 14.0f, 28.0f, 36.0f, 28.0f },    // a plot lower than the label: its top
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (ui::labelTopWithin (c.y, c.height, c.top, c.bottom), c.expected) << c.y;
}
} // namespace
