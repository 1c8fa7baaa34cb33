#pragma once

#include "engine/Records.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class QuillonAudioProcessor;

/**
    The lane editor: the selected lane's line over the whole build, with the chop rows and the
    hit row below it. The editor window keeps its build length, drop gap, pattern and hit cache
    current and hands it one gutter component to place. For now a titled panel that places
    that component.
*/
class CurveEditor : public juce::Component, public juce::FileDragAndDropTarget
{
public:
    explicit CurveEditor (QuillonAudioProcessor& processor);
    ~CurveEditor() override;

    /** A child the editor window adds and hands in (the pattern's MIDI drag button). */
    juce::Component* gutterComponent = nullptr;
    bool snap = true;

    /** Called after every edit of the processor's model made here. */
    std::function<void()> onChange;

    // Set by the editor window when the build's length, drop gap, pattern or hits change.
    std::vector<ql::Hit> hits;
    double buildBeats = 32.0;
    double gapBeats = 0.5;
    int pattern = 0;

    /** The playhead's x as the editor's timer last repainted it. */
    int playheadX = 0;

    /** The plot rectangle for the current size. */
    juce::Rectangle<int> plotArea() const;

    /** Brings the lane's LFO and ON buttons in line with the selected lane. */
    void refreshButtons();

    // Keyboard commands on the selected lane.
    void selectAllPoints();
    void copyLine();
    void pasteLine();
    void deleteSelectedPoints();

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Files dropped here go to the window. */
    bool isInterestedInFileDrag (const juce::StringArray&) override { return false; }
    void filesDropped (const juce::StringArray&, int, int) override {}

private:
    QuillonAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CurveEditor)
};
