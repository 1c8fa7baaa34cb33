// The lane strip's construction, the knob row's controls and styles, and its layout.

#include "editor/LaneStrip.h"

#include "engine/Records.h"
#include "engine/Settings.h"
#include "processor/PluginProcessor.h"
#include "ui/Attach.h"
#include "ui/Bar.h"
#include "ui/ColourTables.h"
#include "ui/Look.h"
#include "ui/PercentText.h"

#include <cmath>

namespace
{
using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
using Rect = juce::Rectangle<int>;

constexpr juce::uint32 bomberFill = 0xFF3FD1FF;
constexpr juce::uint32 bomberBarColour = 0x733FD1FF;
constexpr int bomberLane = ql::laneBomber;

/** The knob row under the lane editor, in order. */
struct LaneKnobRow
{
    const char* paramId;
    const char* caption;
    int lane;
};
constexpr LaneKnobRow laneKnobRows[] {
    { "pitchAmt", "Pitch", ql::lanePitch }, { "hp", "HP Sweep", ql::laneHp },    { "lp", "LP Open", ql::laneLp },
    { "reverb", "Reverb", ql::laneReverb }, { "delay", "Echo", ql::laneDelay }, { "volStart", "Vol", ql::laneVol },
    { "width", "Width", ql::laneWidth },    { "pan", "Pan L/R", ql::lanePan },  { "out", "Output", -1 },
};

constexpr const char* bomberCaptions[ql::numTransitionTargets] { "Pitch", "HP", "LP", "Reverb", "Echo", "Gate", "Width", "Chop" };

/** The "gate" and "glitch" targets keep their parameters but have no place in the panel. */
bool hasPlace (size_t target)
{
    // Indices 5 and 7 are "Gate" and "Chop" in bomberCaptions. layoutKnobRow's placed table leaves
    // out the same two.
    return target != 5 && target != 7;
}

/** "C" in the middle, else the side's share in percent: "35 L", "100 R". */
void panText (juce::Slider& slider)
{
    slider.textFromValueFunction = [] (double v)
    {
        // A non-finite value reads as centre.
        if (! std::isfinite (v))
            v = 0.0;
        // The magnitude is clamped to 1 before scaling. Examples: -0.35 gives 35, then "35 L";
        // 0.004 gives 0, then "C"; -1.7 gives 100, then "100 L".
        const auto n = (int) std::nearbyint (juce::jmin (std::abs (v), 1.0) * 100.0); // halves to even
        return n == 0 ? juce::String ("C") : juce::String (n) + (v < 0.0 ? " L" : " R");
    };
    slider.valueFromTextFunction = [] (const juce::String& text)
    {
        // Only digits and dots are kept, so "35 L" reads 0.35 and "C" reads 0. The side comes only
        // from an L anywhere in the text: "35 R" stays positive.
        const auto share = juce::jlimit (0.0, 1.0, text.retainCharacters ("0123456789.").getDoubleValue() / 100.0);
        return text.containsIgnoreCase ("L") ? -share : share;
    };
}

/** The bend the knob gives at the current pitch range: "±6 st", "±7.2 st". */
void pitchText (juce::Slider& slider, const std::atomic<float>* range)
{
    slider.textFromValueFunction = [range] (double v)
    {
        // A missing range parameter reads as 0, so the knob shows a bend of 0.
        double semitones = (range != nullptr ? range->load() : 0.0f) * v;
        if (! std::isfinite (semitones))
            semitones = 0.0;
        auto text = juce::String (semitones, 1);
        // Trailing zeros and a bare dot are trimmed. With a range of 12 and v = 0.5: 6.0 becomes
        // "6.0", then "6". With v = 0.6: 7.2 stays "7.2".
        if (text.containsChar ('.'))
            text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
        return juce::String (juce::CharPointer_UTF8 ("\xc2\xb1")) + text + " st";
    };
    slider.valueFromTextFunction = [range] (const juce::String& text)
    {
        const double r = range != nullptr ? range->load() : 0.0f;
        // The minus sign is dropped along with every other non-digit, so typing "-6" reads as 6.
        const double semitones = text.retainCharacters ("0123456789.").getDoubleValue();
        // With a range of 12, "7.2 st" gives 0.6. A zero or negative range yields 0 instead of
        // dividing.
        return r > 0.0 ? juce::jlimit (0.0, 1.0, semitones / r) : 0.0;
    };
}
} // namespace

LaneStrip::LaneStrip (QuillonAudioProcessor& p, MidiLearnMouse& learn)
    : processor (p), learnMouse (learn), laneBar (p), curveEditor (p), dragMidi (p, true, "DRAG PATTERN TO YOUR MIDI")
{
    addAndMakeVisible (laneBar);
    addAndMakeVisible (curveEditor);
    // The bar has already changed the processor's selection by the time it calls back; reading it
    // back and passing it to selectLane lets the window refresh every view of that lane.
    laneBar.onChange = [this] { selectLane (processor.getSelectedLane()); };

    dragMidi.setTooltip ("Drag onto a MIDI track in your DAW: the pattern of this build length becomes MIDI notes (C3). "
                         "Then switch MIDI Only on and the notes play the plugin. ONE LONG HIT (pad) = one long note");
    // The button is added to the curve editor hidden, because addChildComponent does not make it
    // visible; showMidiDrag decides when it appears.
    curveEditor.addChildComponent (dragMidi);
    curveEditor.gutterComponent = &dragMidi;

    buildLaneKnobs();
    buildBomber();
}

LaneStrip::~LaneStrip() = default;

void LaneStrip::selectLane (int lane)
{
    // Only forwards the lane. Nothing here changes the processor's selection, and without a
    // listener a grab or click selects nothing.
    if (onSelectLane)
        onSelectLane (lane);
}

void LaneStrip::buildLaneKnobs()
{
    auto& state = processor.apvts;

    // Every row pushes exactly one knob and exactly one entry into laneDots (a dot or nullptr).
    // That keeps laneDots[i] lined up with laneKnobs[i], which refreshKnobStyles and layoutKnobRow
    // rely on.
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
            // The raw button pointer stays valid because the dot is owned by laneDots for as long
            // as the strip lives.
            dot->onClick = [this, lane, button = dot.get()]
            {
                processor.setLaneOn (lane, button->getToggleState());
                selectLane (lane);
            };
            addAndMakeVisible (*dot);
            laneDots.push_back (std::move (dot));
            // Grabbing the knob of a switched-off lane switches it on first, so the drag is heard.
            knob->slider.onDragStart = [this, lane]
            {
                if (! processor.isLaneOn (lane))
                    processor.setLaneOn (lane, true);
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
            // The Output row (lane -1) gets a null dot only to keep the index pairing with
            // laneKnobs.
            laneDots.push_back (nullptr);
        }

        const auto* parameter = state.getParameter (row.paramId);
        // The text format is picked in order: pan, then pitch (scaled by the "pitch" range
        // parameter), then any parameter whose range lies inside 0..1 as a percent. Everything
        // else, Output included, gets a dB suffix.
        if (row.lane == ql::lanePan)
            panText (knob->slider);
        else if (row.lane == ql::lanePitch)
            pitchText (knob->slider, state.getRawParameterValue ("pitch"));
        else if (parameter != nullptr && parameter->getNormalisableRange().start >= 0.0f && parameter->getNormalisableRange().end <= 1.0f)
            ui::percentText (knob->slider, 1.0f, "%", {});
        else
            knob->slider.setTextValueSuffix (" dB");

        // The text functions are set after setupKnob, so the text box is refreshed now rather than
        // at the next value change.
        knob->slider.updateText();
        laneKnobs.push_back (std::move (knob));
    }
}

void LaneStrip::buildBomber()
{
    auto& state = processor.apvts;

    ui::setupKnob (*this, bomberKnob, state, "transition", {}, bomberLane);
    bomberKnob.slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 70, 18);
    bomberKnob.slider.onDragStart = [this] { selectLane (bomberLane); };
    ui::percentText (bomberKnob.slider, 1.0f, "%", {});

    // The ticks and bars are indexed the same way as ql::transitionTargetId and bomberCaptions.
    // Target i is bound to the parameters "tk_on_" + id and "tk_hi_" + id.
    for (size_t i = 0; i < (size_t) ql::numTransitionTargets; ++i)
    {
        const juce::String id (ql::transitionTargetId[i]);
        auto& tick = bomberTicks[i];
        tick.setButtonText (bomberCaptions[i]);
        tick.setTooltip ("Full ranges: SETUP tab");
        addAndMakeVisible (tick);
        bomberTickAttachments[i] = ui::attach<ButtonAttachment> (state, "tk_on_" + id, tick);

        auto& bar = bomberBars[i];
        ui::makeBar (bar, juce::Colour (bomberBarColour));
        bar.setTooltip ("How far BOMBER pushes " + juce::String (bomberCaptions[i]) + " at 100% - drag up / down");
        addAndMakeVisible (bar);
        bomberBarAttachments[i] = ui::attach<SliderAttachment> (state, "tk_hi_" + id, bar);
        // The first target's bar (Pitch) is formatted with 24 and "st"; every other bar uses 1 and
        // "%".
        if (i == 0)
            ui::percentText (bar, 24.0f, "st", {});
        else
            ui::percentText (bar, 1.0f, "%", {});

        // Targets 5 and 7 still get their attachments, so their parameters stay bound while the
        // controls are hidden. layoutKnobRow never gives them bounds.
        tick.setVisible (hasPlace (i));
        bar.setVisible (hasPlace (i));
    }
}

void LaneStrip::showMidiDrag (bool shown)
{
    dragMidi.setVisible (shown);
}

//==============================================================================
void LaneStrip::styleLaneKnob (ui::Knob& knob, bool active, int selectedLane, juce::Colour dim)
{
    const int lane = knob.lane;
    if (lane < 0)
        return;
    const auto colour = ui::laneColour (lane);
    knob.slider.setColour (juce::Slider::rotarySliderFillColourId, colour);
    // The caption is rebuilt from knob.name on every call, so the marker is never added twice.
    // Lane 0 never gets it.
    knob.caption.setText (knob.name + (active && lane != 0 ? " \xe2\x80\xa2" : ""), juce::dontSendNotification);
    knob.caption.setColour (juce::Label::textColourId, lane == selectedLane ? colour : dim);
}

void LaneStrip::refreshKnobStyles()
{
    const int selected = processor.getSelectedLane();
    const auto dim = ui::themeOf (*this).dimTextColour();

    for (size_t i = 0; i < laneKnobs.size(); ++i)
    {
        auto& knob = *laneKnobs[i];
        const int lane = knob.lane;
        const bool on = lane >= 0 && processor.isLaneOn (lane);
        // When lane is below 0, `on` is false and the && skips the laneDrawn read. The clamp keeps
        // the index inside 0..numLanes-1 regardless.
        styleLaneKnob (knob, on && processor.laneDrawn[(size_t) juce::jlimit (0, ql::numLanes - 1, lane)].load(), selected, dim);

        if (lane < 0)
            continue;
        // The "off" property is present only while the lane is off. The repaint below makes the
        // change show.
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

    // The BOMBER knob gets its fixed fill colour again on each restyle, whatever the theme or
    // selection.
    bomberKnob.slider.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (bomberFill));
}

//==============================================================================
void LaneStrip::resized()
{
    auto area = getLocalBounds().reduced (frameMargin, 0);

    // Each cut is capped by the space left, so a short strip never produces negative heights. At a
    // height of 300: bar 30, gap 6, knob row 150 at the bottom, gap 10, curve editor 104.
    laneBar.setBounds (area.removeFromTop (std::min (30, area.getHeight())));
    area.removeFromTop (std::min (6, area.getHeight()));
    const auto knobRow = area.removeFromBottom (std::min (150, area.getHeight()));
    area.removeFromBottom (std::min (10, area.getHeight()));
    curveEditor.setBounds (area);
    layoutKnobRow (knobRow);
}

void LaneStrip::layoutKnobRow (Rect row)
{
    const int kh = row.getHeight();
    const int ky = row.getY();

    // The BOMBER panel: title line, knob, then its target switches and bars.
    bomberArea = row.removeFromRight (std::min (390, row.getWidth()));
    auto inner = bomberArea.reduced (10, 6);
    // The size is forced to stay non-negative on a narrow or short row. With a 390-wide, 150-high
    // row the inner area is 370 x 138, then 114 high once the 24-pixel title line is taken.
    inner.setSize (std::max (bomberArea.getWidth() - 20, 0), std::max (kh - 12, 0));
    inner.removeFromTop (std::min (24, inner.getHeight()));
    const int rh = inner.getHeight();
    const auto knobArea = inner.removeFromLeft (std::min (112, inner.getWidth()));
    bomberKnob.slider.setBounds (knobArea);
    bomberKnob.caption.setBounds ({});
    inner.removeFromLeft (std::min (8, inner.getWidth()));

    // Worked through for a 370-wide inner area: the knob takes 112 and the gap 8, leaving 250.
    // That gives half 125, rowH 38, colW 121, tickW 62 and barW 59.
    const int half = inner.getWidth() / 2;
    const int rowH = rh / 3;
    const int colW = std::max (half - 4, 0);
    const int tickW = colW * 13 / 25;
    const int barW = colW - tickW;
    const int cx1 = inner.getX() + 2;
    // Two columns of three targets. Indices 5 and 7 are left out, matching hasPlace.
    constexpr int placed[2][3] { { 0, 1, 2 }, { 3, 4, 6 } };
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 3; ++k)
        {
            const auto i = (size_t) placed[c][k];
            const int cx = cx1 + c * half;
            const int yk = inner.getY() + k * rowH;
            bomberTicks[i].setBounds (cx, yk + 3, tickW, std::max (rowH - 6, 0));
            bomberBars[i].setBounds (cx + tickW, yk + 4, barW, std::max (rowH - 8, 0));
        }

    // The lane knobs in equal cells on the left.
    row.removeFromRight (std::min (12, row.getWidth()));
    const int n = (int) laneKnobs.size();
    // The width is split in whole pixels; any remainder is left empty at the right. With nine
    // knobs in 900 pixels each cell is 100.
    const int cell = n > 0 ? row.getWidth() / n : 0;
    for (int i = 0; i < n; ++i)
    {
        auto& knob = *laneKnobs[(size_t) i];
        const int cx = row.getX() + i * cell;
        Rect inside (cx + 1, ky + 4, std::max (cell - 2, 0), std::max (kh - 8, 0));
        auto caption = inside.removeFromTop (std::min (17, inside.getHeight()));
        knob.slider.setBounds (inside);
        if (auto* dot = laneDots[(size_t) i].get())
        {
            // The dot sits in the cell's top-left corner, and the caption loses the same 20 pixels
            // on its left so the text clears it.
            dot->setBounds (cx + 3, ky + 4, 20, 18);
            caption = caption.withTrimmedLeft (std::min (20, caption.getWidth()));
        }
        knob.caption.setBounds (caption);
    }
}
