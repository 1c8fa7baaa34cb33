#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class QuillonAudioProcessor;

/**
    The SIDECHAIN page's list of shapes: the classic shaper presets, each with a small picture of
    its curves, then the shapes the user saved into the library's "Sidechain" folder. One click
    (any button) applies a row. The row last applied stays highlighted until the curves are
    edited. A scrollbar along the right edge shows (and moves) what the wheel scrolls whenever
    the rows do not all fit.

    Message thread only.
*/
class ShaperList : public juce::Component,
                   private juce::ScrollBar::Listener
{
public:
    explicit ShaperList (QuillonAudioProcessor& processor);
    ~ShaperList() override;

    /** After every row click, also when a saved file could not be read. */
    std::function<void()> onChange;

    /** Reads the saved shapes again; scroll and the picked file stay. */
    void rescan();
    /** The curves changed by hand: a saved row loses its highlight. */
    void curvesEdited();

    int numRows() const noexcept;
    /** Row i's rectangle at the current scroll. */
    juce::Rectangle<int> rowBounds (int row) const noexcept;
    /** The row a release at this position applies, or -1. */
    int rowAt (juce::Point<float> at) const noexcept;
    /** Applies row i (a classic preset, then the saved files); repaints and calls onChange. */
    void applyRow (int row);
    bool isHighlighted (int row) const;

    const juce::Array<juce::File>& getFiles() const noexcept { return files; }
    const juce::File& getPicked() const noexcept { return picked; }
    float getScroll() const noexcept { return scroll; }
    juce::ScrollBar& getScrollBar() noexcept { return scrollBar; }

    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void lookAndFeelChanged() override;

private:
    QuillonAudioProcessor& processor;
    juce::Array<juce::File> files;
    juce::File picked;
    bool pickedLoaded = false; // the picked file was loaded and the curves are untouched since
    float scroll = 0.0f;
    juce::ScrollBar scrollBar { true };

    /** The rows' right edge: short of the scrollbar while it shows. */
    int rowsRight() const noexcept;
    /** Holds the scroll inside the content and shows it on the scrollbar. */
    void scrollTo (float position);
    void updateScrollBar();
    void scrollBarMoved (juce::ScrollBar*, double newRangeStart) override;

    void paintClassic (juce::Graphics&, int preset, int top, bool lit) const;
    void paintSaved (juce::Graphics&, const juce::File&, int top, bool lit) const;
    juce::Colour subLabelColour (bool lit) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShaperList)
};
