// The lane editor's construction, its header buttons and their actions, and its layout.

#include "editor/CurveEditor.h"

#include "engine/LaneShapes.h"
#include "ui/ColourTables.h"
#include "ui/Modifiers.h"

#include <algorithm>
#include <cmath>

namespace
{
/** LFO Rate and Chop always play: their "ON" button reads "-". */
bool hasNoSwitch (int lane)
{
    return lane == ql::laneLfoRate || lane == ql::laneGlitch;
}
} // namespace

CurveEditor::CurveEditor (QuillonAudioProcessor& p) : processor (p), layer (ui::LayerCache::attach (*this))
{
    // Target -3 opens the lane menu and -2 the hit menu. Every other value is passed on as a chop
    // row.
    openMenu = [this] (int target)
    {
        if (target == menuLanePlot)
            showLaneMenu();
        else if (target == menuHitRow)
            showHitMenu();
        else
            showChopMenu (target);
    };
    // The default clock is JUCE's high-resolution millisecond counter. Tests may replace it to
    // time double clicks.
    clock = [] { return juce::Time::getMillisecondCounterHiRes(); };

    const std::pair<juce::TextButton*, const char*> modes[] {
        { &pointsButton, "Points: click = point, drag = move, double / right click = delete, drag the round handle = bend" },
        { &drawButton, "Draw freehand (B)" },
        { &stepButton, "Each grid cell gets one flat value - steps, on / off, gates" },
        { &lfoModeButton, "Draw with the lane's LFO: the mouse height sets the level, the LFO cuts it" },
    };

    // m counts up in the table's order, so the table must list the buttons in the Mode enum's
    // order: POINTS, DRAW, STEP, LFO.
    int m = modePoints;
    for (auto [button, tip] : modes)
    {
        button->setClickingTogglesState (true);
        button->setRadioGroupId (modeRadioGroup);
        button->setTooltip (tip);
        // The button is captured by value, so each handler refers to its own button and mode.
        button->onClick = [this, button = button, m] { modeClicked (*button, m); };
        addAndMakeVisible (*button);
        ++m;
    }
    // POINTS starts pressed to match mode's starting value, modePoints.
    pointsButton.setToggleState (true, juce::dontSendNotification);

    shapesButton.setTooltip ("Shapes with pictures: one click puts it on this lane");
    shapesButton.onClick = [this]
    {
        // The button has already flipped its own state when onClick runs, so shapesOpen follows
        // the new state.
        shapesOpen = shapesButton.getToggleState();
        repaint();
    };
    prevShapeButton.setTooltip ("Previous shape on this lane");
    prevShapeButton.onClick = [this] { stepShape (-1); };
    nextShapeButton.setTooltip ("Next shape on this lane");
    nextShapeButton.onClick = [this] { stepShape (1); };
    laneLfoButton.setTooltip ("This lane's own LFO on / off (shape, rate, depth: LFO page)");
    laneLfoButton.onClick = [this] { laneLfoClicked(); };
    laneOnButton.setTooltip ("This lane on / off (0). Off = the effect rests; the master's switch = master line on / off (M)");
    laneOnButton.onClick = [this] { laneOnClicked(); };

    // These three flip their own state on a click, and their handlers read the new state through
    // getToggleState.
    for (auto* toggle : { &shapesButton, &laneLfoButton, &laneOnButton })
        toggle->setClickingTogglesState (true);

    for (auto* button : { &shapesButton, &prevShapeButton, &nextShapeButton, &laneLfoButton, &laneOnButton })
        addAndMakeVisible (*button);

    // Ids start at 1 because a JUCE ComboBox reserves id 0 for no selection.
    int id = 1;
    for (const auto* item : { "1 bar", "1/2", "1/4", "1/8", "1/16", "1/32" })
        gridBox.addItem (item, id++);
    // Id 5 is "1/16", index 4, which is 0.25 beats in gridChoices.
    gridBox.setSelectedId (5, juce::dontSendNotification);
    gridBox.setTooltip (ui::shortcutText ("Grid: points snap to it (Cmd = free), step cells, what a drag on the hits / chops fills"));
    addAndMakeVisible (gridBox);
}

CurveEditor::~CurveEditor() = default;

int CurveEditor::currentLane() const
{
    return processor.getSelectedLane();
}

//==============================================================================
void CurveEditor::modeClicked (juce::TextButton& button, int newMode)
{
    // The radio group also runs the handlers of the buttons it turns off.
    if (! button.getToggleState())
        return;

    mode = newMode;
    selected.clear();
    repaint();
}

void CurveEditor::stepShape (int direction)
{
    const int lane = currentLane();
    int shape = 0;
    {
        const auto lock = processor.lockState();
        // A shape below -1 reads as none (-1). Adding numLaneShapes plus or minus 1 keeps the sum
        // non-negative, so the modulo wraps: ">" from the last shape gives 0, "<" from 0 gives the
        // last, and ">" from none gives 0.
        const int s = std::max (processor.laneShape[(size_t) lane], -1);
        // Every shape of the table, the one the picker hides included; from none "<" lands on 27.
        shape = (s + (direction < 0 ? ql::numLaneShapes - 1 : ql::numLaneShapes + 1)) % ql::numLaneShapes;
        processor.setLaneShape (lane, shape);
    }
    // The shape is recorded while the state lock is held. It is applied to the lane only after
    // that lock's scope ends.
    processor.applyLaneShape (lane, shape);
    repaint();
    if (onChange)
        onChange();
}

ql::LaneLfo CurveEditor::laneLfoOf (int lane) const
{
    // The lane is clamped before indexing. Each call builds a whole settings snapshot.
    return processor.makeSettings().laneLfos[(size_t) juce::jlimit (0, ql::numLanes - 1, lane)];
}

void CurveEditor::laneLfoClicked()
{
    const int lane = currentLane();
    auto lfo = laneLfoOf (lane);
    // Only the on flag changes; the LFO's other settings are written back as they were read.
    lfo.on = laneLfoButton.getToggleState();
    processor.setLaneLfo (lane, lfo);
    repaint();
    if (onChange)
        onChange();
}

void CurveEditor::laneOnClicked()
{
    processor.setLaneOn (currentLane(), laneOnButton.getToggleState());
    // The caption and toggle are re-read from the processor, so they show what setLaneOn stored.
    refreshButtons();
    repaint();
    if (onChange)
        onChange();
}

void CurveEditor::refreshButtons()
{
    const int lane = currentLane();
    const auto colour = ui::laneColour (lane);

    laneLfoButton.setToggleState (laneLfoOf (lane).on, juce::dontSendNotification);
    laneLfoButton.setColour (juce::TextButton::buttonOnColourId, colour);

    const bool switchable = ! hasNoSwitch (lane);
    // Lanes without a switch always show untoggled, disabled and captioned "-".
    const bool on = switchable && processor.isLaneOn (lane);
    laneOnButton.setEnabled (switchable);
    laneOnButton.setToggleState (on, juce::dontSendNotification);

    const juce::String caption = ! switchable ? "-" : (on ? "ON" : "OFF");
    // The text is set and repainted only when it differs.
    if (laneOnButton.getButtonText() != caption)
    {
        laneOnButton.setButtonText (caption);
        laneOnButton.repaint();
    }
    laneOnButton.setColour (juce::TextButton::buttonOnColourId, colour);

    // A gesture keeps the points it holds: an edit can switch the lane on, and the timer's
    // refresh that follows must not drop them mid-drag.
    if (drag == dragNone)
        selected.clear();
}

void CurveEditor::switchDrawAndPoints()
{
    // Toggles set with dontSendNotification do not run modeClicked, so mode is set here directly.
    const bool toPoints = mode == modeDraw;
    mode = toPoints ? modePoints : modeDraw;
    (toPoints ? pointsButton : drawButton).setToggleState (true, juce::dontSendNotification);
    selected.clear();
    repaint();
}

void CurveEditor::followPlayhead (bool running, double position)
{
    const auto layout = getLayout();
    // The old strip is cleared even when stopped, so a stopped playhead disappears.
    if (drawnPlayhead.has_value())
        layer.repaintMoving (layout.playheadStrip (*drawnPlayhead).getIntersection (getLocalBounds()));

    if (! running || ! std::isfinite (position))
        return;

    const double length = lengthBeats();
    // Example: with length 32, position 70 gives 6, and position -3 gives -3 + 32 = 29.
    double pos = std::fmod (position, length);
    if (pos < 0.0)
        pos += length;
    // pos / length is the fraction 0..1 of the build that playheadX maps to a pixel.
    layer.repaintMoving (layout.playheadStrip (layout.playheadX (pos / length)).getIntersection (getLocalBounds()));
}

//==============================================================================
void CurveEditor::resized()
{
    const int w = getWidth(), h = getHeight();

    // The header row, filled from its right end; each slot takes at most what is left.
    const int rowHeight = std::min (std::max (h - 8, 0), 20);
    // Example: at w = 100, right is 88 and left is 12. The grid box takes 64, the gap 6, and
    // lfoModeButton only the 6 px left, which shrinks to 4. Every later slot gets width 0.
    int right = std::max (w - 12, 0);
    const int left = std::min (12, right);
    // Each slot is cut from the right end, so its x is the new right edge.
    const auto take = [&] (int width)
    {
        const int wide = std::max (0, std::min (width, right - left));
        right -= wide;
        return juce::Rectangle<int> (right, 4, wide, rowHeight);
    };
    const auto place = [&] (juce::Component& button, int width)
    {
        const auto slot = take (width);
        // Buttons stand 1 px apart from their neighbours.
        button.setBounds (slot.getWidth() < 3 ? slot.withWidth (0) : slot.reduced (1, 0));
    };

    gridBox.setBounds (take (64));
    // Plain take calls leave gaps between the button groups.
    take (6);
    place (lfoModeButton, 56);
    place (stepButton, 56);
    place (drawButton, 56);
    place (pointsButton, 56);
    take (10);
    place (laneLfoButton, 54);
    place (laneOnButton, 46);
    take (6);
    place (nextShapeButton, 22);
    place (shapesButton, 64);
    place (prevShapeButton, 22);

    // The gutter component is optional and is placed only once the window has handed it in.
    if (gutterComponent != nullptr)
        gutterComponent->setBounds (getLayout().gutter());
}
