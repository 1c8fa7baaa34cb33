// The BUILD page's upper band: its controls, what they do, the animation's step and the layout.

#include "editor/BuildPage.h"

#include "editor/PageCombo.h"
#include "engine/ChoiceTables.h"
#include "engine/ChopPatterns.h"
#include "engine/LaneShapes.h"
#include "engine/Records.h"
#include "engine/Settings.h"
#include "processor/PluginProcessor.h"
#include "ui/Attach.h"

#include <cmath>

namespace
{
using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
using Rect = juce::Rectangle<int>;

/** An energy this close to where it is going has arrived: it is set there and the picture rests. */
constexpr float restingEnergy = 0.0005f;

/** A caption line above a control, both cut from the top of a cell. */
void placeCaptioned (juce::Component& caption, juce::Component& control, Rect cell, int rowHeight)
{
    // The caption takes up to 18 px off the cell's top and the control up to 28 px of what is
    // left, so a 33 px row gives 18 and 15.
    caption.setBounds (cell.removeFromTop (std::min (18, rowHeight)));
    control.setBounds (cell.removeFromTop (std::min (28, cell.getHeight())));
}

void placeCaptioned (ui::Combo& combo, Rect cell, int rowHeight)
{
    placeCaptioned (combo.caption, combo.box, cell, rowHeight);
}
} // namespace

BuildPage::BuildPage (QuillonAudioProcessor& p)
    : processor (p), transition (p.apvts.getRawParameterValue ("transition")), sampleSlots (p), dragOut (p)
{
    for (auto* child : std::initializer_list<juce::Component*> { &sampleSlots, &dragOut, &animation })
        addAndMakeVisible (child);

    // Must come before the effect-edition hiding below: buildToggles calls addAndMakeVisible on
    // the pattern Lock and MIDI Only and would show them again.
    buildCombos();
    buildToggles();

    // The effect edition plays the track's own audio with no pattern of its own.
    if (processor.isEffectEdition())
        for (auto* widget : std::initializer_list<juce::Component*> {
                 &sampleSlots, &dragOut, &patternCombo.box, &patternCombo.caption, &patternLock, &midiOnlyToggle })
            widget->setVisible (false);
}

BuildPage::~BuildPage() = default;

void BuildPage::addCombo (ui::Combo& combo, const juce::String& caption, const juce::StringArray& items, const char* paramId)
{
    // A null paramId reaches addPageCombo as an empty juce::String rather than a String built from
    // a null pointer.
    addPageCombo (*this, combo, caption, items, processor.apvts, paramId != nullptr ? juce::String (paramId) : juce::String());
}

void BuildPage::buildCombos()
{
    addCombo (patternCombo, "Pattern", ql::toStringArray (ql::patternNames), "pattern");
    addCombo (lengthCombo, "Length", ql::toStringArray (ql::lengthNames), "length");
    // Line Shape has no items or parameter here; its items come from the visible shapes below and
    // its choice is acted on only in onChange.
    addCombo (lineShapeCombo, "Line Shape (selected lane)", {}, nullptr);
    // Ids are shape + 1 because a ComboBox id of 0 means no selection; onChange subtracts it
    // again, so shape 0 is id 1.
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
        // Only a real choice reaches a lane: the one selected in the processor when the box
        // changes. onLineShape is called even when the box has gone back to no selection.
        if (const int id = lineShapeCombo.box.getSelectedId(); id > 0)
        {
            const int lane = processor.getSelectedLane();
            processor.setLaneShape (lane, id - 1);
            processor.applyLaneShape (lane, id - 1);
        }
        if (onLineShape)
            onLineShape();
    };
}

void BuildPage::buildToggles()
{
    auto& state = processor.apvts;

    const juce::String lockTip = "Keep this when presets change / RND";
    // The Locks are not parameters: a click writes the processor's lock for its group, and
    // refreshLocks writes it back.
    for (auto [toggle, group] : { std::pair { &patternLock, (int) QuillonAudioProcessor::lockPatternAndSequence },
                                  std::pair { &lengthLock, (int) QuillonAudioProcessor::lockLength } })
    {
        toggle->setTooltip (lockTip);
        addAndMakeVisible (*toggle);
        // Pointer and group are copied by init-capture, since structured bindings cannot be
        // captured before C++20 and the lambda outlives the loop.
        toggle->onClick = [this, toggle = toggle, group = group]
        {
            processor.setLock (group, toggle->getToggleState());
            if (onLocks)
                onLocks();
        };
    }

    tailToggle.setTooltip ("Tail: in the drop gap only the dry sound stops - the reverb and echo tails ring on through the gap");
    addAndMakeVisible (tailToggle);
    // Tail, MIDI Only and Preview are bound to parameters; the attachments are kept in members for
    // the page's lifetime.
    tailAttachment = ui::attach<ButtonAttachment> (state, "gapTail", tailToggle);

    midiOnlyToggle.setTooltip ("MIDI Only: your MIDI notes play the one-shots - each note starts the sound and its release ends it, "
                               "C3 = the one-shot's own pitch, other notes transpose. The pattern is off (hidden) while it is on; "
                               "the lanes and effects still run");
    addAndMakeVisible (midiOnlyToggle);
    midiOnlyAttachment = ui::attach<ButtonAttachment> (state, "midiOnly", midiOnlyToggle);
    midiOnlyToggle.onClick = [this]
    {
        if (onMidiOnly)
            onMidiOnly();
    };

    previewToggle.setTooltip ("Plays the build inside the plugin without pressing play in your DAW (to try presets). "
                              "In the DAW it follows your song.");
    addAndMakeVisible (previewToggle);
    previewAttachment = ui::attach<ButtonAttachment> (state, "preview", previewToggle);
}

void BuildPage::showMidiOnly (bool midiOnly)
{
    // The effect edition hides the pattern whatever midiOnly says, so no call brings it back
    // there.
    const bool pattern = ! processor.isEffectEdition() && ! midiOnly;
    for (auto* widget : std::initializer_list<juce::Component*> { &patternCombo.box, &patternCombo.caption, &patternLock })
        widget->setVisible (pattern);
}

void BuildPage::refreshLocks()
{
    const auto lock = processor.lockState();
    // dontSendNotification keeps these writes from running the Locks' onClick, which would call
    // setLock and onLocks again.
    patternLock.setToggleState (processor.locks[QuillonAudioProcessor::lockPatternAndSequence], juce::dontSendNotification);
    lengthLock.setToggleState (processor.locks[QuillonAudioProcessor::lockLength], juce::dontSendNotification);
}

float BuildPage::transitionValue() const noexcept
{
    // A missing "transition" parameter leaves the pointer null and reads as 0. Relaxed order
    // suffices for a single value read each tick.
    return transition != nullptr ? transition->load (std::memory_order_relaxed) : 0.0f;
}

bool BuildPage::animationAtRest() const
{
    // Exact float comparison: a resting step passes the target itself, and a stopped target equals
    // the transition value whenever that is not negative.
    return ! animation.running && animation.energy == transitionValue();
}

void BuildPage::animate (double dt, bool running, double position)
{
    const float live = processor.liveBuild.load();
    // The live build counts only while running and finite; NaN or infinity counts as 0.
    const float target = std::max (transitionValue(), running && std::isfinite (live) ? live : 0.0f);
    // A non-finite stored energy restarts from 0 instead of spreading NaN through the easing.
    const float energy = std::isfinite (animation.energy) ? animation.energy : 0.0f;

    // At rest (stopped, the energy where it is going) the picture holds still and costs nothing.
    if (! running && std::abs (target - energy) < restingEnergy)
    {
        animation.show (target, animation.clock, animation.beatPhase, false);
        return;
    }

    // At 60 steps a second dt is about 0.0167, so the energy closes 10% of the gap per step (0 →
    // 0.1 toward 1); a dt of 1/6 s or more jumps straight to the target.
    const auto ease = (float) std::min (6.0 * dt, 1.0);
    const double clock = animation.clock + dt;
    // Running, the phase is the position's fraction: 5.25 gives 0.25, -0.25 gives 0.75. Stopped,
    // it cycles on the page's own clock every 1/0.9 ≈ 1.11 s.
    animation.show (energy + ease * (target - energy), clock, running ? position - std::floor (position) : std::fmod (clock * 0.9, 1.0),
                    running);
}

//==============================================================================
void BuildPage::resized()
{
    auto band = getLocalBounds();
    const int u = band.getHeight();
    const int y0 = band.getY();

    // The slot strip (none in the effect edition, where it stays hidden).
    const int sw = processor.isEffectEdition() ? 0 : std::min (330, band.getWidth());
    sampleSlots.setBounds (band.removeFromLeft (sw));
    band.removeFromLeft (std::min (12, band.getWidth()));
    const int mx0 = band.getX();

    // Right column: render button, Preview and MIDI Only.
    auto column = band.removeFromRight (std::min (200, band.getWidth()));
    band.removeFromRight (12);
    // The render button takes up to 118 px from the top; the gap under it shrinks to nothing when
    // the band is no taller.
    const int dh = std::min (118, u);
    dragOut.setBounds (column.getX(), y0, column.getWidth(), dh);
    column.removeFromTop (dh);
    column.removeFromTop (std::min (10, u - dh));
    previewToggle.setBounds (column.removeFromTop (26));
    midiOnlyToggle.setBounds (column.removeFromTop (24));

    animation.setBounds (band.removeFromRight (220));
    band.removeFromRight (12);

    // The combo grid: two columns, three rows of a caption line over a combo.
    const int cw = band.getWidth();
    // Thirds with the remainder in the last row: 100 px gives 33, 33 and 34.
    const int rowHeights[3] { u / 3, u / 3, u - 2 * (u / 3) };
    const int c1 = cw / 2;
    // For a 500 px grid: left cell at 4, 242 wide; right cell at 254, 242 wide; the 58 px Lock at
    // 188, ending with the left cell at 246.
    const int x1 = mx0 + 4, cell1 = std::max (c1 - 8, 0);
    const int x2 = mx0 + c1 + 4, cw2 = std::max (cw - c1 - 8, 0);
    const int lockW = std::min (58, cell1);
    const int lockX = mx0 + c1 - 4 - lockW;

    int y = y0;
    // cells reads y by reference, so each row must add its height to y before the next call.
    const auto cells = [&] (int row) { return std::pair { Rect (x1, y, cell1, rowHeights[row]), Rect (x2, y, cw2, rowHeights[row]) }; };

    // Row 1: pattern with its Lock; length with its Lock and the start offset.
    {
        const int h = rowHeights[0];
        auto [left, right] = cells (0);
        placeCaptioned (patternCombo, left, h);
        patternLock.setBounds (lockX, y, lockW, std::min (18, h));
        // The caption is narrowed so its text ends where the Lock begins instead of running under
        // it.
        patternCombo.caption.setSize (cell1 - lockW, patternCombo.caption.getHeight());

        // Start takes 100 px or two fifths of the right cell if less: 242 gives 96, leaving 8 px
        // gap and 138 for Length.
        const auto start = right.removeFromRight (std::min (100, (2 * cw2) / 5));
        placeCaptioned (offsetCombo, start, h);
        right.removeFromRight (8);
        placeCaptioned (lengthCombo, right, h);
        const int lengthLockW = std::min (58, right.getWidth());
        // The length Lock is right-aligned in Length's caption line, with the caption cut to match
        // below.
        lengthLock.setBounds (right.getRight() - lengthLockW, y, lengthLockW, std::min (18, h));
        lengthCombo.caption.setSize (right.getWidth() - lengthLockW, lengthCombo.caption.getHeight());
        y += h;
    }
    {
        auto [left, right] = cells (1);
        placeCaptioned (lineShapeCombo, left, rowHeights[1]);
        placeCaptioned (tapeStopCombo, right, rowHeights[1]);
        y += rowHeights[1];
    }
    {
        const int h = rowHeights[2];
        auto [left, right] = cells (2);
        placeCaptioned (dropGapCombo, left, h);
        // Tail takes the pattern Lock's place, at the right end of the drop gap's caption line.
        tailToggle.setBounds (lockX, y, lockW, std::min (18, h));
        dropGapCombo.caption.setSize (cell1 - lockW, dropGapCombo.caption.getHeight());
        placeCaptioned (endFillCombo, right, h);
    }
}
