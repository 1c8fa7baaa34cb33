#pragma once

#include "engine/Records.h"
#include "ui/LayerCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <vector>

class QuillonAudioProcessor;

/**
    The build's hits as notes with lengths along one lane: a click on empty space adds a note of
    one snap step and stretches it while dragging, dragging a note moves it, dragging its right
    edge sets its length, the right button or Alt erases (also along a drag) and a double-click
    deletes. Ctrl works off the grid. Every edit writes the whole hit list through the processor.
    Where its owner names the colour behind it, the roll is kept as a picture (`layer`) and the
    playhead repaints only where it was and where it goes. Message thread only.
*/
class GateRoll : public juce::Component
{
public:
    explicit GateRoll (QuillonAudioProcessor& processor);
    ~GateRoll() override;

    /** Grid and snap step, in beats. */
    double snap = 0.25;
    /** Called after every edit. */
    std::function<void()> onChange;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    /** Repaints the playhead where it was last drawn and where it stands at a play position in
        beats, when the two differ. */
    void followPlayhead (double position);

    /** The still picture: the roll without its playhead. */
    ui::LayerCache& layer;

    /** Index in the processor's hits of the note drawn under the point (only x counts), or -1;
        onEdge on its right edge. */
    int hitAt (juce::Point<float> at, bool& onEdge) const;
    /** Deletes the note under the point, if any. */
    void eraseAt (juce::Point<float> at);

    // Geometry, public for tests.
    double totalBeats() const;
    float xOfBeat (double beat) const;
    double beatAt (float x) const;
    /** Where a hit's drawn note ends: its duration (else most of its length), cut at the build's
        end and at the next hit. */
    static double drawnEnd (const std::vector<ql::Hit>& hits, size_t index, double total);

    int getDragMode() const noexcept { return dragMode; }
    double getHoverBeat() const noexcept { return hoverBeat; }

private:
    QuillonAudioProcessor& processor;
    int dragMode = 0; // 0 none, 1 move, 2 stretch, 3 erase
    int dragIndex = -1;
    double grabOffset = 0.0;
    double hoverBeat = -1.0;
    std::vector<ql::Hit> startHits;
    std::optional<juce::Rectangle<int>> drawnPlayhead; // what the last paint's playhead covers

    /** The playhead's line at a play position (the build repeats), when the lane has room. */
    std::optional<juce::Rectangle<float>> playheadLine (double position) const;
    void paintStill (juce::Graphics&);

    bool snapping() const noexcept;
    double nearestGrid (double beat) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GateRoll)
};
