// The window's construction: the top strip's controls, the tabs, the pages and the handlers that
// tie them together.

#include "editor/PluginEditor.h"

#include "engine/Records.h"
#include "processor/PluginProcessor.h"
#include "ui/Attach.h"
#include "ui/ColourTables.h"

namespace
{
constexpr int tabRadioGroup = 1;
constexpr int tooltipDelayMs = 600;
constexpr juce::uint32 dynamicsFill = 0xFFD8DDE6;

/** The theme the processor holds, made safe to index the table with. */
int storedTheme (const QuillonAudioProcessor& processor)
{
    const auto lock = processor.lockState();
    return ui::clampThemeIndex (processor.theme);
}
} // namespace

QuillonAudioProcessorEditor::QuillonAudioProcessorEditor (QuillonAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      learnMouse (p),
      processorRef (p),
      look (storedTheme (p)),
      tooltipWindow (this, tooltipDelayMs),
      presetBar (p),
      buildPage (p),
      laneStrip (p, learnMouse),
      lfoPage (p),
      modPage (p),
      patternPage (p),
      fxPage (p),
      sidechainPage (p),
      setupPage (p)
{
    clock = [] { return juce::Time::getMillisecondCounterHiRes(); };
    mouseButtonDown = [] { return juce::ModifierKeys::getCurrentModifiersRealtime().isAnyMouseButtonDown(); };
    windowShowing = [this] { return showingWatch.showing (clock()); };

    addMouseListener (&learnMouse, true);

    // The paint fills the whole window with the theme's opaque background, so nothing behind the
    // window (a host's or the Standalone app's frame) is painted under it.
    setOpaque (true);

    look.refresh();
    setLookAndFeel (&look);

    addAndMakeVisible (presetBar);
    buildTabs();

    addAndMakeVisible (buildPage);
    addAndMakeVisible (laneStrip);
    for (auto* page : std::initializer_list<juce::Component*> { &lfoPage, &modPage, &patternPage, &fxPage, &sidechainPage, &setupPage })
        addChildComponent (page);

    wireCallbacks();
    buildDynamicsKnobs();

    tabs[pageBuild].setToggleState (true, juce::dontSendNotification);
    refreshKnobStyles();
    setWantsKeyboardFocus (true);

    setResizable (true, true);
    setResizeLimits (minWidth, minHeight, maxWidth, maxHeight);
    setSize (defaultWidth, defaultHeight);
    sendLookAndFeelChange();

    lastTickMs = clock();

    // Every view shows the processor's state before the window first paints.
    showPage (pageBuild);
    resized(); // the tabs as showPage left them (MIDI Only hides one)
    timerCallback();
    startTimer (timerPeriodMs);
}

QuillonAudioProcessorEditor::~QuillonAudioProcessorEditor()
{
    removeMouseListener (&learnMouse);
    // No child may refer to the look while the members go.
    setLookAndFeel (nullptr);
}

void QuillonAudioProcessorEditor::parentHierarchyChanged()
{
    // Put into the Standalone app's window: that window keeps to the editor's limits.
    if (auto* limits = getConstrainer())
        windowLimits.follow (*this, *limits);
}

void QuillonAudioProcessorEditor::buildTabs()
{
    for (const auto& page : pages)
    {
        jassert (&page == &pages[(size_t) page.id]); // rows in tab order
        auto& tab = tabs[(size_t) page.id];
        tab.setButtonText (page.caption);
        tab.setClickingTogglesState (true);
        tab.setRadioGroupId (tabRadioGroup);
        tab.onClick = [this, id = page.id] { showPage (id); };
        addAndMakeVisible (tab);
        tab.setVisible (hasPage (page.id));
    }
}

void QuillonAudioProcessorEditor::buildDynamicsKnobs()
{
    auto& state = processorRef.apvts;
    for (auto [slider, tip] : { std::pair { &compThreshKnob, "Compressor threshold" }, std::pair { &ceilingKnob, "Limiter ceiling" } })
    {
        slider->setSliderStyle (juce::Slider::RotaryVerticalDrag);
        slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider->setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (dynamicsFill));
        slider->setMouseDragSensitivity (200);
        slider->setTooltip (tip);
        slider->onValueChange = [this] { repaint (meterArea.getIntersection (getLocalBounds())); };
        addAndMakeVisible (*slider);
    }
    compThreshAttachment = ui::attach<juce::AudioProcessorValueTreeState::SliderAttachment> (state, "compThresh", compThreshKnob);
    ceilingAttachment = ui::attach<juce::AudioProcessorValueTreeState::SliderAttachment> (state, "ceiling", ceilingKnob);
}

void QuillonAudioProcessorEditor::wireCallbacks()
{
    presetBar.onUndo = [this]
    {
        if (processorRef.undo())
            refreshAll();
    };
    presetBar.onRedo = [this]
    {
        if (processorRef.redo())
            refreshAll();
    };
    presetBar.onLocks = [this]
    {
        refreshKnobStyles();
        buildPage.sampleSlots.refresh();
    };

    buildPage.onLineShape = [this]
    {
        lineShapeSeen = -3;
        refreshLaneViews();
    };
    buildPage.onMidiOnly = [this]
    {
        showPage (currentPage);
        resized();
        laneStrip.curveEditor.repaint();
    };
    buildPage.onLocks = [this] { presetBar.refresh(); };

    // The lane editor sits on the window's own background.
    laneStrip.curveEditor.layer.setBackdrop ([this] { return look.theme().windowColour(); });

    laneStrip.onSelectLane = [this] (int lane) { selectLane (lane); };
    laneStrip.onKnobMenuAnswered = [this] (int lane)
    {
        buildPage.sampleSlots.refresh();
        selectLane (lane);
    };
    laneStrip.curveEditor.onChange = [this]
    {
        refreshKnobStyles();
        laneStrip.laneBar.repaint();
        lfoPage.refresh();
    };

    lfoPage.onLane = [this] (int lane) { selectLane (lane); };
    patternPage.onEditRateLane = [this]
    {
        showPage (pageBuild);
        selectLane (ql::laneHitRate);
    };
    fxPage.onLook = [this]
    {
        {
            const auto lock = processorRef.lockState();
            look.setTheme (processorRef.theme);
        }
        refreshKnobStyles();
        sendLookAndFeelChange();
        repaint();
    };
}

void QuillonAudioProcessorEditor::refreshKnobStyles()
{
    laneStrip.refreshKnobStyles();

    const int selected = processorRef.getSelectedLane();
    const auto dim = look.theme().dimTextColour();
    for (auto* knob : { &lfoPage.modDepthKnob, &lfoPage.modFromKnob, &lfoPage.modToKnob })
        LaneStrip::styleLaneKnob (*knob, knob->lane == 0 || processorRef.laneDrawn[(size_t) juce::jlimit (0, ql::numLanes - 1, knob->lane)].load(),
                                  selected, dim);

    buildPage.refreshLocks();
}
