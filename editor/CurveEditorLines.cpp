// The line clipboard and the point commands the keyboard and the lane menu call.

#include "editor/CurveEditor.h"

#include <algorithm>
#include <functional>

std::vector<float>& CurveEditor::lineClipboard()
{
    // Message thread only, shared by every lane editor of this plug-in module.
    static std::vector<float> clipboard;
    // This is a function-local static, built on first use and kept for the life of the module.
    return clipboard;
}

void CurveEditor::storeLine (int lane, const std::vector<float>& values)
{
    // At most laneResolution values are stored. A shorter vector leaves the lane's later samples
    // as they were.
    const int n = std::min ((int) values.size(), ql::laneResolution);
    for (int i = 0; i < n; ++i)
        storeValue (lane, i, values[(size_t) i]); // clamps, NaN as 0
    // The lane is notified once, after every sample has been stored.
    valuesWritten (lane);
}

void CurveEditor::copyLine()
{
    const int lane = currentLane();
    auto& clipboard = lineClipboard();
    // Resizing to exactly laneResolution is what lets pasteLine's size check pass, and it also
    // enables the menu's Paste item.
    clipboard.resize ((size_t) ql::laneResolution);
    for (int i = 0; i < ql::laneResolution; ++i)
        clipboard[(size_t) i] = processor.laneCurve[(size_t) lane][(size_t) i].load();
}

void CurveEditor::pasteLine()
{
    const auto& clipboard = lineClipboard();
    // Before any copy the clipboard is empty, so pasting then does nothing.
    if ((int) clipboard.size() != ql::laneResolution)
        return;

    const int lane = currentLane();
    // beginLaneEdit is called before the stores, in the same order the draw gesture uses in
    // pressPlot.
    processor.beginLaneEdit (lane);
    storeLine (lane, clipboard);
    changed();
}

void CurveEditor::selectAllPoints()
{
    mode = modePoints;
    pointsButton.setToggleState (true, juce::dontSendNotification);
    points = processor.getPoints (currentLane());
    // Every index from 0 to n - 1 is selected, the two end points included. deleteSelectedPoints
    // skips the ends later.
    selected.resize (points.size());
    for (size_t i = 0; i < selected.size(); ++i)
        selected[i] = (int) i;
    repaint();
}

void CurveEditor::deleteSelectedPoints()
{
    if (mode != modePoints || selected.empty())
        return;

    const int lane = currentLane();
    points = processor.getPoints (lane);

    auto order = selected;
    // Erasing from the highest index down keeps the lower indices still to be erased pointing at
    // the same points. The first and last points are never removed.
    std::sort (order.begin(), order.end(), std::greater<int>());
    for (int a : order)
        if (a > 0 && a < (int) points.size() - 1)
            points.erase (points.begin() + a);

    // After an erase the old indices no longer name the same points, so the selection is dropped.
    selected.clear();
    processor.setPoints (lane, points);
    changed();
}
