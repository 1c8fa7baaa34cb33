#pragma once

#include "engine/Settings.h"

#include <array>

namespace ql
{

// A curve has shaperResolution points (point k at k / 256 of the shaper period) for each of the
// numBands bands (0 low, 1 mid, 2 high), as the lane record holds them.

/** Draws the three band curves (gain 0..1, band-major) of factory shaper preset row `preset`.

    Every value is overwritten. Bands the row does not shape stay at 1; a preset outside
    0..21 leaves three flat curves at 1. Row i matches row i of shaperPresets().
*/
void shaperCurves (int preset, float (&curves)[numBands][shaperResolution]);

/** The same, drawn into the std::array layout of the lane record's shaper curves. */
void shaperCurves (int preset, std::array<std::array<float, shaperResolution>, numBands>& curves);

} // namespace ql
