// COPY, PASTE and BAKE of the LFO page's lane LFO.
#include "editor/LfoPage.h"

#include "engine/LaneEval.h"
#include "engine/Numbers.h"
#include "processor/PluginProcessor.h"

#include <memory>
#include <vector>

void LfoPage::copyLaneLfo()
{
    auto& held = clipboard();
    held.lfo = laneLfo (processor.getSelectedLane());
    held.full = true;
    refresh();
}

void LfoPage::pasteLaneLfo()
{
    const auto& held = clipboard();
    if (held.full)
    {
        auto lfo = held.lfo;
        lfo.on = true;
        processor.setLaneLfo (processor.getSelectedLane(), lfo);
    }
    refresh();
}

void LfoPage::bakeLaneLfo()
{
    const int lane = processor.getSelectedLane();
    if (lane < 0 || lane >= ql::numLanes)
        return;

    // What the lane plays now, LFO included. The master line's scaling is left out of the
    // snapshot, since it scales the baked line again when it plays.
    const auto s = processor.makeSettings();
    auto snapshot = std::make_unique<ql::Lanes>();
    processor.copyLanes (*snapshot);
    snapshot->masterOn = false;
    snapshot->on[(size_t) lane] = true;

    const double bpm = processor.hostBpm.load();
    std::vector<float> values ((size_t) ql::laneResolution);
    for (int i = 0; i < ql::laneResolution; ++i)
    {
        const double x = (double) i / (double) (ql::laneResolution - 1);
        const float master = ql::buildAmountAt (s, *snapshot, x, bpm);
        values[(size_t) i] = lane == ql::laneBuild ? master : ql::laneAt (s, *snapshot, lane, x, master, bpm);
    }

    {
        const auto lock = processor.lockState();
        processor.beginLaneEdit (lane);
        for (int i = 0; i < ql::laneResolution; ++i)
            processor.storeLaneValue (lane, i, values[(size_t) i]);
        processor.laneValuesDrawn (lane);
    }

    auto lfo = laneLfo (lane);
    lfo.on = false;
    processor.setLaneLfo (lane, lfo);
    refresh();
}
