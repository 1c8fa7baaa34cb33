// The lane editor's layout: what the painters draw where is what a press there reaches, and the
// playhead the window follows stands where the plot maps the build.

#include "editor/CurveEditorLayout.h"

#include <gtest/gtest.h>

namespace
{
using Layout = CurveEditorLayout;

TEST (CurveEditorLayout, PressesLandOnThePartsAsTheyArePainted)
{
    for (auto [w, h] : { std::pair { 1248, 320 }, std::pair { 600, 200 }, std::pair { 1888, 820 } })
    {
        SCOPED_TRACE (juce::String (w) + "x" + juce::String (h));
        const auto layout = Layout::forSize (w, h);
        EXPECT_EQ (layout.plot, juce::Rectangle<float> (88.0f, 28.0f, (float) w - 102.0f, (float) h - 126.0f));

        for (int r = 0; r < Layout::numChopRows; ++r)
        {
            const auto band = layout.rowBand (r);
            EXPECT_EQ (layout.rowAt (band.getCentreY()), r);
            EXPECT_TRUE (layout.inRowBand (r, band.getY()));
            EXPECT_FALSE (layout.inRowBand (r, band.getBottom()));
            EXPECT_EQ (layout.rowLabel (r).getY(), band.getY());
            EXPECT_TRUE (layout.chopPanel().contains (band)) << r;
        }
        EXPECT_EQ (layout.rowAt (layout.rowBand (0).getY() - 1.0f), -1);
        EXPECT_EQ (layout.rowAt (layout.rowBand (4).getBottom() + 1.5f), -1);

        const auto hits = layout.hitRow();
        EXPECT_GT (hits.getY(), layout.rowBand (4).getBottom());
        EXPECT_TRUE (layout.inHitBand (hits.getCentre()));
        EXPECT_FALSE (layout.inHitBand ({ hits.getCentreX(), layout.rowBand (4).getCentreY() }));
        EXPECT_LE (hits.getBottom(), layout.columnsBottom());
        EXPECT_LE (layout.columnsBottom(), (float) h);

        // Every shape cell lies in the panel, and a press on its centre picks it.
        constexpr int count = 28;
        for (int i = 0; i < count; ++i)
        {
            const auto cell = layout.shapeCell (i, count);
            EXPECT_TRUE (layout.shapePanel().contains (cell)) << i;
            EXPECT_EQ (layout.shapeIndexAt (cell.getCentre(), count), i);
        }
        EXPECT_TRUE (layout.shapeCell (count, count).isEmpty());
    }
}

TEST (CurveEditorLayout, PlayheadGutterAndTinySizes)
{
    const auto layout = Layout::forSize (1248, 320);
    EXPECT_EQ (layout.playheadX (0.0), 88);
    EXPECT_EQ (layout.playheadX (1.0), 88 + 1248 - 102);
    EXPECT_EQ (layout.playheadStrip (100), juce::Rectangle<int> (88, 0, 24, 320));
    EXPECT_EQ (layout.gutter(), juce::Rectangle<int> (8, 32, 74, 184));

    // Too small for a plot: nothing below 0, no gutter, no room for shape cells.
    const auto tiny = Layout::forSize (-5, 40);
    EXPECT_EQ (tiny.plot.getWidth(), 0.0f);
    EXPECT_EQ (tiny.plot.getHeight(), 0.0f);
    EXPECT_TRUE (tiny.gutter().isEmpty());
    EXPECT_EQ (tiny.shapeIndexAt ({ 100.0f, 40.0f }, 28), -1);
}
} // namespace
