// The editor's selections and settings kept in the model: the slot and lane shown, the shape
// shown for a lane, the colour theme, the lock groups, the chop action each row paints, and lane
// values drawn one by one. No
// change counter is raised: the editor that changes them shows the change itself.

#include "processor/PluginProcessor.h"

#include "engine/ChopPatterns.h"
#include "engine/Numbers.h"
#include "engine/LaneShapes.h"
#include "engine/ShaperPresets.h"
#include "state/ThemeIndex.h"

#include <algorithm>

// Setters for the editor's selections, theme, lock groups, chop paint kinds and drawn lane and
// shaper values in the model. Most take the state lock and check their input, so the model never
// holds an index past its tables: slot, lane and theme are clamped, while shape, lock group, chop
// kind and shaper index that are out of range are simply ignored. The two value stores write one
// atomic each without the lock. After a run of lane stores, laneValuesDrawn marks the lane's point
// list as stale and drops the shape that named it.
void QuillonAudioProcessor::setSelectedSlot (int slot)
{
    const auto held = lockState();
    // The upper bound uses usedSlots but at least 1: with 3 slots in use, a request for slot 5
    // selects slot 2, and a usedSlots of 0 still allows slot 0.
    model.selectedSlot = std::clamp (slot, 0, std::max (model.usedSlots, 1) - 1);
}

void QuillonAudioProcessor::setUsedSlots (int count)
{
    const auto held = lockState();
    model.usedSlots = std::clamp (count, 1, ql::numSlots);
    // Pulls the selection back inside the new count: shrinking from 4 slots to 2 while slot 3 is
    // selected selects slot 1.
    model.selectedSlot = std::clamp (model.selectedSlot, 0, model.usedSlots - 1);
    ++slotsCounter;
}

void QuillonAudioProcessor::setSelectedLane (int lane)
{
    const auto held = lockState();
    model.selectedLane = std::clamp (lane, 0, numLanes - 1);
}

int QuillonAudioProcessor::getSelectedLane() const
{
    const auto held = lockState();
    // Clamped again on read, so a selectedLane written elsewhere still comes back as a usable lane
    // index.
    return std::clamp (model.selectedLane, 0, numLanes - 1);
}

void QuillonAudioProcessor::setTheme (int index)
{
    const auto held = lockState();
    model.theme = ql::clampThemeIndex (index);
}

void QuillonAudioProcessor::setLaneShape (int lane, int shape)
{
    const auto held = lockState();
    // Shape -1 is accepted and means no shape names the lane, the same value laneValuesDrawn
    // writes.
    if (lane >= 0 && lane < numLanes && shape >= -1 && shape < ql::numLaneShapes)
        model.laneShape[(size_t) lane] = shape;
}

void QuillonAudioProcessor::setLock (int group, bool on)
{
    const auto held = lockState();
    if (group >= 0 && group < numLockGroups)
        model.locks[(size_t) group] = on;
}

void QuillonAudioProcessor::setChopPaintKind (int row, int kind)
{
    const auto held = lockState();
    // Kind 0 is not stored here, so each row keeps an action of 1 or more to paint.
    if (row >= 0 && row < ql::ChopStep::numRows && kind >= 1 && kind < ql::numChopActions)
        model.chopPaintKind[(size_t) row] = kind;
}

void QuillonAudioProcessor::storeLaneValue (int lane, int index, float value)
{
    if (lane < 0 || lane >= numLanes)
        return;
    // An index past either end writes the nearest end sample rather than being dropped; each store
    // is a single atomic, so the audio side sees the new value from its next block.
    model.laneCurve[(size_t) lane][(size_t) std::clamp (index, 0, ql::laneResolution - 1)].store (ql::clampUnit (value));
}

void QuillonAudioProcessor::storeShaperValue (int band, int index, float value)
{
    if (band < 0 || band >= ql::numBands)
        return;
    model.shaperCurve[(size_t) band][(size_t) std::clamp (index, 0, ql::shaperResolution - 1)].store (ql::clampUnit (value));
}

void QuillonAudioProcessor::setShaperIndex (int index)
{
    const auto held = lockState();
    // -1 is allowed and marks curves edited by hand; any index at or past the preset count is
    // ignored.
    if (index >= -1 && index < (int) ql::shaperPresets().size())
        model.shaperIndex = index;
}

void QuillonAudioProcessor::laneValuesDrawn (int lane)
{
    const auto held = lockState();
    if (lane < 0 || lane >= numLanes)
        return;
    model.pointsValid[(size_t) lane] = false;
    model.laneShape[(size_t) lane] = -1;
    // The Build lane's line is also the build shape, so drawing it unnames that shape too.
    if (lane == ql::laneBuild)
        model.masterShape = -1;
}
