#pragma once

#include "editor/DragMidiButton.h"
#include "editor/HitGrid.h"
#include "editor/RateLane.h"
#include "editor/SeqEditor.h"
#include "ui/Combo.h"
#include "ui/Knob.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>

class QuillonAudioProcessor;

namespace ql
{
struct CapturedClip;
}

class ChopBigWindow;

/**
    The PATTERN page: everything about the build's hits on one screen. Four sections: the pattern
    column (pattern and length with their locks, the paint grid, swing, the hit tools and the hit
    envelope panel), the hit grid with its eight-bar pages, the Hit Rate lane with its tools, and
    the rhythmic sequencer (mode, presets and melodies, loop bars, shift, import, conversions
    between hits and notes, clip capture, the roll, DRAG MIDI and the big editor window).

    The page keeps no copy of the model: controls bound to parameters use attachments, the rest is
    read from the processor by refresh(). Message thread only. Layout lives in
    PatternPageLayout.cpp, the sequencer's handlers in PatternSequencer.cpp, clip capture in
    PatternCapture.cpp, the hit envelope panel in HitEnvelope.cpp.
*/
class PatternPage : public juce::Component
{
public:
    explicit PatternPage (QuillonAudioProcessor& processor);
    ~PatternPage() override;

    /** Called when the user asks to edit the Hit Rate lane in the lane editor. */
    std::function<void()> onEditRateLane;

    /** Re-reads the page's controls (and an open big window's) from the processor and repaints. */
    void refresh();
    /** Sets the sequencer's controls from "seqMode" and the processor's sequence. */
    void refreshSeqControls();

    /** Repaints the views that show the hits (the grid, the rate lane's marks, the roll's steps
        with hits) after the hits alone changed. */
    void hitsChanged();

    /** Repaints only what the playheads of the grid, the rate lane and the roll move, at a song
        position in beats; `running` false takes them away. */
    void followPlayheads (bool running, double position);

    /** Opens the hit menu at the mouse, with the MY PATTERNS button as its target. */
    void showPatternMenu() { showPatternMenu (&myPatternsButton); }
    void showPatternMenu (juce::Component* target);

    /** Opens the big editor window, or brings the open one to the front. */
    void openBig();
    ChopBigWindow* getBigWindow() const noexcept { return bigWindow.get(); }
    /** Closes the big editor window now (what its close button posts). */
    void closeBig();

    /** The grid the editor repaints when only the hits or the drop gap changed. */
    HitGrid& getHitGrid() noexcept { return grid; }
    RateLane& getRateLane() noexcept { return rateLane; }
    SeqEditor& getSeqEditor() noexcept { return seq; }
    DragMidiButton& getDragMidi() noexcept { return dragMidi; }

    // The sequencer's handlers, as the buttons and boxes call them.
    void setSequencerMode (int mode);
    void shiftSequence (int direction);
    void sequenceChosen();
    void loopBarsChosen();
    void importChosen (const juce::File& file);
    void hitsFromNotes();
    void notesFromHits();

    // Clip capture: a click on CAPTURE, and the watch's 100 ms tick.
    void captureClicked();
    void captureTick();
    bool isCaptureWatchRunning() const noexcept { return captureWatch.isTimerRunning(); }

    /** How IMPORT asks for a file: the framework's chooser, kept in the page; tests answer in
        its place. The callback gets the chosen file, or none when cancelled. */
    std::function<void (std::function<void (const juce::File&)>)> openImportChooser;
    juce::FileChooser* getImportChooser() const noexcept { return importChooser.get(); }

    void paint (juce::Graphics&) override;
    void resized() override;
    void lookAndFeelChanged() override;

    static constexpr int numBarPages = 4;
    static constexpr int numPaintSteps = 6;
    /** The paint grid's choices and their beats per painted hit. */
    static constexpr const char* paintNames[numPaintSteps] { "1/4", "1/8", "1/16", "1/32", "1/8 triplet", "1/16 triplet" };
    static constexpr double paintSteps[numPaintSteps] { 1.0, 0.5, 0.25, 0.125, 1.0 / 6.0, 1.0 / 12.0 };

private:
    HitGrid grid;
    QuillonAudioProcessor& processor;
    RateLane rateLane;
    SeqEditor seq;
    DragMidiButton dragMidi;

public:
    // The controls, public for tests and the gallery, in the order they are built (and released
    // in reverse, every attachment before the control it binds).
    ui::Combo patternCombo, lengthCombo, paintCombo, sequenceCombo, barsCombo;

    juce::Slider swingBar;
    juce::ComboBox swingGridBox;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> swingAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> swingGridAttachment;

    juce::TextButton stepsButton { "STEPS" }, midiButton { "MIDI" }, earlierButton { "<" }, laterButton { ">" },
        importButton { "IMPORT" }, bigButton { "BIG" }, captureButton { "CAPTURE" },
        patternFromMidiButton { "PATTERN = MIDI" }, midiFromPatternButton { "MIDI = PATTERN" };

private:
    struct Watch : juce::Timer
    {
        std::function<void()> tick;
        void timerCallback() override { tick(); }
    };
    Watch captureWatch;
    std::unique_ptr<juce::FileChooser> importChooser;
    std::unique_ptr<ChopBigWindow> bigWindow;

public:
    ui::Knob mixKnob, attackKnob, decayKnob, sustainKnob, releaseKnob;
    juce::Rectangle<int> envelopeArea, envelopeTitle;

    ui::Knob rateFromKnob, rateToKnob, stepsKnob;

    juce::ToggleButton syncToggle { "Sync" }, seqOnToggle { "On" }, patternLock { "Lock" }, lengthLock { "Lock" };

    juce::TextButton useRateButton { "USE RATE PATTERN" }, resetButton { "RESET TO PATTERN" }, fillButton { "FILL ALL" },
        longHitButton { "ONE LONG HIT (PADS)" }, myPatternsButton { "MY PATTERNS" }, toolButton { "POINTS" },
        flatButton { "FLAT 1/8" };

    std::array<juce::TextButton, numBarPages> barsButtons;

private:
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> syncAttachment, seqOnAttachment;

public:
    juce::Rectangle<int> patternColumn, hitsArea, rateArea, sequencerArea;

private:
    void addCombo (ui::Combo& combo, const juce::String& caption, const juce::StringArray& items, const char* paramId);
    void buildPatternTools();
    void buildEnvelopeKnobs();
    void buildRateControls();
    void buildBarsButtons();
    void buildSequencerControls();
    void updateRateTexts();
    void showCaptureText (const juce::String& text);
    bool convertCapture (const ql::CapturedClip& clip);

    void layoutPatternColumn();
    void layoutEnvelope (juce::Rectangle<int> rest);
    void layoutHits();
    void layoutRate();
    void layoutSequencer();
    void paintEnvelope (juce::Graphics&) const;

    friend struct PatternPageTestAccess; // tests/editor/pattern

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternPage)
};
