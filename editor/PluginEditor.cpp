#include "editor/PluginEditor.h"

#include "editor/PageCombo.h"
#include "processor/PluginProcessor.h"
#include "ui/Attach.h"
#include "ui/Caption.h"
#include "ui/ColourTables.h"
#include "ui/Fonts.h"
#include "ui/Section.h"

namespace
{
constexpr int tabRadioGroup = 1;
constexpr int tooltipDelayMs = 600;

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
      sampleSlots (p),
      laneBar (p),
      curveEditor (p),
      dragOut (p),
      lfoPage (p),
      modPage (p),
      patternPage (p),
      fxPage (p),
      sidechainPage (p),
      setupPage (p),
      dragMidi (p, true, "DRAG PATTERN TO YOUR MIDI")
{
    clock = [] { return juce::Time::getMillisecondCounterHiRes(); };
    mouseButtonDown = [] { return juce::ModifierKeys::getCurrentModifiersRealtime().isAnyMouseButtonDown(); };

    addMouseListener (&learnMouse, true);

    look.refresh();
    setLookAndFeel (&look);

    addAndMakeVisible (presetBar);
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
        sampleSlots.refresh();
    };

    static constexpr const char* tabNames[numPages] { "BUILD", "PATTERN", "LFO", "MOD", "FX", "SIDECHAIN", "SETUP" };
    for (int i = 0; i < numPages; ++i)
    {
        auto& tab = tabs[(size_t) i];
        tab.setButtonText (tabNames[i]);
        tab.setClickingTogglesState (true);
        tab.setRadioGroupId (tabRadioGroup);
        tab.onClick = [this, i] { showPage (i); };
        addAndMakeVisible (tab);
    }
    if (processorRef.isEffectEdition())
        tabs[pagePattern].setVisible (false);

    for (auto* child : std::initializer_list<juce::Component*> { &sampleSlots, &laneBar, &curveEditor, &dragOut, &animation })
        addAndMakeVisible (child);
    for (auto* page : std::initializer_list<juce::Component*> { &lfoPage, &modPage, &patternPage, &fxPage, &sidechainPage, &setupPage })
        addChildComponent (page);

    wireCallbacks();
    buildControls();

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

void QuillonAudioProcessorEditor::addCombo (ui::Combo& combo, const juce::String& caption, const juce::StringArray& items,
                                            const char* paramId)
{
    addPageCombo (*this, combo, caption, items, processorRef.apvts, paramId != nullptr ? juce::String (paramId) : juce::String());
}
