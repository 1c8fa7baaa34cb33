#pragma once

#include "editor/CurveEditor.h"
#include "editor/DragMidiButton.h"
#include "editor/FxSetupPage.h"
#include "editor/LaneBar.h"
#include "editor/LfoPage.h"
#include "editor/MidiLearnMouse.h"
#include "editor/ModPage.h"
#include "editor/PatternPage.h"
#include "editor/SetupPage.h"
#include "editor/SidechainPage.h"
#include "editor/WindowLimits.h"
#include "ui/Combo.h"
#include "ui/DjAnimation.h"
#include "ui/DragOutButton.h"
#include "ui/Knob.h"
#include "ui/Look.h"
#include "ui/PresetBar.h"
#include "ui/SampleSlots.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QuillonAudioProcessor;

/**
    The plug-in window: a top strip (product name, preset bar, the dynamics knobs with their
    meters, the page tabs) over one of seven pages. It owns every page and widget as a member,
    keeps nothing of its own across openings (page, lane and settings come from the processor)
    and learns of changes made elsewhere only in its 33 ms timer.

    Message thread only. It never touches the desktop in its constructor, so hosts, tests and
    tools may create it without a display.
*/
class QuillonAudioProcessorEditor : public juce::AudioProcessorEditor,
                                    public juce::DragAndDropContainer,
                                    public juce::FileDragAndDropTarget,
                                    public juce::Timer
{
public:
    explicit QuillonAudioProcessorEditor (QuillonAudioProcessor& processor);
    ~QuillonAudioProcessorEditor() override;

    static constexpr int defaultWidth = 1280, defaultHeight = 800;
    static constexpr int minWidth = 1200, minHeight = 760;
    static constexpr int maxWidth = 1920, maxHeight = 1300;
    static constexpr int timerPeriodMs = 33;

    /** The pages, in tab order. */
    static constexpr int pageBuild = 0, pagePattern = 1, pageLfo = 2, pageMod = 3, pageFx = 4, pageSidechain = 5,
                         pageSetup = 6, numPages = 7;

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void parentHierarchyChanged() override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    void timerCallback() override;

    /** Shows a page (0 BUILD .. 6 SETUP); PATTERN becomes BUILD in the effect edition and
        under MIDI Only. */
    void showPage (int page);
    int getCurrentPage() const noexcept { return currentPage; }

    /** Brings every view up to date after an undo or redo. */
    void refreshAll();

    /** Selects a lane (clamped to 0..14) and refreshes what shows the selection. */
    void selectLane (int lane);

    /** Restyles the lane knobs and Lock toggles after a change of lanes, selection or theme. */
    void refreshKnobStyles();

    /** Item ids of the lane knobs' menu; a group's value is the id past its base. */
    enum KnobMenuId : int
    {
        laneOn = 1,
        bendRange = 100,   // + semitones
        pitchMode = 200,   // + mode, for every slot
        glide = 300,
        reverbType = 400,  // + type
        decay = 420,       // + size choice
        echoType = 500,    // + type
        echoTime = 520,    // + time
        feedback = 540,    // + amount choice
        widthType = 600,   // + type
        stretchLine = 700,
        flipLine = 701,
        resetLine = 702,
        learn = 900        // + MidiLearnMouse's offsets
    };

    /** Opens the menu of a lane knob (lanes 1..9) at the mouse; the answer goes to
        handleKnobMenu with the lane and parameter ID as they were when it opened. */
    void showKnobMenu (int lane, const juce::String& paramId);
    juce::PopupMenu buildKnobMenu (int lane, const juce::String& paramId) const;
    void handleKnobMenu (int lane, const juce::String& paramId, int result);

    /** Fills and shows one captioned combo; a null parameter ID leaves it unattached. */
    void addCombo (ui::Combo& combo, const juce::String& caption, const juce::StringArray& items, const char* paramId);

    /** The timer's clock (milliseconds) and whether a mouse button is held anywhere; tests
        replace them. */
    std::function<double()> clock;
    std::function<bool()> mouseButtonDown;

private:
    // Members in construction order: the look before every control, the pages before the
    // handlers that refer to them, each attachment after the control it binds.
    bool midiOnlyLayout = false;
    MidiLearnMouse learnMouse;
    QuillonAudioProcessor& processorRef;
    ui::Look look;
    juce::TooltipWindow tooltipWindow;
    ui::PresetBar presetBar;
    std::array<juce::TextButton, numPages> tabs;
    ui::SampleSlots sampleSlots;
    LaneBar laneBar;
    CurveEditor curveEditor;
    ui::DragOutButton dragOut;
    ui::DjAnimation animation;
    LfoPage lfoPage;
    ModPage modPage;
    PatternPage patternPage;
    FxSetupPage fxPage;
    SidechainPage sidechainPage;
    SetupPage setupPage;
    ui::Combo patternCombo, lengthCombo, lineShapeCombo, tapeStopCombo, dropGapCombo, endFillCombo, offsetCombo;
    juce::ToggleButton previewToggle { "Preview (no DAW)" };
    juce::ToggleButton patternLock { "Lock" }, lengthLock { "Lock" };
    juce::ToggleButton tailToggle { "Tail" };
    juce::ToggleButton midiOnlyToggle { "MIDI Only (C3)" };
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> tailAttachment, midiOnlyAttachment;
    DragMidiButton dragMidi;
    std::vector<std::unique_ptr<juce::ToggleButton>> laneDots;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> previewAttachment;
    std::vector<std::unique_ptr<ui::Knob>> laneKnobs;
    juce::Slider compThreshKnob, ceilingKnob;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> compThreshAttachment, ceilingAttachment;
    juce::Rectangle<int> meterArea;
    ui::Knob bomberKnob;
    std::array<juce::ToggleButton, 8> bomberTicks;
    std::array<juce::Slider, 8> bomberBars;
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>, 8> bomberTickAttachments;
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>, 8> bomberBarAttachments;
    juce::Rectangle<int> bomberArea;
    int currentPage = 0;
    float limiterHold = 0.0f, compHold = 0.0f;
    int ticksSinceCheckpoint = 0;
    bool wasRunning = false;
    int slotsSeen = -1, patternSeen = -1, lengthSeen = -1, dropGapSeen = -1, hitsSeen = -1;
    int lineShapeSeen = -2;
    int stateSeen = -1, lanesSeen = -1;
    std::vector<float> watchedValues;
    std::vector<juce::RangedAudioParameter*> watchedParams;
    double lastTickMs = 0.0;
    ql::WindowLimits windowLimits; // the Standalone app's window around the editor

    // Construction steps (BuildControls.cpp).
    void buildControls();
    void wireCallbacks();

    // The BUILD and LFO pages' BOMBER panel and lane-knob frame (EditorPaint.cpp).
    void paintBomberPanel (juce::Graphics&);

    // Layout pieces (EditorLayout.cpp).
    void layoutTopStrip (juce::Rectangle<int> strip);
    void layoutUpperBand (juce::Rectangle<int> band, int pageHeight);
    void layoutKnobRow (juce::Rectangle<int> row);

    /** Every view tied to the whole state: after a preset, an undo or a host restore. */
    void refreshStateViews();

    // Timer steps (EditorTimer.cpp).
    void followMidiOnly();
    void followPattern();
    void followLineShape();
    void followState();
    void watchLaneParameters();
    void followLanes();
    void takeCheckpoint();
    void animate (double dt, bool running, double position);
    void showLiveArcs (bool running, double position);
    void followMeters();
    void followPlayheads (bool running, double position);
    void handOverBuild();

    bool isMidiOnly() const;
    float rawValue (const char* id) const;

    /** Sets a parameter by ID from code, telling the host; an unknown ID is skipped. */
    void setPlain (const juce::String& id, float value);

    // Keyboard commands (KeyCommands.cpp).
    bool commandKey (const juce::KeyPress&);
    bool plainKey (const juce::KeyPress&);
    void flipMasterLine();
    void stepGrid (int direction);

    friend struct EditorTestAccess; // tests/support/EditorKit.h

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillonAudioProcessorEditor)
};
