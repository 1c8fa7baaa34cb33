// The lane editor's layout at one size: the parts' rectangles and the hit tests on them.

#include "editor/CurveEditorLayout.h"

#include <algorithm>

CurveEditorLayout CurveEditorLayout::forSize (int w, int h) noexcept
{
    CurveEditorLayout layout;
    layout.width = std::max (w, 0);
    layout.height = std::max (h, 0);
    // The plot keeps a fixed left and top edge at (88, 28) and takes the size minus the margins,
    // so it ends 14 px from the right and 98 px from the bottom. For 600 x 400 the plot is 498 x
    // 274, with its right edge at 586 and its bottom at 302. A size smaller than a margin gives a
    // plot of zero width or height rather than a negative one.
    layout.plot = { plotX, plotY, (float) std::max (w - marginX, 0), (float) std::max (h - marginY, 0) };
    return layout;
}

bool CurveEditorLayout::overSteps (juce::Point<float> p) const noexcept
{
    // Both ends are inclusive, and the lower edge lies rowsDepth (89 px) under the plot. That is
    // exactly where the hit row ends (plot bottom + 67 + 22), so the chop rows and the hit row
    // count as over the steps.
    return p.x >= plotX && p.x <= plot.getRight() && p.y >= plotY && p.y <= plot.getBottom() + rowsDepth;
}

bool CurveEditorLayout::inPlotReach (juce::Point<float> p) const noexcept
{
    // The 82 and 22 edges are plotX and plotY less 6 px. Unlike the left and top edges, the right
    // and bottom edges exclude their limit.
    return p.x >= 82.0f && p.x < plot.getRight() + 6.0f && p.y >= 22.0f && p.y < plot.getBottom() + 6.0f;
}

bool CurveEditorLayout::inRowBand (int row, float y) const noexcept
{
    const float top = rowTop (row);
    // The band is half-open: [top, top + 11). This leaves the 1 px between one band and the next
    // outside every band.
    return y >= top && y < top + rowHeight;
}

int CurveEditorLayout::rowAt (float y) const noexcept
{
    // Row r takes [bottom + 3.5 + 12r, bottom + 15.5 + 12r), so each 1 px gap between bands is
    // split between the rows on either side. With the bottom at 302, row 0 spans 305.5 to 317.5
    // and row 1 spans 317.5 to 329.5, so y = 317.2 gives 0 and y = 330 gives 2.
    const float top = plot.getBottom() + 3.5f;
    for (int r = 0; r < numChopRows; ++r)
        if (y >= top + rowPitch * (float) r && y < top + rowPitch * (float) (r + 1))
            return r;
    return -1;
}

bool CurveEditorLayout::inHitBand (juce::Point<float> p) const noexcept
{
    // The hit row spans plot bottom + 67 to + 89, and this band adds 3 px above and below it. x
    // runs over the plot with its right edge excluded.
    return p.x >= plotX && p.x < plot.getRight() && p.y >= plot.getBottom() + 64.0f && p.y < plot.getBottom() + 92.0f;
}

//==============================================================================
juce::Rectangle<float> CurveEditorLayout::shapePanel() const noexcept
{
    // The panel sits 6 px inside the plot on the left and right and 4 px inside at the top and
    // bottom. Its size is clamped at 0 when the plot is smaller than that.
    return { 94.0f, 32.0f, std::max (plot.getWidth() - 12.0f, 0.0f), std::max (plot.getHeight() - 8.0f, 0.0f) };
}

namespace
{
/** The shape grid inside the panel: 4 px in from its rim, each cell 3 px in from its slot. */
struct ShapeGrid
{
    // left and top are the grid's origin, 4 px inside the panel, and the slot sizes are the
    // panel's inner size divided among the columns and rows.
    float left, top, slotWidth, slotHeight;
    int rows;
};

ShapeGrid shapeGrid (const juce::Rectangle<float>& panel, int count, int columns)
{
    // This is a ceiling division with at least one row, so a count of 0 still divides safely. For
    // example, 20 shapes in 9 columns need (20 + 8) / 9 = 3 rows.
    const int rows = std::max (1, (count + columns - 1) / columns);
    // When the panel is narrower or shorter than its 8 px rim, these slot sizes come out negative.
    // shapeCell clamps its result, and shapeIndexAt refuses such a grid.
    return { panel.getX() + 4.0f, panel.getY() + 4.0f, (panel.getWidth() - 8.0f) / (float) columns,
             (panel.getHeight() - 8.0f) / (float) rows, rows };
}
} // namespace

juce::Rectangle<float> CurveEditorLayout::shapeCell (int index, int count) const noexcept
{
    if (index < 0 || index >= count)
        return {};

    const auto grid = shapeGrid (shapePanel(), count, shapeColumns);
    // Cells are filled row by row: with 9 columns, index 10 is column 1 of row 1.
    const int column = index % shapeColumns, row = index / shapeColumns;
    // Each cell is inset 3 px inside its slot on every side. For a panel 486 px wide, the slot is
    // (486 - 8) / 9 ≈ 53.1 px and the cell is about 47.1 px.
    return { grid.left + 3.0f + (float) column * grid.slotWidth, grid.top + 3.0f + (float) row * grid.slotHeight,
             std::max (grid.slotWidth - 6.0f, 0.0f), std::max (grid.slotHeight - 6.0f, 0.0f) };
}

int CurveEditorLayout::shapeIndexAt (juce::Point<float> p, int count) const noexcept
{
    const auto grid = shapeGrid (shapePanel(), count, shapeColumns);
    // The comparison is written negated so that a NaN slot size also returns -1.
    if (! (grid.slotWidth > 0.0f && grid.slotHeight > 0.0f))
        return -1;

    // Clamping sends presses in the 4 px rim, or beyond the last column or row, to the nearest
    // edge cell. The result can therefore reach count or more in a partly filled last row, so
    // callers must check it.
    const int column = std::clamp ((int) ((p.x - grid.left) / grid.slotWidth), 0, shapeColumns - 1);
    const int row = std::clamp ((int) ((p.y - grid.top) / grid.slotHeight), 0, grid.rows - 1);
    return row * shapeColumns + column;
}

//==============================================================================
juce::Rectangle<int> CurveEditorLayout::gutter() const noexcept
{
    // The plot's bottom is recomputed from height here, giving the same value as 28 + max(h - 126,
    // 0). The gutter runs from y = 32 to 6 px above that bottom. At h = 400 it is 264 px tall, and
    // any height below 176 leaves it under 40 px and so empty.
    const int plotBottom = (int) plotY + std::max (height - marginY, 0);
    const int gutterHeight = plotBottom - 38;
    return gutterHeight >= 40 ? juce::Rectangle<int> (8, 32, 74, gutterHeight) : juce::Rectangle<int>();
}

int CurveEditorLayout::playheadX (double fraction) const noexcept
{
    // The fraction is scaled to the plot width and offset by plotX, then rounded. At width 600,
    // fraction 0.5 gives 0.5 × 498 + 88 = 337. The fraction is not clamped, so values outside 0..1
    // fall outside the plot.
    return juce::roundToInt (fraction * (double) std::max (0, width - marginX) + (double) plotX);
}

juce::Rectangle<int> CurveEditorLayout::playheadStrip (int x) const noexcept
{
    // The strip is 24 px wide and centred on x, covering the full height of the editor.
    return { x - playheadReach, 0, 2 * playheadReach, height };
}
