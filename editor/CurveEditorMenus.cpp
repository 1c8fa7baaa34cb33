// The lane editor's context menus: the lane plot's, a chop row's and the hit row's. Gestures ask
// for them through openMenu, which shows them here by default.

#include "editor/CurveEditor.h"

#include "editor/ChopMenu.h"
#include "editor/HitMenu.h"
#include "engine/LaneShapes.h"
#include "processor/ParameterRefs.h"

#include <algorithm>

namespace
{
// Lane menu ids.
constexpr int shapeIdBase = 1;       // + shape 0..28
// Ids fall into ranges: shapes from 1, single commands at 100 to 106, saving at 200, and
// transforms from 300. laneMenuChosen tells them apart by these same ranges.
constexpr int transformIdBase = 300; // + transform 0..7
constexpr int smoothId = 100, resetId = 101, dropEditsId = 102, laneOnId = 103, masterOnId = 104, copyId = 105,
              pasteId = 106, saveId = 200;

// When this shape is visible, the Rhythmic header is inserted just before it.
constexpr int firstRhythmicShape = 17;
// Near the ends the indices are clamped, so the end sample is counted several times. At j = 0 the
// window covers k = -16..16: sample 0 is counted 17 times, plus samples 1 to 16.
constexpr int smoothRadius = 16; // the mean of 33 values centred on each

// Lanes whose switch the menu offers: not Dry/Wet (the master line has its own item), nor the
// LFO Rate, Chop and Hit Rate lanes.
bool offersLaneSwitch (int lane)
{
    // Only lanes 1 to 10 and lane 14 get the Lane on item.
    return (lane >= 1 && lane <= 10) || lane == 14;
}
} // namespace

ContextMenu<CurveEditor::LaneMenuHandler> CurveEditor::buildLaneMenu()
{
    // The handler takes the lane and the saved-line list at build time. A chosen id therefore acts
    // on the lane that was shown when the menu opened, copy and paste excepted.
    ContextMenu<LaneMenuHandler> result;
    result.handler.editor = this;
    result.handler.lane = currentLane();
    result.handler.saved = QuillonAudioProcessor::userParts ("Lines");
    const int lane = result.handler.lane;

    juce::PopupMenu shapes;
    // Each item's id comes from the shape's own number rather than its position in the menu, so
    // hidden shapes leave gaps in the ids.
    for (int s : ql::visibleShapes())
    {
        if (s == firstRhythmicShape)
            shapes.addSectionHeader ("Rhythmic");
        shapes.addItem (shapeIdBase + s, ql::shapeNames[s]);
    }

    juce::PopupMenu mine;
    // The handler keeps this same list, so savedPartOf maps a chosen id back to one of the files
    // this menu listed.
    addSavedParts (mine, result.handler.saved);

    auto& m = result.menu;
    m.addSectionHeader (juce::String (ql::laneNames[(size_t) lane]).toUpperCase());
    m.addSubMenu ("Shape", shapes);
    for (int op = 0; op < ql::numCurveTransforms; ++op)
        m.addItem (transformIdBase + op, ql::transformNames[op]);
    m.addSeparator();
    m.addSubMenu ("My lines", mine);
    m.addItem (saveId, "Save this line...");
    m.addSeparator();
    if (offersLaneSwitch (lane))
        m.addItem (laneOnId, "Lane on", true, processor.isLaneOn (lane));
    m.addItem (masterOnId, "Dry/Wet line on (scales every lane)", true, processor.isParameterOn ("masterOn"));
    m.addItem (smoothId, "Smooth");
    m.addItem (resetId, "Reset line (flat)");
    m.addItem (copyId, "Copy line");
    // Paste is enabled only once the clipboard holds a whole line, which is after a copy.
    m.addItem (pasteId, "Paste line", (int) lineClipboard().size() == ql::laneResolution);
    m.addSeparator();
    // Reset pattern edits is enabled only when HitMenu::editsApply reports that there are edits to
    // drop.
    m.addItem (dropEditsId, "Reset pattern edits", HitMenu::editsApply (processor));
    return result;
}

void CurveEditor::laneMenuChosen (int lane, const juce::Array<juce::File>& saved, int id)
{
    // The lane from the handler is clamped into 0 .. numLanes - 1 before any use.
    lane = juce::jlimit (0, ql::numLanes - 1, lane);

    // Saved-line ids are tested first, so any id at or above savedPartIdBase loads a saved line.
    if (id >= savedPartIdBase)
        processor.loadLinePart (lane, savedPartOf (saved, id));
    else if (id >= shapeIdBase && id < shapeIdBase + ql::numLaneShapes)
    {
        // The shape choice is recorded on the lane, then the shape is written into its values.
        processor.setLaneShape (lane, id - shapeIdBase);
        processor.applyLaneShape (lane, id - shapeIdBase);
    }
    else if (id >= transformIdBase && id < transformIdBase + ql::numCurveTransforms)
        processor.transformLane (lane, id - transformIdBase);
    else if (id == smoothId)
    {
        processor.beginLaneEdit (lane);
        const auto& row = processor.laneCurve[(size_t) lane];
        // The means read the unsmoothed row and write into out. Smoothing in place would feed
        // already smoothed values into the later means.
        std::vector<float> out ((size_t) ql::laneResolution);
        for (int j = 0; j < ql::laneResolution; ++j)
        {
            float sum = 0.0f;
            for (int k = j - smoothRadius; k <= j + smoothRadius; ++k)
                sum += row[(size_t) std::clamp (k, 0, ql::laneResolution - 1)].load();
            // Each sum is divided by 33 values.
            out[(size_t) j] = sum / (float) (2 * smoothRadius + 1);
        }
        storeLine (lane, out);
    }
    else if (id == resetId)
        processor.resetLane (lane);
    else if (id == dropEditsId)
        HitMenu::dropEdits (processor);
    else if (id == laneOnId)
        processor.setLaneOn (lane, ! processor.isLaneOn (lane));
    else if (id == masterOnId)
    {
        setPlainValue (processor.apvts.getParameter ("masterOn"), processor.isParameterOn ("masterOn") ? 0.0f : 1.0f);
        // Flipping the parameter alone does not refresh the lanes, so lanesEdited is called after
        // it.
        processor.lanesEdited();
    }
    // Copy and paste act on the lane selected when the answer comes: the same one while the
    // menu was open, and the keys' commands behave the same way.
    else if (id == copyId)
        copyLine();
    else if (id == pasteId)
        pasteLine();
    else if (id == saveId)
        menuSeams.askName ("Save line", "Saved lines can go on any lane", juce::String (ql::laneNames[(size_t) lane]) + " line",
                           [p = &processor, lane] (juce::String name, juce::String) { p->saveLine (lane, name); });

    // These run after every choice, including Save, whose line is only saved later when the name
    // is given.
    refreshButtons();
    repaint();
    if (onChange)
        onChange();
}

void CurveEditor::LaneMenuHandler::operator() (int id) const
{
    // A handler with no editor ignores the choice.
    if (editor != nullptr)
        editor->laneMenuChosen (lane, saved, id);
}

void CurveEditor::showLaneMenu()
{
    showAtMouse (buildLaneMenu(), this);
}

void CurveEditor::showChopMenu (int row)
{
    // A SafePointer is used so that a menu answered after the editor is gone does nothing.
    juce::Component::SafePointer<CurveEditor> safe (this);
    showAtMouse (ChopMenu::build (processor, row,
                                  [safe]
                                  {
                                      if (safe != nullptr)
                                          safe->changed();
                                  },
                                  menuSeams),
                 this);
}

void CurveEditor::showHitMenu()
{
    juce::Component::SafePointer<CurveEditor> safe (this);
    showAtMouse (HitMenu::build (processor, gridBeats(),
                                 [safe]
                                 {
                                     if (safe == nullptr)
                                         return;
                                     // The editor's cached hits are re-read before repainting, so
                                     // they match the processor after the menu's edit.
                                     safe->hits = safe->processor.getHits();
                                     safe->changed();
                                 },
                                 menuSeams),
                 this);
}
