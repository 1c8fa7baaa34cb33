/*
 * Holds the factory shaper presets as one constant table and hands them out as a vector built from
 * it. Row i's settings go with the curves that shaperCurves draws for preset i, so rows must be
 * added or moved in both places together.
 */
#include "engine/ShaperPresets.h"

namespace ql
{
namespace
{
// Fields run category, name, scLen choice index, three-band flag, low/mid and mid/high split in
// Hz, then the low, mid and high depths. The index picks from scLengthBeats in Settings.h, so 2 is
// one beat and 6 is a third of a beat.
constexpr ShaperPreset shaperPresetTable[] = {
    { "Sidechain", "Classic Pump",            2, false, 150.0f, 2500.0f, { 1.0f, 1.0f, 1.0f } },
    { "Sidechain", "Soft Pump",               2, false, 150.0f, 2500.0f, { 0.7f, 1.0f, 1.0f } },
    { "Sidechain", "Hard Duck",               2, false, 150.0f, 2500.0f, { 1.0f, 1.0f, 1.0f } },
    { "Sidechain", "Kick Duck Short",         2, false, 150.0f, 2500.0f, { 1.0f, 1.0f, 1.0f } },
    { "Sidechain", "Long Pump 1/2",           3, false, 150.0f, 2500.0f, { 1.0f, 1.0f, 1.0f } },
    { "Sidechain", "Pump 1/8",                1, false, 150.0f, 2500.0f, { 0.8f, 1.0f, 1.0f } },
    { "Sidechain", "Triplet Pump",            6, false, 150.0f, 2500.0f, { 0.8f, 1.0f, 1.0f } },
    { "Sidechain", "Swing Pump",              3, false, 150.0f, 2500.0f, { 0.9f, 1.0f, 1.0f } },
    { "Sidechain", "Half-Time Pump",          3, false, 150.0f, 2500.0f, { 1.0f, 1.0f, 1.0f } },
    { "Multiband", "Korva SC (Low + Mid)",    2, true,  110.0f, 2500.0f, { 1.0f, 1.0f, 0.0f } },
    { "Multiband", "Low Only Duck",           2, true,  150.0f, 2500.0f, { 1.0f, 0.0f, 0.0f } },
    { "Multiband", "Bass Duck, Mids Breathe", 2, true,  140.0f, 3000.0f, { 1.0f, 0.5f, 0.2f } },
    { "Multiband", "Low to High (2 bars)",    5, true,  160.0f, 2500.0f, { 1.0f, 1.0f, 0.0f } },
    { "Multiband", "Highs Pump Only",         2, true,  200.0f, 3500.0f, { 0.0f, 0.3f, 1.0f } },
    { "Gate",      "Offbeat Gate",            2, false, 150.0f, 2500.0f, { 1.0f, 1.0f, 1.0f } },
    { "Gate",      "Trance Gate 1",           4, false, 150.0f, 2500.0f, { 1.0f, 1.0f, 1.0f } },
    { "Gate",      "Trance Gate 2",           4, false, 150.0f, 2500.0f, { 1.0f, 1.0f, 1.0f } },
    { "Gate",      "Stutter Gate 1/32",       2, false, 150.0f, 2500.0f, { 1.0f, 1.0f, 1.0f } },
    { "Gate",      "Afro Gate 3-3-2",         3, false, 150.0f, 2500.0f, { 1.0f, 1.0f, 1.0f } },
    { "Tremolo",   "Tremolo 1/8",             1, false, 150.0f, 2500.0f, { 0.6f, 1.0f, 1.0f } },
    { "Tremolo",   "Tremolo 1/16",            0, false, 150.0f, 2500.0f, { 0.5f, 1.0f, 1.0f } },
    { "Tremolo",   "Slow Swell 1 Bar",        4, false, 150.0f, 2500.0f, { 0.7f, 1.0f, 1.0f } },
};
} // namespace

const std::vector<ShaperPreset>& shaperPresets()
{
    // A function-local static is built once on the first call, and its size follows the table, so
    // no count needs updating here.
    static const std::vector<ShaperPreset> list (std::begin (shaperPresetTable), std::end (shaperPresetTable));
    return list;
}

} // namespace ql
