#pragma once

#include "editor/MenuSeams.h"
#include "editor/MiniPoints.h"
#include "ui/LayerCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QuillonAudioProcessor;

/**
    The SIDECHAIN page's drawing surface: one of the three sidechain volume curves (256 gains over
    one cycle, 0 silent .. 1 full) under four tools, POINTS, DRAW, LINE and STEP, with a grid of
    line shapes over it and a right-click menu of shapes and curve transforms. While multiband is
    off every edit goes to band 0. Every edit forgets the classic preset the curves came from.

    Where its owner names the colour behind it, the curve is kept as a picture (`layer`) and the
    playhead repaints only where it was and where it goes.

    Message thread only; the curves are atomics the audio side copies every block.
*/
class ShaperEditor : public juce::Component
{
public:
    explicit ShaperEditor (QuillonAudioProcessor& processor);
    ~ShaperEditor() override;

    static constexpr int toolPoints = 0, toolDraw = 1, toolLine = 2, toolStep = 3, numTools = 4;

    int band = 0;           // the band edited while multiband is on (0 low, 1 mid, 2 high)
    int tool = toolPoints;
    int grid = 16;          // grid steps per cycle: 4, 8, 16 or 32
    bool shapesOpen = false;
    /** After every release and menu answer. */
    std::function<void()> onChange;

    /** The band edits go to now: `band` while multiband is on, else 0. */
    int editBand() const;
    /** (12, 10, width - 24, height - 20), never negative. */
    juce::Rectangle<float> plotArea() const noexcept;

    /** Writes the edit band between two pointer positions under the current tool; repaints. */
    void write (juce::Point<float> from, juce::Point<float> to);
    /** The edit band takes a line shape over one cycle. */
    void fillShape (int shape);
    /** Curve transform op (0..7) on the edit band. */
    void transform (int op);

    /** The shape grid's panel, and the shape under a position in it (-1 for none). */
    juce::Rectangle<float> shapePanel() const noexcept;
    int shapeAt (juce::Point<float> at) const noexcept;

    /** Answers the right-click menu while the editor lives. */
    struct ShapeMenuHandler
    {
        juce::Component::SafePointer<ShaperEditor> editor;

        void operator() (int id) const;
    };

    /** The right-click menu: "Shape" with the line shapes (ids 1..29), then the transforms (300..307). */
    ContextMenu<ShapeMenuHandler> buildShapeMenu();
    /** What the menu's answer does (0: dismissed). */
    void shapeMenuChosen (int result);
    void showShapeMenu();

    static constexpr int transformIdBase = 300;

    MiniPoints& getPoints() noexcept { return points; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    /** Repaints where the playhead was last drawn and, while the build runs, where it stands at
        the host's song position in beats (one cycle of the curve repeats along it). */
    void followPlayhead (bool running, double ppq);

    /** The still picture: the curve without its playhead and the scale's two words. */
    ui::LayerCache& layer;

private:
    QuillonAudioProcessor& processor;
    juce::Point<float> dragLast, dragStart;
    bool lineDrag = false;
    bool pointsActive = false;
    bool stroke = false; // a DRAW or STEP press began the gesture
    MiniPoints points;

    // The point list last set, while the band still holds the samples it rendered.
    std::vector<MiniPoints::Point> cachedPoints;
    std::array<float, 256> cachedSamples {};
    int cachedBand = -1;

    int sampleAt (float x) const noexcept;
    float valueAt (float y) const noexcept;
    void store (int b, int sample, float value);
    void changed();

    void paintGrid (juce::Graphics&, juce::Rectangle<float> plot) const;
    void paintCurve (juce::Graphics&, juce::Rectangle<float> plot, juce::Colour colour) const;
    void paintShapeGrid (juce::Graphics&, juce::Colour colour) const;
    std::optional<juce::Rectangle<int>> drawnPlayhead; // what the last paint's playhead covers

    /** The playhead's line at a song position in beats, when it has one. */
    std::optional<juce::Rectangle<float>> playheadLine (double ppq) const;
    void paintStill (juce::Graphics&);
    void paintPlayhead (juce::Graphics&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShaperEditor)
};
