#pragma once

#include <vector>

namespace ql
{

/** One factory sidechain shaper preset; its curves are drawn by shaperCurves() with the same index. */
struct ShaperPreset
{
    const char* category;   ///< "Sidechain", "Multiband", "Gate" or "Tremolo"
    const char* name;
    int scLen;              ///< choice index of the "scLen" cycle length (0..7)
    bool multi;             ///< three-band mode ("scMulti")
    float bandLow;          ///< low/mid split in Hz ("bandLow")
    float bandHigh;         ///< mid/high split in Hz ("bandHigh")
    float depth[3];         ///< depth of the low, mid and high band ("scDepth0".."scDepth2")
};

/** The 22 factory shaper presets in their fixed row order.

    Built once on first use (thread-safe) and never changed, so any thread may read it.
*/
const std::vector<ShaperPreset>& shaperPresets();

} // namespace ql
