#pragma once

#include "editor/DragMidiButton.h"
#include "editor/HitGrid.h"
#include "editor/RateLane.h"
#include "editor/SeqEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

class QuillonAudioProcessor;

/**
    The PATTERN page: the build's hits, the hit tools and the step sequencer. Built so far: the
    hit grid with its eight-bar pages, the Hit Rate lane with its buttons, and the sequencer's
    roll with its DRAG MIDI button; the pattern column is a titled panel for now.
*/
class PatternPage : public juce::Component
{
public:
    explicit PatternPage (QuillonAudioProcessor& processor);
    ~PatternPage() override;

    /** Called when the user asks to edit the Hit Rate lane in the lane editor. */
    std::function<void()> onEditRateLane;

    /** Re-reads the page's controls from the processor and repaints. */
    void refresh();

    /** Opens the hit menu for the page's hit grid. */
    void showPatternMenu();

    /** The grid the editor repaints when only the hits or the drop gap changed. */
    HitGrid& getHitGrid() noexcept { return grid; }
    RateLane& getRateLane() noexcept { return rateLane; }
    SeqEditor& getSeqEditor() noexcept { return seq; }
    DragMidiButton& getDragMidi() noexcept { return dragMidi; }

    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr int numBarPages = 4;

private:
    HitGrid grid;
    QuillonAudioProcessor& processor;
    RateLane rateLane;
    SeqEditor seq;
    DragMidiButton dragMidi;

    // The Hit Rate lane's buttons and the grid's bar pages.
    juce::TextButton useRateButton { "USE RATE PATTERN" }, toolButton { "POINTS" }, flatButton { "FLAT 1/8" };
    std::array<juce::TextButton, numBarPages> barsButtons;

    juce::Rectangle<int> patternColumn, hitsArea, rateArea, sequencerArea;

    void buildRateButtons();
    void buildBarsButtons();

    friend struct PatternPageTestAccess; // tests/editor/pattern

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternPage)
};
