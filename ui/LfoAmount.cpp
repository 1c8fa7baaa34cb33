// The global LFO's output for drawing, worked out with the engine's own evaluators.
#include "ui/LfoAmount.h"

#include "engine/LaneEval.h"
#include "engine/Lfo.h"
#include "engine/Numbers.h"

#include <algorithm>

namespace ui
{

LfoPoint lfoPointAt (const ql::Settings& s, const ql::Lanes& lanes, double beat, double bpm) noexcept
{
    // A bar counts as four beats, and bars below 1 count as 1, so the divisor is never zero. With
    // 2 bars, beat 4 reads the lines at 0.5 and beat 12 is clamped to 1.
    const double total = 4.0 * (double) std::max (1, s.bars);
    const double fraction = beat / total;
    const double pos = fraction > 0.0 ? std::min (fraction, 1.0) : 0.0; // NaN reads the start

    LfoPoint p;
    p.master = ql::buildAmountAt (s, lanes, pos, bpm);
    // Both lanes are read with the build amount just worked out, so master must be set before rate
    // and depth.
    p.rate = ql::clampUnit (ql::laneAt (s, lanes, ql::laneLfoRate, pos, p.master, bpm));
    p.depth = ql::clampUnit (s.lfoDepth * ql::laneAt (s, lanes, ql::laneLfoDepth, pos, p.master, bpm));
    return p;
}

float lfoAmountAt (const ql::Settings& s, const ql::Lanes& lanes, double beat, double bpm) noexcept
{
    const auto p = lfoPointAt (s, lanes, beat, bpm);
    const auto phase = ql::splitPhase (beat * ql::lfoCyclesPerBeat (p.rate, s.lfoSync, bpm));
    // Depth scales the shape's value last, so a depth of 0 gives 0 whatever the phase.
    return ql::lfoValue (s.lfoShape, phase.frac, phase.cycle) * p.depth;
}

} // namespace ui
