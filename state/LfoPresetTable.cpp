/*
 * Keeps a fixed table of eighteen LFO presets (name, shape, rate index, sync, depth, free rate,
 * stretch) and hands it out as one shared list whose row order matches the table.
 */
#include "state/FactoryPresets.h"

#include <iterator>

namespace ql
{
namespace
{
// name, shape, rateIndex, sync, depth, freeRate, stretch
constexpr LfoPreset lfoPresetTable[] = {
    { "Sine 1/4",      0, 2, true,  0.6f,  0.0f,  false },
    { "Sine 1 Bar",    0, 0, true,  0.5f,  0.0f,  false },
    { "Tri 1/8",       1, 3, true,  0.5f,  0.0f,  false },
    { "Gate 1/16",     2, 5, true,  0.9f,  0.0f,  false },
    { "Gate 1/8",      2, 3, true,  0.9f,  0.0f,  false },
    { "Pump 1/4",      8, 2, true,  0.8f,  0.0f,  false },
    { "Pump 1/8",      8, 3, true,  0.7f,  0.0f,  false },
    { "Saw Up 1/4",    4, 2, true,  0.6f,  0.0f,  false },
    { "Saw Down 1/8",  3, 3, true,  0.6f,  0.0f,  false },
    { "Scratch 1/8",   5, 3, true,  0.7f,  0.0f,  false },
    { "Stairs 1 Bar",  6, 0, true,  0.7f,  0.0f,  false },
    { "Random 1/16",   7, 5, true,  0.6f,  0.0f,  false },
    { "Random 1/8",    7, 3, true,  0.5f,  0.0f,  false },
    { "Wobble 1/8T",   0, 4, true,  0.7f,  0.0f,  false },
    { "Flutter 1/32",  1, 7, true,  0.4f,  0.0f,  false },
    { "Drift 0.3 Hz",  0, 0, false, 0.35f, 0.35f, false },
    { "Vibrato 6 Hz",  0, 0, false, 0.2f,  0.72f, false },
    { "Stretch 2 kHz", 0, 0, false, 0.9f,  0.3f,  true },
};

// Rows are identified by index in saved states and presets: the count never shrinks.
static_assert (std::size (lfoPresetTable) == 18);
} // namespace

// Every call returns the same list. applyLfoPreset checks an index against its size, and for a
// synced row turns rateIndex into a rate as rateIndex / 9, so row "Gate 1/16" with index 5 gives
// 5/9.
const std::vector<LfoPreset>& lfoPresets()
{
    // Built from the table on the first call only; C++ makes this one-time initialisation of a
    // local static thread-safe.
    static const std::vector<LfoPreset> list (std::begin (lfoPresetTable), std::end (lfoPresetTable));
    return list;
}

} // namespace ql
