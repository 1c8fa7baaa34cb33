#pragma once

#include "engine/Records.h"
#include "ui/LayerCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <vector>

class QuillonAudioProcessor;

/**
    The build's hits as a grid of eight bars, one bar per row and sixteen sixteenth-note cells per
    row, edited in place: a click or drag paints hits at the paint step, a right click or an
    Alt-click anywhere on a hit's box erases it (a right-drag or Alt-drag erases every cell it
    passes), and dragging the end of a hit gives it a held length. A right click on an empty cell,
    released without a drag, asks the owner for the hit menu.

    Every edit goes through the processor's hit operations; the grid keeps no hits of its own.
    Where its owner names the colour behind it, the grid and its hits are kept as a picture
    (`layer`) and the playhead repaints only where it was and where it goes. Message thread only.
*/
class HitGrid : public juce::Component
{
public:
    explicit HitGrid (QuillonAudioProcessor& processor);
    ~HitGrid() override;

    /** Beats per painted hit. */
    double step = 0.25;
    /** The eight-bar page shown: bars page * 8 + 1 .. page * 8 + 8. */
    int page = 0;
    /** A right click on an empty cell, released without a drag. */
    std::function<void()> onMenu;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    /** Repaints where the playhead was last drawn and, while the build runs, where it stands
        at a song position in beats. */
    void followPlayhead (bool running, double position);

    /** The still picture: the grid and the hits, without the playhead. */
    ui::LayerCache& layer;

    /** Index in the processor's hits of the hit whose end grip is under `at`, or -1. */
    int edgeAt (juce::Point<float> at) const;

    /** Index in the processor's hits of the hit whose drawn box lies under `at` in its row, or -1. */
    int hitBoxAt (juce::Point<float> at) const;

    // Geometry, public for the page's and tests' hit tests.
    juce::Rectangle<float> cellArea() const noexcept;
    /** Rows of the current page that lie inside the build (0..8). */
    int rowsInUse() const;
    /** The unsnapped beat under a point (rows past the build count as the last one). */
    double beatAt (juce::Point<float> at) const;
    /** The start of the paint cell holding a beat. */
    double snapped (double beat) const noexcept;
    /** The x of a beat in its own bar's row. */
    float xOfBeat (double beat) const noexcept;

    double getHoverBeat() const noexcept { return hoverBeat; }

private:
    QuillonAudioProcessor& processor;
    double downBeat = 0.0;
    double hoverBeat = -1.0;
    double dragBeat = -1.0;
    bool painting = true;
    bool dragged = false;
    bool erasing = false;
    bool menuClick = false; // the gesture began with the secondary button
    bool active = false;    // the grid took the press
    int edgeHit = -1;
    std::vector<ql::Hit> edgeStart;
    std::optional<juce::Rectangle<int>> drawnPlayhead; // where the last paint drew it

    /** Where the playhead stands at a song position: a line across its bar's row, when that
        row is on the page shown. */
    std::optional<juce::Rectangle<float>> playheadLine (double position) const;
    void paintStill (juce::Graphics&);

    double usableStep() const noexcept;
    int bars() const;
    void eraseNearest (double beat);
    void stretch (double beat);
    void paintRow (juce::Graphics&, int row, int bar, const std::vector<ql::Hit>& hits, double gapStart) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HitGrid)
};
