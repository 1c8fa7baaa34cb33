#pragma once

#include <array>

namespace ql
{

/** Points per sidechain shaper curve; point k sits at k / 256 of the shaper period. */
inline constexpr int shaperCurvePoints = 256;
/** Bands of the sidechain shaper: 0 low, 1 mid, 2 high. */
inline constexpr int shaperBands = 3;

/** Draws the three band curves (gain 0..1, band-major) of factory shaper preset row `preset`.

    Every value is overwritten. Bands the row does not shape stay at 1; a preset outside
    0..21 leaves three flat curves at 1. Row i matches row i of shaperPresets().
*/
void shaperCurves (int preset, float (&curves)[shaperBands][shaperCurvePoints]);

/** The same, drawn into the std::array layout of the lane record's shaper curves. */
void shaperCurves (int preset, std::array<std::array<float, shaperCurvePoints>, shaperBands>& curves);

} // namespace ql
