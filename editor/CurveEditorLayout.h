#pragma once

#include "engine/Records.h"

#include <juce_graphics/juce_graphics.h>

/**
    Where the lane editor's parts lie at one size of it, in its own pixels: the plot, the columns
    that run on under it, the five chop rows with their labels and panel, the hit row, the shape
    picker's cells, the gutter left of the plot, and where the playhead stands. The editor's
    geometry, mouse and painting and the window's playhead all read one of these, so no number is
    written twice.

    A plain value: it depends on the size alone.
*/
struct CurveEditorLayout
{
    /** The layout of an editor `width` x `height` px (sizes below 0 count as 0). */
    static CurveEditorLayout forSize (int width, int height) noexcept;

    // The plot's left and top edges; the editor's size minus the plot's.
    static constexpr float plotX = 88.0f, plotY = 28.0f;
    static constexpr int marginX = 102, marginY = 126;

    /** The beat columns run from the plot's top to this far below its bottom, through the rows. */
    static constexpr float rowsDepth = 89.0f;

    // The chop rows: each an 11 px band, one every 12 px from 4 px under the plot; their labels
    // are pills in the gutter, whose left part switches the row.
    static constexpr int numChopRows = ql::ChopStep::numRows;
    static constexpr float rowHeight = 11.0f, rowPitch = 12.0f;
    static constexpr float labelX = 14.0f, labelWidth = 70.0f, switchRight = 28.0f;

    /** The shape picker shows its shapes in rows of this many. */
    static constexpr int shapeColumns = 9;

    /** How far the playhead's repainted strip reaches each side of it, in px. */
    static constexpr int playheadReach = 12;

    int width = 0, height = 0;
    juce::Rectangle<float> plot;

    /** Where the beat columns end, under the rows. */
    float columnsBottom() const noexcept { return plot.getBottom() + rowsDepth; }

    /** Whether a point lies over the build's steps: the plot and the rows under it, edges included. */
    bool overSteps (juce::Point<float> p) const noexcept;

    /** Whether a press edits the line: the plot and 6 px around it, below the header. */
    bool inPlotReach (juce::Point<float> p) const noexcept;

    //==============================================================================
    /** The top of chop row `row`'s band (0..4). */
    float rowTop (int row) const noexcept { return plot.getBottom() + 4.0f + rowPitch * (float) row; }

    /** Chop row `row`'s band across the plot, and its label pill in the gutter. */
    juce::Rectangle<float> rowBand (int row) const noexcept { return { plotX, rowTop (row), plot.getWidth(), rowHeight }; }
    juce::Rectangle<float> rowLabel (int row) const noexcept { return { labelX, rowTop (row), labelWidth, rowHeight }; }

    /** Whether a y lies in chop row `row`'s band. */
    bool inRowBand (int row, float y) const noexcept;

    /** The chop row a press at y paints on: each row takes its whole pitch, from half a pixel
        above its band; -1 above the first and below the last. */
    int rowAt (float y) const noexcept;

    /** The panel behind the chop rows and their labels. */
    juce::Rectangle<float> chopPanel() const noexcept { return { 7.0f, plot.getBottom() + 1.0f, plot.getWidth() + 84.0f, 65.0f }; }

    //==============================================================================
    /** The hit row under the chop rows, and its caption pill in the gutter. */
    juce::Rectangle<float> hitRow() const noexcept { return { plotX, plot.getBottom() + 67.0f, plot.getWidth(), 22.0f }; }
    juce::Rectangle<float> hitLabel() const noexcept { return { labelX, plot.getBottom() + 67.0f, labelWidth, 22.0f }; }

    /** Whether a press paints or erases hits: over the hit row and 3 px above and below it. */
    bool inHitBand (juce::Point<float> p) const noexcept;

    //==============================================================================
    /** The shape picker's panel over the plot. */
    juce::Rectangle<float> shapePanel() const noexcept;

    /** The cell of shape `index` of `count` (none outside 0 .. count - 1). */
    juce::Rectangle<float> shapeCell (int index, int count) const noexcept;

    /** The cell index under a point of the panel, the panel's rim counting to the cells beside
        it; it may name an empty cell of the last row (count or more). -1 when the cells have no
        room. */
    int shapeIndexAt (juce::Point<float> p, int count) const noexcept;

    //==============================================================================
    /** Left of the plot, from under the header to above the rows: the component the window hands
        in; empty when shorter than 40 px. */
    juce::Rectangle<int> gutter() const noexcept;

    /** The playhead's x at a fraction (0..1) of the build. */
    int playheadX (double fraction) const noexcept;

    /** What a playhead at x repaints: a strip the editor's height. */
    juce::Rectangle<int> playheadStrip (int x) const noexcept;
};
