#pragma once

#include "editor/BuildPage.h"
#include "editor/FxSetupPage.h"
#include "editor/LaneStrip.h"
#include "editor/LfoPage.h"
#include "editor/MidiLearnMouse.h"
#include "editor/ModPage.h"
#include "editor/PatternPage.h"
#include "editor/SetupPage.h"
#include "editor/ShowingWatch.h"
#include "editor/SidechainPage.h"
#include "editor/WindowLimits.h"
#include "ui/Look.h"
#include "ui/PresetBar.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QuillonAudioProcessor;

/**
    The plug-in window: a top strip (product name, preset bar, the dynamics knobs with their
    meters, the page tabs) over one of seven pages, named by one page table (`pages`). BUILD and
    LFO show their upper band over the lane strip; the other pages fill the area under the top
    strip. The window keeps the top strip, the tabs, the timer, the keys and MIDI files dropped on
    it; each page is a view of its own (see editor/README.md for which class is which page).

    It keeps nothing of its own across openings (page, lane and settings come from the processor)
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

    /** The pages in tab order: each one's row in `pages` and its tab. */
    enum PageId : int
    {
        pageBuild,
        pagePattern,
        pageLfo,
        pageMod,
        pageFx,
        pageSidechain,
        pageSetup,
        numPages
    };

    /** Where a page's view sits under the top strip. */
    enum class Placement
    {
        wholeArea, // the whole area
        overLanes  // the upper band, over the lane strip
    };

    /** One row of the page table. */
    struct Page
    {
        PageId id;
        const char* caption; // the tab's text
        int tabWidth;        // px
        Placement placement;
        bool inEffectEdition;
        bool underMidiOnly; // shown while the instrument's MIDI Only is on
        juce::Component& (*view) (QuillonAudioProcessorEditor&);
        void (*shown) (QuillonAudioProcessorEditor&); // brings the view up to date as it comes up; may be null
    };

    /** The page table: the captions, the tabs, page switching and the layout all read it. */
    static const std::array<Page, numPages> pages;

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void parentHierarchyChanged() override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    void timerCallback() override;

    /** Shows page i (clamped to 0 .. 6); a page this edition or MIDI Only does not have (PATTERN in
        the effect edition and under MIDI Only) shows BUILD instead. */
    void showPage (int page);
    int getCurrentPage() const noexcept { return currentPage; }

    /** Whether page i is shown in this edition with MIDI Only as it is now. */
    bool hasPage (int page) const;

    /** Brings every view up to date after an undo or redo. */
    void refreshAll();

    /** Selects a lane (clamped to 0..14) and refreshes what shows the selection. */
    void selectLane (int lane);

    /** Restyles the lane knobs (the strip's and the LFO page's) and the Lock toggles after a
        change of lanes, selection or theme. */
    void refreshKnobStyles();

    /** The timer's clock (milliseconds), whether a mouse button is held anywhere and whether the
        window shows on screen (not minimised or hidden); tests replace them. */
    std::function<double()> clock;
    std::function<bool()> mouseButtonDown;
    std::function<bool()> windowShowing;

    /** What windowShowing asks unless a test replaces it: the minimised state is asked of the
        window system once per ShowingWatch::intervalMs of the clock, not at every tick. */
    ShowingWatch showingWatch { *this };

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
    BuildPage buildPage;
    LaneStrip laneStrip;
    LfoPage lfoPage;
    ModPage modPage;
    PatternPage patternPage;
    FxSetupPage fxPage;
    SidechainPage sidechainPage;
    SetupPage setupPage;
    juce::Slider compThreshKnob, ceilingKnob;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> compThreshAttachment, ceilingAttachment;
    juce::Rectangle<int> meterArea;
    int currentPage = 0;
    float limiterHold = 0.0f, compHold = 0.0f;
    int ticksSinceCheckpoint = 0;
    bool wasRunning = false;
    int slotsSeen = -1, patternSeen = -1, lengthSeen = -1, dropGapSeen = -1, hitsSeen = -1;
    int lineShapeSeen = -2;
    int stateSeen = -1, lanesSeen = -1;
    std::vector<float> watchedValues;
    std::vector<juce::RangedAudioParameter*> watchedParams;
    std::vector<juce::AudioParameterFloat*> watchedFloats; // per watched parameter; null when not one
    const std::atomic<float>* patternRead = nullptr;
    const std::atomic<float>* lengthRead = nullptr;
    const std::atomic<float>* dropGapRead = nullptr;
    mutable const std::atomic<float>* midiOnlyRead = nullptr;
    double lastTickMs = 0.0;
    double bpmSeen = 0.0;

    /** What a top-bar meter shows; a tick repaints the meter only when this changes. */
    struct MeterFace
    {
        juce::String caption, reading; // the caption line with the setting, the reduction line
        int bar = -1;                   // the level bar's length in 1/256 px
        juce::uint32 colour = 0;

        bool operator== (const MeterFace& o) const { return caption == o.caption && reading == o.reading && bar == o.bar && colour == o.colour; }
        bool operator!= (const MeterFace& o) const { return ! (*this == o); }
    };
    MeterFace compShown, limitShown;

    /** What a top-bar meter's face is made from: a tick writes the face again (text and all)
        only when one of these changed. */
    struct MeterSource
    {
        double setting = 0.0; // the slider beside the meter
        int sliderRight = 0, right = 0;
        float hold = 0.0f;
        juce::uint32 accent = 0;

        bool operator== (const MeterSource& o) const;
        bool operator!= (const MeterSource& o) const { return ! (*this == o); }
    };
    MeterSource compSource { -1.0 }, limitSource { -1.0 };

    /** A meter's caption line and the setting it was written from. */
    struct MeterCaption
    {
        double setting = 0.0;
        juce::String text;
    };
    mutable MeterCaption compCaption, limitCaption;
    juce::String tempoShown; // the tempo text painted, as the timer last read it
    double tempoBpmRead = -1.0; // what the tempo text was last written from
    bool tempoPlayingRead = false;
    ql::WindowLimits windowLimits; // the Standalone app's window around the editor

    // Construction steps (PluginEditor.cpp).
    void buildTabs();
    void buildDynamicsKnobs();
    void wireCallbacks();

    // The top strip (EditorLayout.cpp) and what of it the timer repaints (EditorPaint.cpp).
    void layoutTopStrip (juce::Rectangle<int> strip);
    MeterFace meterFace (bool limiter) const;
    const juce::String& captionOf (bool limiter) const;
    MeterSource meterSource (bool limiter) const;
    int meterRight (bool limiter) const; // where a meter must end
    juce::Rectangle<int> meterBounds (bool limiter) const;
    /** The lines of a meter that differ between two of its faces (what a tick repaints). */
    juce::RectangleList<int> meterChange (bool limiter, const MeterFace& was, const MeterFace& now) const;
    juce::String tempoText() const;
    juce::Rectangle<int> tempoBounds() const;

    /** Every view of the lanes, after a change of the selection, a switch or a line. */
    void refreshLaneViews();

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
    void followTempo();
    void followMeters (const std::function<bool()>& shown);
    void followPlayheads (bool running, double position);
    void followTopBar (const std::function<bool()>& shown);
    void handOverBuild();

    bool isMidiOnly() const;

    // Keyboard commands (KeyCommands.cpp).
    bool commandKey (const juce::KeyPress&);
    bool plainKey (const juce::KeyPress&);
    void flipMasterLine();
    void stepGrid (int direction);

    friend struct EditorTestAccess; // tests/support/EditorKit.h

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillonAudioProcessorEditor)
};
