// The LFO page: its controls, how they load a lane's LFO and write it back, and its painting.
#include "editor/LfoPage.h"

#include "editor/PageCombo.h"
#include "engine/ChoiceTables.h"
#include "engine/Lfo.h"
#include "engine/Records.h"
#include "processor/PluginProcessor.h"
#include "ui/Attach.h"
#include "ui/ColourTables.h"
#include "ui/Fonts.h"
#include "ui/Look.h"
#include "ui/PercentText.h"
#include "ui/RateText.h"
#include "ui/Section.h"

#include <cmath>

namespace
{
constexpr juce::uint32 idleKnobColour = 0xffa78bfa;

/** A synced lane-LFO rate is one of ten steps k/9. */
float snappedRate (float rate)
{
    // The step index is divided by 9, so a stored synced rate lands on one of the steps k/9.
    return (float) ql::divisionIndex (rate) / 9.0f;
}

juce::String laneRateText (double v, bool sync)
{
    const auto rate = (float) v;
    // Synced rates show a division name. Free rates show the Hz from ql::laneLfoFreeHz.
    return sync ? juce::String (ql::divisionNames[(size_t) ql::divisionIndex (rate)]) : ql::hzText (ql::laneLfoFreeHz (rate));
}

juce::String curveText (double v)
{
    // Below 0.03 either way the curve reads "straight". Examples: 0.4 gives "40% late" and -0.25
    // gives "25% early".
    if (std::abs (v) < 0.03)
        return "straight";
    return juce::String (juce::roundToInt (std::abs (v) * 100.0)) + (v > 0.0 ? "% late" : "% early");
}

/** A number typed into a percent text box: "35%", "35" and "-35 % early" read their number / 100. */
double percentFromText (const juce::String& typed)
{
    const auto v = typed.getDoubleValue() / 100.0;
    // getDoubleValue reads the leading number, so a text with none reads 0. A non-finite result
    // also falls back to 0.
    return std::isfinite (v) ? v : 0.0;
}

void setUpLaneKnob (juce::Slider& knob)
{
    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 64, 15);
    // Every lane knob starts at 0..1; the curve knob is given -1..1 afterwards.
    knob.setRange (0.0, 1.0);
    knob.setMouseDragSensitivity (200);
    knob.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (idleKnobColour));
}
} // namespace

LfoPage::LfoPage (QuillonAudioProcessor& p) : scope (p), processor (p)
{
    modTiles.modStrip = true;
    buildLaneControls();
    buildModControls();
    addAndMakeVisible (scope);
    addAndMakeVisible (laneTiles);
    addAndMakeVisible (modTiles);
    // The controls are built before refresh loads the selected lane's LFO into them.
    refresh();
}

LfoPage::~LfoPage() = default;

LfoPage::Clipboard& LfoPage::clipboard()
{
    // A single clipboard is shared by every LfoPage and is created on first use.
    static Clipboard held;
    return held;
}

ql::LaneLfo LfoPage::laneLfo (int lane) const
{
    // Out-of-range lanes are clamped to the first or last lane.
    return processor.makeSettings().laneLfos[(size_t) juce::jlimit (0, ql::numLanes - 1, lane)];
}

void LfoPage::buildLaneControls()
{
    for (int lane = 0; lane < ql::numLanes; ++lane)
        laneBox.addItem (ql::laneNames[(size_t) lane], lane + 1);
    laneBox.setTooltip ("Which lane this LFO sits on (or click a lane chip below)");
    laneBox.onChange = [this]
    {
        // The box only reports the lane through onLane; it does not change the selection itself.
        // While refresh is loading, the call is ignored.
        if (! loading && onLane != nullptr && laneBox.getSelectedItemIndex() >= 0)
            onLane (laneBox.getSelectedItemIndex());
    };

    shapeBox.addItemList (ql::toStringArray (ql::lfoShapeNames), 1);
    shapeBox.onChange = [this] { pushLaneLfo(); };

    onToggle.onClick = [this] { pushLaneLfo(); };
    syncToggle.onClick = [this]
    {
        // The rate texts depend on the sync state, so they are reformatted after the push.
        pushLaneLfo();
        updateLaneTexts();
    };
    rampToggle.setTooltip ("From > To: the LFO speeds up (or slows down) over the build - Rate at the start, To at the end");
    rampToggle.onClick = [this]
    {
        pushLaneLfo();
        // Ramp shows or hides the To and Curve knobs and renames the Rate caption, so the page
        // lays out and paints again.
        resized();
        repaint();
    };

    for (auto* knob : { &rateKnob, &toKnob, &depthKnob, &curveKnob })
    {
        setUpLaneKnob (*knob);
        knob->onValueChange = [this] { pushLaneLfo(); };
        // Touching a knob of a silent LFO switches it on.
        knob->onDragStart = [this]
        {
            if (! onToggle.getToggleState())
            {
                // The toggle is set silently and the push made by hand, so the LFO is written once
                // with it on.
                onToggle.setToggleState (true, juce::dontSendNotification);
                pushLaneLfo();
            }
        };
    }

    for (auto* knob : { &rateKnob, &toKnob })
    {
        // The sync state is read when the text is drawn, so updateLaneTexts alone follows a change
        // of sync.
        knob->textFromValueFunction = [this] (double v) { return laneRateText (v, syncToggle.getToggleState()); };
        knob->valueFromTextFunction = [knob] (const juce::String& typed)
        {
            return ui::rateFromText (typed, ql::laneLfoFreeHz, knob->getValue());
        };
    }
    depthKnob.textFromValueFunction = [] (double v) { return juce::String (juce::roundToInt (v * 100.0)) + "%"; };
    depthKnob.valueFromTextFunction = percentFromText;
    curveKnob.setRange (-1.0, 1.0);
    // A double-click returns the curve to 0, which reads as "straight".
    curveKnob.setDoubleClickReturnValue (true, 0.0);
    curveKnob.textFromValueFunction = curveText;
    curveKnob.valueFromTextFunction = [] (const juce::String& typed)
    {
        const auto v = percentFromText (typed);
        // Any "early" in the text forces a negative value, so "35 early" and "-35 % early" both
        // give -0.35.
        return typed.containsIgnoreCase ("early") ? -std::abs (v) : v;
    };
    curveKnob.setTooltip ("How the From > To glide moves: straight, late (stays slow, rushes at the end) or early");

    copyButton.setTooltip ("Copy this lane's LFO");
    copyButton.onClick = [this] { copyLaneLfo(); };
    pasteButton.setTooltip ("Paste the copied LFO onto this lane");
    pasteButton.onClick = [this] { pasteLaneLfo(); };
    bakeButton.setTooltip ("Draw the LFO into the lane's line (then the LFO switches off and you can edit the result)");
    bakeButton.onClick = [this] { bakeLaneLfo(); };

    laneTiles.onPick = [this] (int row)
    {
        // The preset goes to the selected lane. refresh reloads the controls from what the
        // processor now holds.
        processor.applyLfoPreset (processor.getSelectedLane(), row);
        refresh();
    };

    for (auto* c : std::initializer_list<juce::Component*> { &onToggle, &syncToggle, &rampToggle, &shapeBox, &laneBox, &rateKnob,
                                                             &toKnob, &depthKnob, &curveKnob, &copyButton, &pasteButton, &bakeButton })
        addAndMakeVisible (c);
}

void LfoPage::buildModControls()
{
    auto& state = processor.apvts;
    ui::setupKnob (*this, modDepthKnob, state, "lfoDepth", "Depth", ql::laneLfoDepth);
    ui::setupKnob (*this, modFromKnob, state, "lfoFrom", "Rate From", ql::laneLfoRate);
    ui::setupKnob (*this, modToKnob, state, "lfoTo", "Rate To", ql::laneLfoRate);
    ui::percentText (modDepthKnob.slider, 1.0f, "%", {});

    for (auto* knob : { &modFromKnob, &modToKnob })
    {
        knob->slider.textFromValueFunction = [this] (double v)
        {
            // lfoSync is read on each text update, which is why the sync toggle's click calls
            // updateModTexts.
            return ql::lfoRateText ((float) v, processor.isParameterOn ("lfoSync"));
        };
        knob->slider.valueFromTextFunction = [&slider = knob->slider] (const juce::String& typed)
        {
            return ui::rateFromText (typed, ql::lfoFreeHz, slider.getValue());
        };
    }

    // Grabbing a knob shows the lane it rides in the lane editor.
    for (auto* knob : { &modDepthKnob, &modFromKnob, &modToKnob })
    {
        knob->slider.onDragStart = [this, lane = knob->lane]
        {
            if (onLane != nullptr)
                onLane (lane);
        };
        knob->slider.onValueChange = [this] { scope.repaint(); };
    }

    addPageCombo (*this, modShapeCombo, "Shape", ql::toStringArray (ql::lfoShapeNames), state, "lfoShape");
    addPageCombo (*this, modTargetCombo, "Target", ql::toStringArray (ql::lfoTargetNames), state, "lfoTarget");

    modSyncAttachment = ui::attach<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, "lfoSync", modSyncToggle);
    modSyncToggle.onClick = [this]
    {
        updateModTexts();
        scope.repaint();
    };

    depthLaneButton.setTooltip ("Draw where the MOD LFO is on / off and how deep");
    depthLaneButton.onClick = [this]
    {
        if (onLane != nullptr)
            onLane (ql::laneLfoDepth);
    };
    rateLaneButton.setTooltip ("Draw the MOD LFO rate over the build - synced divisions or free Hz up to 2 kHz (stretch)");
    rateLaneButton.onClick = [this]
    {
        if (onLane != nullptr)
            onLane (ql::laneLfoRate);
    };

    modTiles.onPick = [this] (int row)
    {
        // Lane -1 sends the preset to the MOD LFO rather than to a lane.
        processor.applyLfoPreset (-1, row);
        refresh();
        scope.repaint();
    };

    addAndMakeVisible (modSyncToggle);
    addAndMakeVisible (depthLaneButton);
    addAndMakeVisible (rateLaneButton);
}

void LfoPage::showRampControls (bool ramp)
{
    toKnob.setVisible (ramp);
    curveKnob.setVisible (ramp);
}

void LfoPage::updateLaneTexts()
{
    rateKnob.updateText();
    toKnob.updateText();
}

void LfoPage::updateModTexts()
{
    modFromKnob.slider.updateText();
    modToKnob.slider.updateText();
}

void LfoPage::refresh()
{
    // While loading is set, pushLaneLfo and the lane box's onChange do nothing. Setting the
    // controls therefore never writes a half-loaded LFO back to the lane.
    loading = true;

    const int lane = processor.getSelectedLane();
    const auto lfo = laneLfo (lane);
    const auto colour = ui::laneColour (lane);

    laneBox.setSelectedId (lane + 1, juce::dontSendNotification);
    onToggle.setToggleState (lfo.on, juce::dontSendNotification);
    syncToggle.setToggleState (lfo.sync, juce::dontSendNotification);
    rampToggle.setToggleState (lfo.ramp, juce::dontSendNotification);
    shapeBox.setSelectedId (lfo.shape + 1, juce::dontSendNotification);
    rateKnob.setValue (lfo.rate, juce::dontSendNotification);
    toKnob.setValue (lfo.to, juce::dontSendNotification);
    depthKnob.setValue (lfo.depth, juce::dontSendNotification);
    curveKnob.setValue (lfo.curve, juce::dontSendNotification);

    showRampControls (lfo.ramp);
    for (auto* knob : { &rateKnob, &toKnob, &depthKnob, &curveKnob })
        knob->setColour (juce::Slider::rotarySliderFillColourId, colour);

    // Paste is enabled only once the clipboard holds an LFO.
    pasteButton.setEnabled (clipboard().full);
    updateLaneTexts();
    curveKnob.updateText();
    updateModTexts();

    loading = false;
    // resized runs after loading ends because the ramp state may have shown or hidden knobs.
    resized();
    repaint();
}

void LfoPage::pushLaneLfo()
{
    if (loading)
        return;

    ql::LaneLfo lfo;
    lfo.on = onToggle.getToggleState();
    lfo.sync = syncToggle.getToggleState();
    // With nothing selected the index is -1; it is stored as shape 0.
    lfo.shape = std::max (0, shapeBox.getSelectedItemIndex());
    lfo.rate = (float) rateKnob.getValue();
    lfo.depth = (float) depthKnob.getValue();
    lfo.ramp = rampToggle.getToggleState();
    lfo.to = (float) toKnob.getValue();
    lfo.curve = (float) curveKnob.getValue();

    // With sync on, only the stored rate and To are snapped; the knobs keep the values the user
    // dragged to.
    if (lfo.sync)
    {
        lfo.rate = snappedRate (lfo.rate);
        lfo.to = snappedRate (lfo.to);
    }

    // The LFO is written to whichever lane is selected when the push happens.
    processor.setLaneLfo (processor.getSelectedLane(), lfo);

    showRampControls (lfo.ramp);
    updateLaneTexts();
}

void LfoPage::paint (juce::Graphics& g)
{
    const auto& theme = ui::themeOf (*this);
    const int lane = processor.getSelectedLane();

    ui::drawSection (g, theme, laneArea, "LANE LFO", ui::laneColour (lane), {});
    // Once the rate lane is drawn, the subtitle says From / To are unused.
    ui::drawSection (g, theme, modArea, "MOD LFO", juce::Colours::white,
                     processor.laneDrawn[(size_t) ql::laneLfoRate].load() ? "rate lane drawn (From / To unused)"
                                                                           : "tremolo / filter / pan");

    g.setColour (theme.dimTextColour());
    g.setFont (ui::text (11.0f, true));
    const bool ramp = rampToggle.getToggleState();
    const auto caption = [&g] (const juce::Slider& knob, const juce::String& text)
    {
        // Each caption is drawn in a 14-pixel strip starting 13 pixels above its knob, so it
        // follows the knob wherever resized puts it.
        g.drawText (text, knob.getX(), knob.getY() - 13, knob.getWidth(), 14, juce::Justification::centred, false);
    };
    caption (rateKnob, ramp ? "From" : "Rate");
    if (toKnob.isVisible())
        caption (toKnob, "To");
    if (curveKnob.isVisible())
        caption (curveKnob, "Curve");
    caption (depthKnob, "Depth");
}
