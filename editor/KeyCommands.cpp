// The plug-in's only key handler: the shortcuts with the command key (Ctrl here, Cmd on
// macOS) and the few plain keys. A key it does not use goes back unconsumed, so the host gets it.

#include "editor/PluginEditor.h"

#include "processor/PluginProcessor.h"
#include "ui/Modifiers.h"

namespace
{
/** Letters match in either case; other keys by their code. */
bool is (const juce::KeyPress& key, int character)
{
    return juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) key.getKeyCode()) == (juce::juce_wchar) character;
}

bool isAnyOf (const juce::KeyPress& key, std::initializer_list<int> codes)
{
    for (int code : codes)
        if (key.getKeyCode() == code)
            return true;
    return false;
}
} // namespace

bool QuillonAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    return ui::isCommandDown (key.getModifiers()) ? commandKey (key) : plainKey (key);
}

bool QuillonAudioProcessorEditor::commandKey (const juce::KeyPress& key)
{
    const bool shift = key.getModifiers().isShiftDown();

    // Undo and redo count as used even with nothing to restore.
    if ((is (key, 'Z') && shift) || is (key, 'Y'))
    {
        if (processorRef.redo())
            refreshAll();
    }
    else if (is (key, 'Z'))
    {
        if (processorRef.undo())
            refreshAll();
    }
    else if (is (key, 'S'))
    {
        presetBar.savePreset ({});
    }
    else if (is (key, 'A'))
    {
        laneStrip.curveEditor.selectAllPoints();
    }
    else if (is (key, 'C'))
    {
        laneStrip.curveEditor.copyLine();
    }
    else if (is (key, 'V'))
    {
        laneStrip.curveEditor.pasteLine();
        refreshKnobStyles();
        laneStrip.laneBar.repaint();
    }
    else if (is (key, '4'))
    {
        laneStrip.curveEditor.snap = ! laneStrip.curveEditor.snap;
    }
    else if (is (key, '2'))
    {
        stepGrid (-1);
    }
    else if (is (key, '1'))
    {
        stepGrid (+1);
    }
    else
    {
        return false;
    }
    return true;
}

bool QuillonAudioProcessorEditor::plainKey (const juce::KeyPress& key)
{
    if (is (key, 'B'))
    {
        laneStrip.curveEditor.switchDrawAndPoints();
        return true;
    }
    if (is (key, 'M'))
    {
        flipMasterLine();
        return true;
    }
    if (is (key, '0'))
    {
        const int lane = processorRef.getSelectedLane();
        processorRef.setLaneOn (lane, ! processorRef.isLaneOn (lane));
        selectLane (lane);
        return true;
    }

    // Arrows and deleting only bare: with a modifier they belong to the host.
    if (key.getModifiers().isAnyModifierKeyDown())
        return false;

    using K = juce::KeyPress;
    if (isAnyOf (key, { K::upKey, K::leftKey }))
        presetBar.step (-1);
    else if (isAnyOf (key, { K::downKey, K::rightKey }))
        presetBar.step (+1);
    else if (isAnyOf (key, { K::deleteKey, K::backspaceKey }))
        laneStrip.curveEditor.deleteSelectedPoints();
    else
        return false;
    return true;
}

void QuillonAudioProcessorEditor::flipMasterLine()
{
    // The master line's switch is lane 0's: written with the host told, and the lanes counter raised.
    processorRef.setLaneOn (ql::laneBuild, ! processorRef.isLaneOn (ql::laneBuild));
    selectLane (processorRef.getSelectedLane());
}

void QuillonAudioProcessorEditor::stepGrid (int direction)
{
    // Items run from coarse to fine; the lane editor reads the selection when it needs it.
    auto& box = laneStrip.curveEditor.gridBox;
    const int last = box.getNumItems() - 1;
    const int current = box.getSelectedItemIndex();
    int next = 0;
    if (current >= 0)
        next = juce::jlimit (0, juce::jmax (0, last), current + direction);
    if (last >= 0)
        box.setSelectedId (box.getItemId (next), juce::sendNotificationAsync);
    laneStrip.curveEditor.repaint();
}
