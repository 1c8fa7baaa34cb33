// The editor's selections and settings kept in the model: the slot and lane shown, the colour
// theme, the lock groups and the chop action each row paints.

#include "processor/PluginProcessor.h"

#include "engine/ChopPatterns.h"
#include "state/ThemeIndex.h"

#include <algorithm>

void QuillonAudioProcessor::setSelectedSlot (int slot)
{
    const auto held = lockState();
    model.selectedSlot = std::clamp (slot, 0, std::max (model.usedSlots, 1) - 1);
    ++slotsCounter;
}

void QuillonAudioProcessor::setSelectedLane (int lane)
{
    const auto held = lockState();
    model.selectedLane = std::clamp (lane, 0, numLanes - 1);
    ++lanesCounter;
}

void QuillonAudioProcessor::setTheme (int index)
{
    const auto held = lockState();
    model.theme = ql::clampThemeIndex (index);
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
    if (row >= 0 && row < ql::ChopStep::numRows && kind >= 1 && kind < ql::numChopActions)
        model.chopPaintKind[(size_t) row] = kind;
}
