// The lane model the editor draws and the engines read.

#include "processor/PluginProcessor.h"

void QuillonAudioProcessor::copyLanes (ql::Lanes& out) const noexcept
{
    copyLaneFlags (out);
    copyLaneValues (out);
}

void QuillonAudioProcessor::copyLaneFlags (ql::Lanes& out) const noexcept
{
    for (size_t lane = 0; lane < (size_t) numLanes; ++lane)
    {
        out.drawn[lane] = lane == (size_t) ql::laneBuild || laneDrawn[lane].load (std::memory_order_relaxed);
        out.on[lane] = laneOnRef[lane].isOn();
    }

    out.masterOn = masterOnRef.isOn();
}

void QuillonAudioProcessor::copyLaneValues (ql::Lanes& out) const noexcept
{
    // Plain loads one by one: the copy is not one atomic snapshot, and needs not be.
    for (size_t lane = 0; lane < (size_t) numLanes; ++lane)
        for (size_t i = 0; i < (size_t) ql::laneResolution; ++i)
            out.curves[lane][i] = laneCurve[lane][i].load (std::memory_order_relaxed);

    for (size_t band = 0; band < (size_t) ql::numBands; ++band)
        for (size_t i = 0; i < (size_t) ql::shaperResolution; ++i)
            out.shaper[band][i] = shaperCurve[band][i].load (std::memory_order_relaxed);
}
