// The window's keyboard: what each key does, and which keys go back to the host.

#include "support/EditorKit.h"

#include "engine/Records.h"

#include <gtest/gtest.h>

namespace
{
using LaneAccess = CurveEditorTestAccess;
using editorkit::EditorFixture;
using editorkit::operator|;
using editorkit::key;
using Access = EditorTestAccess;
using K = juce::KeyPress;
// Short names for the modifier sets, so each table row reads like the key chord it presses.
const auto ctrl = editorkit::ctrl, shift = editorkit::shift, alt = editorkit::alt, none = editorkit::none;

TEST (EditorKeys, WhichKeysAreConsumed)
{
    EditorFixture f;
    auto& e = f.editor();
    // The edits below make the arrows ask about unsaved changes: no question on screen here.
    EditorTestAccess::presetBar (e).seams.askToSave = [] (const juce::String&, std::function<void (int)>) {};

    struct Case
    {
        int code;
        juce::ModifierKeys mods;
        bool consumed;
    };
    // Control chords bound to the editor (undo, redo, A, C, V, 4, 2, 1) are consumed, and other
    // control chords go back to the host. B, M and 0 are consumed with any of these modifiers.
    // Arrows, Delete and Backspace are consumed only without a modifier. Unbound keys go back to
    // the host.
    const Case cases[] = {
        { 'Z', ctrl, true },       { 'z', ctrl, true },        { 'Z', ctrl | shift, true }, { 'Y', ctrl, true },
        { 'y', ctrl | shift, true }, { 'A', ctrl, true },      { 'C', ctrl, true },         { 'V', ctrl, true },
        { '4', ctrl, true },       { '2', ctrl, true },        { '1', ctrl, true },
        { 'B', ctrl, false },      { 'Q', ctrl, false },       { K::downKey, ctrl, false }, { '0', ctrl, false },
        { 'B', none, true },       { 'b', shift, true },       { 'M', none, true },         { 'm', alt, true },
        { '0', none, true },
        { K::upKey, none, true },  { K::leftKey, none, true }, { K::downKey, none, true },  { K::rightKey, none, true },
        { K::deleteKey, none, true }, { K::backspaceKey, none, true },
        { K::upKey, shift, false }, { K::leftKey, alt, false }, { K::backspaceKey, shift, false },
        { K::deleteKey, alt, false },
        { 'X', none, false },      { '5', none, false },       { K::escapeKey, none, false }, { K::spaceKey, none, false },
        { K::F1Key, none, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (e.keyPressed (key (c.code, c.mods)), c.consumed) << K (c.code, c.mods, 0).getTextDescription();
}

TEST (EditorKeys, UndoAndRedoRefreshOnlyWhenSomethingWasRestored)
{
    EditorFixture f;
    auto& e = f.editor();
    auto& p = f.processor();
    const auto reverb = [&] { return p.apvts.getRawParameterValue ("reverb")->load(); };

    // Nothing to undo yet: consumed, nothing moves.
    while (p.undo())
        ;
    // Undo is drained until it reports nothing, so this first ctrl+Z has nothing to restore yet
    // must still be consumed.
    const float start = reverb();
    EXPECT_TRUE (e.keyPressed (key ('Z', ctrl)));
    EXPECT_EQ (reverb(), start);

    // The value moves to the far side of 0.5 so the edit surely changes it, and checkpoint records
    // it as one undo step.
    f.setParameter ("reverb", start > 0.5f ? 0.1f : 0.9f);
    const float edited = reverb();
    p.checkpoint();
    EXPECT_TRUE (e.keyPressed (key ('z', ctrl)));
    EXPECT_EQ (reverb(), start);
    // Ctrl+shift+Z redoes, and after another undo ctrl+Y redoes as well.
    EXPECT_TRUE (e.keyPressed (key ('Z', ctrl | shift)));
    EXPECT_EQ (reverb(), edited);
    EXPECT_TRUE (e.keyPressed (key ('Z', ctrl)));
    EXPECT_TRUE (e.keyPressed (key ('Y', ctrl)));
    EXPECT_EQ (reverb(), edited);
}

TEST (EditorKeys, GridAndSnapOfTheLaneEditor)
{
    EditorFixture f;
    auto& e = f.editor();
    auto& curve = Access::curveEditor (e);
    auto& grid = curve.gridBox;
    const int last = grid.getNumItems() - 1;

    struct Case
    {
        int from; // -1: nothing selected
        int code;
        int to;
    };
    // Ctrl+1 moves one item down the list and stops at the last item; ctrl+2 moves one item up and
    // stops at 0. With nothing selected, both land on item 0: from 2 they give 3 and 1.
    const Case cases[] = {
        { 2, '1', 3 }, { last, '1', last }, { -1, '1', 0 },
        { 2, '2', 1 }, { 0, '2', 0 },       { -1, '2', 0 },
    };
    for (const auto& c : cases)
    {
        if (c.from < 0)
            grid.setSelectedId (0, juce::dontSendNotification);
        else
            grid.setSelectedItemIndex (c.from, juce::dontSendNotification);
        EXPECT_TRUE (e.keyPressed (key (c.code, ctrl)));
        EXPECT_EQ (grid.getSelectedItemIndex(), c.to) << c.from << " " << (char) c.code;
    }

    // Ctrl+4 flips snap, so two presses bring it back to where it started.
    const bool snap = curve.snap;
    e.keyPressed (key ('4', ctrl));
    EXPECT_EQ (curve.snap, ! snap);
    e.keyPressed (key ('4', ctrl));
    EXPECT_EQ (curve.snap, snap);
}

TEST (EditorKeys, BSwitchesBetweenDrawAndPoints)
{
    EditorFixture f;
    auto& curve = Access::curveEditor (f.editor());
    using C = CurveEditor;
    // Each row gives the starting mode, the expected mode and the button that must end up toggled.
    // B goes to draw from every mode except draw itself, which goes to points.
    const std::tuple<int, int, juce::TextButton C::*> cases[] = {
        { C::modePoints, C::modeDraw, &C::drawButton }, { C::modeDraw, C::modePoints, &C::pointsButton },
        { C::modeStep, C::modeDraw, &C::drawButton },   { C::modeLfo, C::modeDraw, &C::drawButton },
    };
    for (auto [from, to, button] : cases)
    {
        LaneAccess::mode (curve) = from;
        // A two-point selection is set before each press so the test can see B clear it.
        LaneAccess::selected (curve) = { 0, 1 };
        EXPECT_TRUE (f.editor().keyPressed (key ('b', shift)));
        EXPECT_EQ (LaneAccess::mode (curve), to) << from;
        EXPECT_TRUE ((curve.*button).getToggleState()) << from;
        EXPECT_TRUE (LaneAccess::selected (curve).empty());
    }
    // The other mode buttons went off with it (one radio group).
    EXPECT_FALSE (curve.stepButton.getToggleState());
}

TEST (EditorKeys, MasterLineAndTheSelectedLanesSwitch)
{
    EditorFixture f;
    auto& e = f.editor();
    auto& p = f.processor();

    f.setParameter ("masterOn", 1.0f);
    const int counter = p.lanesCounter.load();
    // M flips lane 0's switch and counts exactly one step on lanesCounter.
    EXPECT_TRUE (e.keyPressed (key ('M')));
    EXPECT_FALSE (p.isLaneOn (0));
    EXPECT_EQ (p.lanesCounter.load(), counter + 1);
    EXPECT_EQ (Access::lineShapeSeen (e), -3);
    e.keyPressed (key ('m'));
    EXPECT_TRUE (p.isLaneOn (0));

    // 0 flips the selected lane; lanes without a switch write nothing and still refresh.
    e.selectLane (ql::laneReverb);
    const bool on = p.isLaneOn (ql::laneReverb);
    e.keyPressed (key ('0'));
    EXPECT_NE (p.isLaneOn (ql::laneReverb), on);
    // The reverb knob in row 3 carries "off" exactly when the lane was on before the press.
    EXPECT_EQ (Access::laneKnobs (e)[3]->slider.getProperties().contains ("off"), on);

    e.selectLane (ql::laneBuild);
    e.keyPressed (key ('0'));
    EXPECT_FALSE (p.isLaneOn (0));

    e.selectLane (ql::laneGlitch);
    const int lanes = p.lanesCounter.load();
    // The marker is set to 4 first, so its reset to -3 shows that the refresh ran.
    Access::lineShapeSeen (e) = 4;
    EXPECT_TRUE (e.keyPressed (key ('0')));
    EXPECT_TRUE (p.isLaneOn (ql::laneGlitch));
    EXPECT_EQ (p.lanesCounter.load(), lanes + 1) << "setLaneOn counts the call";
    EXPECT_EQ (Access::lineShapeSeen (e), -3);
}

TEST (EditorKeys, ArrowsStepThroughThePresetsAskingAboutUnsavedChanges)
{
    EditorFixture f;
    auto& e = f.editor();
    auto& p = f.processor();
    // presetIndex is read under the state lock.
    const auto index = [&]
    {
        const auto lock = p.lockState();
        return p.presetIndex;
    };
    int rows = 0;
    {
        const auto lock = p.lockState();
        rows = (int) p.presetList.size();
    }
    // The steps below need at least three rows, so that moving down from row 1 and back, and
    // wrapping, are all distinct.
    ASSERT_GT (rows, 2);

    ASSERT_TRUE (p.applyPreset (1));
    e.keyPressed (key (K::downKey));
    EXPECT_EQ (index(), 2);
    e.keyPressed (key (K::leftKey));
    e.keyPressed (key (K::upKey));
    // Left and up both step back: from 2, left gives 1 and up gives 0. Up from 0 then wraps to the
    // last row, and right from the last row wraps to 0.
    EXPECT_EQ (index(), 0);
    e.keyPressed (key (K::upKey));
    EXPECT_EQ (index(), rows - 1) << "wraps";
    e.keyPressed (key (K::rightKey));
    EXPECT_EQ (index(), 0);

    // With unsaved changes the step asks first; nothing moves until the answer.
    std::function<void (int)> answer;
    // The stub keeps the answer callback instead of asking, so the test can check that nothing
    // moved and then answer by hand.
    EditorTestAccess::presetBar (e).seams.askToSave = [&] (const juce::String&, std::function<void (int)> a) { answer = a; };
    f.setParameter ("reverb", p.apvts.getRawParameterValue ("reverb")->load() > 0.5f ? 0.1f : 0.9f);
    e.keyPressed (key (K::downKey));
    EXPECT_EQ (index(), 0);
    ASSERT_TRUE (answer != nullptr);
    // Answer 2 is "Don't save", so the pending step runs from 0 to 1 without saving.
    answer (2);
    EXPECT_EQ (index(), 1) << "Don't save";

    // The row a step lands on, also from outside the list.
    const std::tuple<int, int, int, int> steps[] = {
        { 0, -1, 5, 4 }, { 4, 1, 5, 0 }, { 2, 1, 5, 3 }, { -1, 1, 5, 0 }, { -1, -1, 5, 4 }, { 9, -1, 5, 4 },
        { -7, 1, 5, 0 }, { 0, 1, 0, -1 }, { 0, 1, 1, 0 },
    };
    // Each row is current, direction, count and expected target. A step wraps within the list: 4 +
    // 1 of 5 gives 0. From outside the list (-1, 9, -7), forward lands on 0 and back lands on the
    // last row. A count of 0 gives -1.
    for (auto [current, dir, count, target] : steps)
        EXPECT_EQ (ui::PresetBar::stepTarget (current, dir, count), target) << current << " " << dir << " " << count;
}
} // namespace
