// The BUILD page's own controls and the handlers that tie the window's parts together.

#include "editor/PluginEditor.h"

#include "engine/ChoiceTables.h"
#include "engine/ChopPatterns.h"
#include "engine/LaneShapes.h"
#include "engine/Records.h"
#include "engine/Settings.h"
#include "processor/PluginProcessor.h"
#include "ui/Attach.h"
#include "ui/Bar.h"
#include "ui/ColourTables.h"
#include "ui/PercentText.h"

#include <cmath>

namespace
{
using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;

// bomberFill is the fill colour refreshKnobStyles gives the bomber knob, bomberBarColour is passed
// to makeBar for each bomber target bar, and dynamicsFill fills the compressor-threshold and
// ceiling knobs.
constexpr juce::uint32 bomberFill = 0xFF3FD1FF;
constexpr juce::uint32 bomberBarColour = 0x733FD1FF;
constexpr juce::uint32 dynamicsFill = 0xFFD8DDE6;
constexpr int bomberLane = ql::laneBomber;

/** The knob row under the lane editor, in order. */
struct LaneKnobRow
{
    // The parameter attached to the knob; buildControls also uses it to choose the knob's text
    // format from the parameter's range.
    const char* paramId;
    const char* caption;
    // A negative lane, as on the Output row, gets no lane dot, no drag-to-select and no
    // right-click menu, and refreshKnobStyles leaves its styling alone.
    int lane;
};
// laneKnobs and laneDots are built in this order, one entry per row, so refreshKnobStyles can
// index both with the same i.
constexpr LaneKnobRow laneKnobRows[] {
    { "pitchAmt", "Pitch", ql::lanePitch }, { "hp", "HP Sweep", ql::laneHp },    { "lp", "LP Open", ql::laneLp },
    { "reverb", "Reverb", ql::laneReverb }, { "delay", "Echo", ql::laneDelay }, { "volStart", "Vol", ql::laneVol },
    { "width", "Width", ql::laneWidth },    { "pan", "Pan L/R", ql::lanePan },  { "out", "Output", -1 },
};

// Indexed in step with ql::transitionTargetId; index 0 (Pitch) is the bar shown in semitones
// rather than percent.
constexpr const char* bomberCaptions[ql::numTransitionTargets] { "Pitch", "HP", "LP", "Reverb", "Echo", "Gate", "Width", "Chop" };

/** "C" in the middle, else the side's share in percent: "35 L", "100 R". */
void panText (juce::Slider& slider)
{
    // Only the magnitude, capped at 1, sets the number and the sign picks the side: v = -0.35
    // gives 35 and "35 L", v = 0.004 gives 0 and "C", and a non-finite value also shows "C".
    slider.textFromValueFunction = [] (double v)
    {
        if (! std::isfinite (v))
            v = 0.0;
        const auto n = (int) std::nearbyint (juce::jmin (std::abs (v), 1.0) * 100.0); // halves to even
        return n == 0 ? juce::String ("C") : juce::String (n) + (v < 0.0 ? " L" : " R");
    };
    // Keeps only digits and dots, so "35 L" reads as 35, then 0.35, then -0.35 because it contains
    // an L; "C" reads as 0 (centre) and "150 R" clamps to 1.
    slider.valueFromTextFunction = [] (const juce::String& text)
    {
        const auto share = juce::jlimit (0.0, 1.0, text.retainCharacters ("0123456789.").getDoubleValue() / 100.0);
        return text.containsIgnoreCase ("L") ? -share : share;
    };
}

/** The bend the knob gives at the current pitch range: "±6 st", "±7.2 st". */
void pitchText (juce::Slider& slider, const std::atomic<float>* range)
{
    // The knob value v scales the live raw value of the "pitch" parameter: with a range of 12, v =
    // 0.6 gives 7.2 and v = 0.5 gives "6.0", trimmed to "6". A null range shows 0.
    slider.textFromValueFunction = [range] (double v)
    {
        double semitones = (range != nullptr ? range->load() : 0.0f) * v;
        if (! std::isfinite (semitones))
            semitones = 0.0;
        auto text = juce::String (semitones, 1);
        // Trimming only when a point is present keeps a whole number such as "10" from losing its
        // zero.
        if (text.containsChar ('.'))
            text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
        return juce::String (juce::CharPointer_UTF8 ("\xc2\xb1")) + text + " st";
    };
    // Inverse of the text above: the typed semitones divided by the current range, clamped to
    // 0..1, so "7.2 st" at range 12 gives 0.6. A minus sign is stripped along with the other
    // non-digits, and a zero or missing range gives 0.
    slider.valueFromTextFunction = [range] (const juce::String& text)
    {
        const double r = range != nullptr ? range->load() : 0.0f;
        const double semitones = text.retainCharacters ("0123456789.").getDoubleValue();
        return r > 0.0 ? juce::jlimit (0.0, 1.0, semitones / r) : 0.0;
    };
}
} // namespace

void QuillonAudioProcessorEditor::wireCallbacks()
{
    // Re-reads the selected lane from the processor rather than taking it from the bar.
    laneBar.onChange = [this]
    {
        selectLane (processorRef.getSelectedLane());
    };
    // A curve edit can change which lanes count as drawn, so the knob captions, the lane bar and
    // the LFO page are all refreshed.
    curveEditor.onChange = [this]
    {
        refreshKnobStyles();
        laneBar.repaint();
        lfoPage.refresh();
    };
    lfoPage.onLane = [this] (int lane) { selectLane (lane); };
    patternPage.onEditRateLane = [this]
    {
        // Shows the BUILD page first, then selects the hit-rate lane on it.
        showPage (pageBuild);
        selectLane (ql::laneHitRate);
    };
    fxPage.onLook = [this]
    {
        {
            // The theme is read under the processor's state lock. The inner scope releases the
            // lock before refreshKnobStyles, which takes lockState itself.
            const auto lock = processorRef.lockState();
            look.setTheme (processorRef.theme);
        }
        refreshKnobStyles();
        sendLookAndFeelChange();
        repaint();
    };
}

void QuillonAudioProcessorEditor::buildControls()
{
    auto& state = processorRef.apvts;

    addCombo (patternCombo, "Pattern", ql::toStringArray (ql::patternNames), "pattern");
    addCombo (lengthCombo, "Length", ql::toStringArray (ql::lengthNames), "length");
    // This combo has no parameter. Item ids are the shape index plus one, so id 0 means nothing is
    // selected and the box shows "Custom / flat".
    addCombo (lineShapeCombo, "Line Shape (selected lane)", {}, nullptr);
    for (int shape : ql::visibleShapes())
        lineShapeCombo.box.addItem (ql::shapeNames[shape], shape + 1);
    lineShapeCombo.box.setTextWhenNothingSelected ("Custom / flat");
    addCombo (tapeStopCombo, "Tape Stop (before drop)", ql::toStringArray (ql::tapeStopNames), "tapeStop");
    addCombo (dropGapCombo, "Drop Gap (silence before drop)", ql::toStringArray (ql::dropGapNames), "dropGap");
    addCombo (endFillCombo, "End Fill (last bar)", ql::toStringArray (ql::endFillNames), "endFill");
    addCombo (offsetCombo, "Start", ql::toStringArray (ql::offsetNames), "offset");
    offsetCombo.box.setTooltip ("Where the build sits on your song grid: -8 .. +8 bars (same as SETUP > Grid Offset)");

    lineShapeCombo.box.onChange = [this]
    {
        const int id = lineShapeCombo.box.getSelectedId();
        // Only a real choice is applied to the selected lane. lineShapeSeen is reset and the lane
        // views refreshed in either case.
        if (id > 0)
        {
            const int lane = processorRef.getSelectedLane();
            processorRef.setLaneShape (lane, id - 1);
            processorRef.applyLaneShape (lane, id - 1);
        }
        lineShapeSeen = -3;
        refreshLaneViews();
    };

    const juce::String lockTip = "Keep this when presets change / RND";
    for (auto [toggle, group] : { std::pair { &patternLock, (int) QuillonAudioProcessor::lockPatternAndSequence },
                                  std::pair { &lengthLock, (int) QuillonAudioProcessor::lockLength } })
    {
        toggle->setTooltip (lockTip);
        addAndMakeVisible (*toggle);
        // The loop's bindings are re-bound as init-captures, which is what lets the lambda hold
        // them under C++17.
        toggle->onClick = [this, toggle = toggle, group = group]
        {
            processorRef.setLock (group, toggle->getToggleState());
            presetBar.refresh();
        };
    }

    tailToggle.setTooltip ("Tail: in the drop gap only the dry sound stops - the reverb and echo tails ring on through the gap");
    addAndMakeVisible (tailToggle);
    tailAttachment = ui::attach<ButtonAttachment> (state, "gapTail", tailToggle);

    midiOnlyToggle.setTooltip ("MIDI Only: your MIDI notes play the one-shots - each note starts the sound and its release ends it, "
                               "C3 = the one-shot's own pitch, other notes transpose. The pattern is off (hidden) while it is on; "
                               "the lanes and effects still run");
    addAndMakeVisible (midiOnlyToggle);
    midiOnlyAttachment = ui::attach<ButtonAttachment> (state, "midiOnly", midiOnlyToggle);
    // The attachment already sets the parameter. This only re-shows the current page and redoes
    // the layout so the controls on screen follow the new state.
    midiOnlyToggle.onClick = [this]
    {
        showPage (currentPage);
        resized();
        curveEditor.repaint();
    };

    dragMidi.setTooltip ("Drag onto a MIDI track in your DAW: the pattern of this build length becomes MIDI notes (C3). "
                         "Then switch MIDI Only on and the notes play the plugin. ONE LONG HIT (pad) = one long note");
    // The drag source lives inside the curve editor, which uses it as its gutter component.
    curveEditor.addChildComponent (dragMidi);
    curveEditor.gutterComponent = &dragMidi;

    previewToggle.setTooltip ("Plays the build inside the plugin without pressing play in your DAW (to try presets). "
                              "In the DAW it follows your song.");
    addAndMakeVisible (previewToggle);
    previewAttachment = ui::attach<ButtonAttachment> (state, "preview", previewToggle);

    for (const auto& row : laneKnobRows)
    {
        auto knob = std::make_unique<ui::Knob>();
        ui::setupKnob (*this, *knob, state, row.paramId, row.caption, row.lane);

        if (row.lane >= 0)
        {
            knob->slider.setTooltip ("Drag = amount, right click = settings + MIDI Learn");
            auto dot = std::make_unique<juce::ToggleButton>();
            dot->setTooltip (juce::String (row.caption) + " lane on / off");
            const int lane = row.lane;
            // Clicking the dot switches the lane on or off to match the dot and also selects that
            // lane.
            dot->onClick = [this, lane, button = dot.get()]
            {
                processorRef.setLaneOn (lane, button->getToggleState());
                selectLane (lane);
            };
            addAndMakeVisible (*dot);
            laneDots.push_back (std::move (dot));
            // Dragging the knob of a lane that is off switches the lane on before selecting it.
            knob->slider.onDragStart = [this, lane]
            {
                if (! processorRef.isLaneOn (lane))
                    processorRef.setLaneOn (lane, true);
                selectLane (lane);
            };
            knob->slider.onRightClick = [this, lane, id = juce::String (row.paramId)]
            {
                selectLane (lane);
                showKnobMenu (lane, id);
            };
        }
        else
        {
            laneDots.push_back (nullptr);
        }

        const auto* parameter = state.getParameter (row.paramId);
        // The text format comes from the row: pan and pitch get their own text, a parameter whose
        // range lies within 0..1 shows percent, and anything else gets a " dB" suffix.
        if (row.lane == ql::lanePan)
            panText (knob->slider);
        else if (row.lane == ql::lanePitch)
            pitchText (knob->slider, state.getRawParameterValue ("pitch"));
        else if (parameter != nullptr && parameter->getNormalisableRange().start >= 0.0f && parameter->getNormalisableRange().end <= 1.0f)
            ui::percentText (knob->slider, 1.0f, "%", {});
        else
            knob->slider.setTextValueSuffix (" dB");

        // Re-renders the shown text so the formatting just set applies at once.
        knob->slider.updateText();
        laneKnobs.push_back (std::move (knob));
    }

    for (auto [slider, id, tip] : { std::tuple { &compThreshKnob, "compThresh", "Compressor threshold" },
                                    std::tuple { &ceilingKnob, "ceiling", "Limiter ceiling" } })
    {
        slider->setSliderStyle (juce::Slider::RotaryVerticalDrag);
        slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider->setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (dynamicsFill));
        slider->setMouseDragSensitivity (200);
        slider->setTooltip (tip);
        // Changing either knob repaints only the meter area, clipped to the editor.
        slider->onValueChange = [this] { repaint (meterArea.getIntersection (getLocalBounds())); };
        addAndMakeVisible (*slider);
    }
    compThreshAttachment = ui::attach<SliderAttachment> (state, "compThresh", compThreshKnob);
    ceilingAttachment = ui::attach<SliderAttachment> (state, "ceiling", ceilingKnob);

    // The bomber knob has no caption and selects the bomber lane when dragged.
    ui::setupKnob (*this, bomberKnob, state, "transition", {}, bomberLane);
    bomberKnob.slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 70, 18);
    bomberKnob.slider.onDragStart = [this] { selectLane (bomberLane); };
    ui::percentText (bomberKnob.slider, 1.0f, "%", {});

    for (size_t i = 0; i < (size_t) ql::numTransitionTargets; ++i)
    {
        const juce::String id (ql::transitionTargetId[i]);
        auto& tick = bomberTicks[i];
        tick.setButtonText (bomberCaptions[i]);
        tick.setTooltip ("Full ranges: SETUP tab");
        addAndMakeVisible (tick);
        // Each target i gets an on/off tick bound to "tk_on_" + id and a bar bound to "tk_hi_" +
        // id, so the captions, ticks and bars must all share the order of transitionTargetId.
        bomberTickAttachments[i] = ui::attach<ButtonAttachment> (state, "tk_on_" + id, tick);

        auto& bar = bomberBars[i];
        ui::makeBar (bar, juce::Colour (bomberBarColour));
        bar.setTooltip ("How far BOMBER pushes " + juce::String (bomberCaptions[i]) + " at 100% - drag up / down");
        addAndMakeVisible (bar);
        bomberBarAttachments[i] = ui::attach<SliderAttachment> (state, "tk_hi_" + id, bar);
        if (i == 0)
            ui::percentText (bar, 24.0f, "st", {});
        else
            ui::percentText (bar, 1.0f, "%", {});
    }
}

void QuillonAudioProcessorEditor::refreshKnobStyles()
{
    const int selected = processorRef.getSelectedLane();
    // The processor's state lock is held for the whole refresh, covering the lane-on, laneDrawn
    // and locks reads below.
    const auto lock = processorRef.lockState();
    const auto dim = look.theme().dimTextColour();

    const auto style = [&] (ui::Knob& knob, bool active)
    {
        const int lane = knob.lane;
        if (lane < 0)
            return;
        const auto colour = ui::laneColour (lane);
        knob.slider.setColour (juce::Slider::rotarySliderFillColourId, colour);
        // A bullet marks a lane that is on and drawn, except lane 0. The selected lane's caption
        // takes the lane colour and every other caption is dimmed.
        knob.caption.setText (knob.name + (active && lane != 0 ? " \xe2\x80\xa2" : ""), juce::dontSendNotification);
        knob.caption.setColour (juce::Label::textColourId, lane == selected ? colour : dim);
    };

    for (size_t i = 0; i < laneKnobs.size(); ++i)
    {
        auto& knob = *laneKnobs[i];
        const int lane = knob.lane;
        const bool on = lane >= 0 && processorRef.isLaneOn (lane);
        // The short-circuit skips laneDrawn for lanes that are off, and the clamp keeps the index
        // within laneDrawn.
        style (knob, on && processorRef.laneDrawn[(size_t) juce::jlimit (0, ql::numLanes - 1, lane)].load());

        if (lane < 0)
            continue;
        // Marks the slider with an "off" property while its lane is off and removes the mark when
        // the lane is on, then repaints it.
        if (on)
            knob.slider.getProperties().remove ("off");
        else
            knob.slider.getProperties().set ("off", true);
        if (auto* dot = laneDots[i].get())
        {
            dot->setToggleState (on, juce::dontSendNotification);
            dot->setColour (juce::ToggleButton::tickColourId, ui::laneColour (lane));
        }
        knob.slider.repaint();
    }

    for (auto* knob : { &lfoPage.modDepthKnob, &lfoPage.modFromKnob, &lfoPage.modToKnob })
        style (*knob, knob->lane == 0 || processorRef.laneDrawn[(size_t) juce::jlimit (0, ql::numLanes - 1, knob->lane)].load());

    bomberKnob.slider.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (bomberFill));
    // The lock toggles are synced without notification, so onClick does not fire and call setLock
    // again.
    patternLock.setToggleState (processorRef.locks[QuillonAudioProcessor::lockPatternAndSequence], juce::dontSendNotification);
    lengthLock.setToggleState (processorRef.locks[QuillonAudioProcessor::lockLength], juce::dontSendNotification);
}
