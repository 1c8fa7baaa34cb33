/*
 * Builds and runs the PATTERN page. The constructor adds the grid, rate lane and roll, builds each
 * control group, routes their callbacks back into refresh, repaints or the hit menu, and picks up
 * a capture left running by the processor. Controls bound by attachments follow their parameters
 * alone. The locks, the BARS buttons and USE RATE PATTERN are re-read only by refresh(), so every
 * path that changes the model ends by calling it. openBig keeps at most one big editor window, and
 * its callbacks reach the page through SafePointers.
 */
#include "editor/PatternPage.h"

#include "editor/ChopBigWindow.h"
#include "editor/HitEnvelope.h"
#include "editor/HitMenu.h"
#include "editor/PageCombo.h"
#include "engine/ChoiceTables.h"
#include "engine/Records.h"
#include "processor/PluginProcessor.h"
#include "ui/Attach.h"
#include "ui/Bar.h"
#include "ui/Caption.h"
#include "ui/ColourTables.h"
#include "ui/Look.h"
#include "ui/PercentText.h"
#include "ui/Section.h"

namespace
{
// All BARS buttons share this radio group, so pressing one releases the others.
constexpr int barsRadioGroup = 31;
// Each BARS button covers eight bars: button 1 (zero-based) reads "BARS 9-16".
constexpr int barsPerPage = 8;
constexpr int defaultPaintItem = 2; // "1/16", the grid's first step
const juce::Colour envelopeBlue (0xff60a5fa);
const juce::Colour sequencerGold (0xffffd23f);

using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;
} // namespace

PatternPage::PatternPage (QuillonAudioProcessor& p)
    : grid (p), processor (p), rateLane (p), seq (p), dragMidi (p, false, "DRAG MIDI")
{
    addAndMakeVisible (grid);
    addAndMakeVisible (rateLane);
    addAndMakeVisible (seq);
    dragMidi.setTooltip ("Drag the sequence into your DAW as a MIDI clip (root = C3)");
    addAndMakeVisible (dragMidi);

    buildPatternTools();
    buildSequencerControls();
    buildRateControls();
    buildEnvelopeKnobs();

    grid.onMenu = [this] { showPatternMenu (&grid); };
    rateLane.onExpand = [this] { openBig(); };
    seq.onChange = [this] { refreshSeqControls(); };

    // The grid, the lane and the roll sit on their sections' panels.
    for (auto* layer : { &grid.layer, &rateLane.layer, &seq.layer })
        layer->setBackdrop ([this] { return ui::themeOf (*this).panelColour(); });

    buildBarsButtons();

    // A capture left running while no editor was open is picked up here: its state shows and a
    // finished one is converted at the first tick.
    captureWatch.tick = [this] { captureTick(); };
    // State 2 shows RECORDING, any other nonzero state shows the armed text, and the watch starts
    // at the same 100 ms that CAPTURE uses.
    if (const int state = processor.captureState.load(); state != 0)
    {
        showCaptureText (state == 2 ? "RECORDING..." : "PLAY CLIP...");
        captureButton.setToggleState (true, juce::dontSendNotification);
        captureWatch.startTimer (100);
    }

    // Runs last, once every control exists, so the locks, the bar pages and the sequencer controls
    // start from the processor's state.
    refresh();
}

PatternPage::~PatternPage()
{
    // The watch's tick captures this page, so it is stopped before the members go.
    captureWatch.stopTimer();
}

void PatternPage::lookAndFeelChanged()
{
    // makeBar took the accent colour once at build time, so a theme change has to set the track
    // colour again here.
    swingBar.setColour (juce::Slider::trackColourId, ui::themeOf (*this).accentColour().withAlpha ((juce::uint8) 0x66));
}

//==============================================================================
void PatternPage::addCombo (ui::Combo& combo, const juce::String& caption, const juce::StringArray& items, const char* paramId)
{
    // A null paramId becomes an empty string, which addPageCombo leaves unbound, as the paint
    // combo is.
    addPageCombo (*this, combo, caption, items, processor.apvts, paramId != nullptr ? juce::String (paramId) : juce::String());
}

void PatternPage::buildPatternTools()
{
    addCombo (patternCombo, "Pattern", ql::toStringArray (ql::patternNames), "pattern");
    addCombo (lengthCombo, "Length", ql::toStringArray (ql::lengthNames), "length");

    juce::StringArray paintItems;
    for (const auto* name : paintNames)
        paintItems.add (name);
    addCombo (paintCombo, "Click / drag paints", paintItems, nullptr);
    // The index is set before onChange exists, so this does not touch grid.step.
    paintCombo.box.setSelectedItemIndex (defaultPaintItem, juce::dontSendNotification);
    paintCombo.box.onChange = [this]
    {
        // The clamp keeps index -1 (nothing selected) inside the table: "1/8 triplet" at index 4
        // gives grid.step = 1/6 beat.
        grid.step = paintSteps[std::clamp (paintCombo.box.getSelectedItemIndex(), 0, numPaintSteps - 1)];
        grid.repaint();
    };

    for (auto [toggle, group] : { std::pair { &patternLock, (int) QuillonAudioProcessor::lockPatternAndSequence },
                                  std::pair { &lengthLock, (int) QuillonAudioProcessor::lockLength } })
    {
        toggle->setTooltip ("Keep this when presets change / RND");
        // Structured bindings cannot be captured directly in a lambda, so they are copied in by
        // init-captures. Each toggle writes its own lock group, and refresh reads both back.
        toggle->onClick = [this, toggle = toggle, group = group] { processor.setLock (group, toggle->getToggleState()); };
        addAndMakeVisible (*toggle);
    }

    ui::makeBar (swingBar, ui::themeOf (*this).accentColour().withAlpha ((juce::uint8) 0x66));
    swingBar.setTooltip ("Swing: the off-beat hits move late (drag up / down)");
    swingGridBox.addItem ("1/16", 1);
    swingGridBox.addItem ("1/8", 2);
    // The items are added first, so the attachment finds item IDs 1 and 2 when it selects the
    // parameter's current choice.
    swingAttachment = ui::attach<SliderAttachment> (processor.apvts, "swing", swingBar);
    swingGridAttachment = ui::attach<ComboBoxAttachment> (processor.apvts, "swingGrid", swingGridBox);
    ui::percentText (swingBar, 1.0f, "%", "Swing ");
    // The grid redraws on every swing change, including changes from automation through the
    // attachment.
    swingBar.onValueChange = [this] { grid.repaint(); };
    addAndMakeVisible (swingBar);
    addAndMakeVisible (swingGridBox);

    myPatternsButton.setTooltip ("Patterns: presets, save yours, load yours (also: right click on an empty cell)");
    myPatternsButton.onClick = [this] { showPatternMenu (&myPatternsButton); };

    longHitButton.setTooltip ("One hit held for the whole build: a long pad plays through, then chop it (Afro Chop etc.)");
    longHitButton.onClick = [this]
    {
        processor.oneLongHit();
        grid.repaint();
        seq.repaint();
    };

    fillButton.setTooltip ("Fill the whole build with hits at the paint grid");
    fillButton.onClick = [this]
    {
        processor.fillHits (grid.step);
        grid.repaint();
    };

    resetButton.setTooltip ("Back to the pattern as it comes (your edits go)");
    resetButton.onClick = [this]
    {
        HitMenu::dropEdits (processor);
        grid.repaint();
    };

    for (auto* b : { &myPatternsButton, &longHitButton, &fillButton, &resetButton })
        addAndMakeVisible (*b);
}

void PatternPage::buildEnvelopeKnobs()
{
    struct Row
    {
        ui::Knob* knob;
        const char* paramId;
        const char* caption;
        bool percent;
    };
    const Row rows[] { { &mixKnob, "gateMix", "Dry/Wet", true },
                       { &attackKnob, "gateA", "Attack", false },
                       { &decayKnob, "gateD", "Decay", false },
                       { &sustainKnob, "gateS", "Sustain", true },
                       { &releaseKnob, "gateR", "Release", false } };

    // The effect edition never shows the envelope knobs, though they stay bound. layoutEnvelope
    // also hides them when they do not fit.
    const bool shown = ! processor.isEffectEdition();
    for (const auto& row : rows)
    {
        ui::setupKnob (*this, *row.knob, processor.apvts, row.paramId, row.caption, -1);
        auto& slider = row.knob->slider;
        if (row.percent)
            ui::percentText (slider, 1.0f, "%", {});
        else
        {
            // These knobs hold times in ms, so their text comes from HitEnvelope::timeText instead
            // of a percentage.
            slider.textFromValueFunction = [] (double ms) { return HitEnvelope::timeText (ms); };
            slider.updateText();
        }
        slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 60, 14);
        slider.setColour (juce::Slider::rotarySliderFillColourId, envelopeBlue);
        // Only the envelope graph's rectangle is repainted, not the whole page.
        slider.onValueChange = [this] { repaint (envelopeArea); };
        slider.setVisible (shown);
        row.knob->caption.setVisible (shown);
    }
    mixKnob.slider.setTooltip ("Dry / wet of the pattern envelope: 0% = the hits play as they are, up = attack / decay / sustain / release on every hit");
}

void PatternPage::buildRateControls()
{
    for (auto [knob, id, caption] : { std::tuple { &rateFromKnob, "hitFrom", "Rate From" },
                                      std::tuple { &rateToKnob, "hitTo", "Rate To" } })
    {
        ui::setupKnob (*this, *knob, processor.apvts, id, caption, ql::laneHitRate);
        knob->slider.textFromValueFunction = [this] (double v)
        {
            // The text depends on hitSync, which is why the Sync toggle's click re-runs
            // updateRateTexts.
            return RateLane::valueText (v, processor.isParameterOn ("hitSync"));
        };
        knob->slider.onValueChange = [this]
        {
            rateLane.repaint();
            grid.repaint();
        };
        // The text is updated once the function is set, so the first text shown already uses it.
        knob->slider.updateText();
        // The lane itself shows the rate range: these stay bound but hidden.
        knob->slider.setVisible (false);
        knob->caption.setVisible (false);
    }

    syncAttachment = ui::attach<ButtonAttachment> (processor.apvts, "hitSync", syncToggle);
    syncToggle.onClick = [this]
    {
        updateRateTexts();
        rateLane.repaint();
    };
    addAndMakeVisible (syncToggle);

    useRateButton.setClickingTogglesState (true);
    useRateButton.setTooltip ("Hits come from the Hit Rate line: draw it below, synced divisions or free speed");
    useRateButton.onClick = [this]
    {
        // The click has already flipped the toggle. refresh then sets it again from whether the
        // processor's pattern really is the rate pattern.
        rateLane.useRatePattern (useRateButton.getToggleState());
        refresh();
    };

    toolButton.setTooltip ("Tool: POINTS (click = point, drag = move, right click = delete) -> DRAW -> STEP (one flat rate per beat)");
    toolButton.onClick = [this]
    {
        rateLane.nextTool();
        const auto caption = RateLane::toolName (rateLane.tool);
        // The caption changes only when the tool's name differs, which avoids a needless repaint.
        if (toolButton.getButtonText() != caption)
            toolButton.setButtonText (caption);
    };

    flatButton.setTooltip ("The hit rate is its line (draw it here or on the HIT RATE lane): back to a flat 1/8");
    flatButton.onClick = [this]
    {
        rateLane.flatten();
        grid.repaint();
    };

    for (auto* b : { &useRateButton, &toolButton, &flatButton })
        addAndMakeVisible (*b);
}

void PatternPage::updateRateTexts()
{
    rateFromKnob.slider.updateText();
    rateToKnob.slider.updateText();
}

void PatternPage::buildBarsButtons()
{
    for (int i = 0; i < numBarPages; ++i)
    {
        auto& b = barsButtons[(size_t) i];
        b.setButtonText ("BARS " + juce::String (barsPerPage * i + 1) + "-" + juce::String (barsPerPage * (i + 1)));
        b.setClickingTogglesState (true);
        b.setRadioGroupId (barsRadioGroup);
        b.onClick = [this, i]
        {
            // Radio releases also reach onClick, so only the button now down moves the grid's
            // page.
            if (barsButtons[(size_t) i].getToggleState())
            {
                grid.page = i;
                grid.repaint();
            }
        };
        // Added hidden: refresh shows them only for builds longer than eight bars.
        addChildComponent (b);
    }
    // Starts with BARS 1-8 down.
    barsButtons[0].setToggleState (true, juce::dontSendNotification);
}

//==============================================================================
void PatternPage::refresh()
{
    // An open big window's controls are synced first, so it and the page show the same state.
    if (bigWindow != nullptr && bigWindow->view != nullptr)
        bigWindow->view->syncControls();

    {
        // The braces limit the held lockState to the two lock reads.
        const auto lock = processor.lockState();
        patternLock.setToggleState (processor.locks[QuillonAudioProcessor::lockPatternAndSequence], juce::dontSendNotification);
        lengthLock.setToggleState (processor.locks[QuillonAudioProcessor::lockLength], juce::dontSendNotification);
    }

    const auto s = processor.makeSettings();
    // This is a ceiling division with at least one bar: 20 bars gives (20 + 7) / 8 = 3 pages, and
    // 0 bars gives 1 page.
    const int pages = (std::max (1, s.bars) + barsPerPage - 1) / barsPerPage;

    for (int i = 0; i < numBarPages; ++i)
        barsButtons[(size_t) i].setVisible (pages > 1 && i < pages);

    // When the length shrinks, for example from 32 bars to 8 while page 3 shows, the grid goes
    // back to the first page and its button is set down.
    if (grid.page >= pages)
    {
        grid.page = 0;
        barsButtons[0].setToggleState (true, juce::dontSendNotification);
    }

    useRateButton.setToggleState (s.pattern == ql::ratePatternIndex, juce::dontSendNotification);
    refreshSeqControls();
    updateRateTexts();

    grid.repaint();
    rateLane.repaint();
    seq.repaint();
}

void PatternPage::hitsChanged()
{
    grid.repaint();
    rateLane.repaint();
    seq.repaint();
}

void PatternPage::followPlayheads (bool running, double position)
{
    grid.followPlayhead (running, position);
    rateLane.followPlayhead (running, position);
    seq.followPlayhead (running, position);
}

void PatternPage::showPatternMenu (juce::Component* target)
{
    // The menu's callback can run after the page is gone, so it checks a SafePointer before
    // refreshing.
    juce::Component::SafePointer<PatternPage> safe (this);
    showAtMouse (HitMenu::build (processor, grid.step,
                                 [safe]
                                 {
                                     if (safe != nullptr)
                                         safe->refresh();
                                 }),
                 target);
}

//==============================================================================
void PatternPage::openBig()
{
    // Only one big window exists at a time, and a second BIG click only raises it.
    if (bigWindow != nullptr)
    {
        bigWindow->toFront (true);
        return;
    }

    const auto title = processor.isEffectEdition() ? "Vellicor FX - big editor" : "Vellicor - big editor";
    auto window = std::make_unique<ChopBigWindow> (title, ui::themeOf (*this).windowColour());
    window->setLookAndFeel (&getLookAndFeel());

    auto view = std::make_unique<ChopBigView> (processor);
    juce::Component::SafePointer<PatternPage> safe (this);
    view->onChange = [safe]
    {
        if (safe != nullptr)
            safe->refresh();
    };
    // The view ticks every 33 ms, about 30 times a second.
    view->startTimer (33);
    // A raw pointer is kept before release hands ownership to the window, so refresh can reach the
    // view.
    window->view = view.get();

    window->setUsingNativeTitleBar (true);
    // Passing false keeps the window's size from following the view's size.
    window->setContentOwned (view.release(), false);
    window->setResizable (true, true);
    window->setResizeLimits (800, 480, 4000, 2400);

    // Beside the plug-in's window, or over its lower part: never over its tabs, the BIG button
    // or the window's own title bar.
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    // Uses the display under the page when it is showing, otherwise the primary display. A null
    // display gives openingSize no area, and the window is centred.
    const auto* display = isShowing() ? displays.getDisplayForRect (getScreenBounds()) : displays.getPrimaryDisplay();
    const auto size = ChopBigWindow::openingSize (display != nullptr ? &display->userArea : nullptr);
    if (display != nullptr && isShowing())
    {
        auto* top = getTopLevelComponent();
        window->setBounds (ChopBigWindow::placement (top->getScreenBounds(), bigButton.getScreenBounds().getBottom(),
                                                     display->userArea, size));
        window->belongTo (*this);
    }
    else
    {
        window->centreWithSize (size.x, size.y);
    }

    // Closing goes through closeBig, which destroys the window and the view it owns.
    window->onClose = [safe]
    {
        if (safe != nullptr)
            safe->closeBig();
    };
    window->setVisible (true);
    window->toFront (true);
    // The window is stored only after it is shown, so getBigWindow stays null until then.
    bigWindow = std::move (window);
}

void PatternPage::closeBig() { bigWindow.reset(); }

//==============================================================================
void PatternPage::paint (juce::Graphics& g)
{
    const auto& theme = ui::themeOf (*this);
    ui::drawSection (g, theme, patternColumn, "PATTERN", theme.accentColour(), {});
    ui::drawSection (g, theme, hitsArea, "HITS", theme.accentColour(),
                     "left: add  -  right: delete (hold: erase)  -  drag a right edge: length  -  right click on empty: patterns");
    ui::drawSection (g, theme, rateArea, "RATE PATTERN", envelopeBlue, "hits drawn like an LFO");
    ui::drawSection (g, theme, sequencerArea, "RHYTHMIC SEQUENCER", sequencerGold, {});
    paintEnvelope (g);
}

void PatternPage::paintEnvelope (juce::Graphics& g) const
{
    // The effect edition has no hit envelope, so nothing is drawn there.
    if (processor.isEffectEdition())
        return;

    // The ADSR values are read as plain values at each paint, so the graph follows the knobs that
    // repaint envelopeArea.
    const auto value = [this] (const char* id) { return processor.plainValueOf (id); };
    HitEnvelope::paint (g, envelopeArea, envelopeTitle, ui::themeOf (*this).windowColour(), value ("gateA"), value ("gateD"),
                        value ("gateS"), value ("gateR"));
}
