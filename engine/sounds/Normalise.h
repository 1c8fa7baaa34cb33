#pragma once

#include "engine/Records.h"

namespace ql
{

/** Brings a freshly loaded or synthesised one-shot in line with every other slot sample.

    In place, before the sample is shared: cuts silence at both ends down to a 16-sample
    margin, levels it to about -16 dB RMS over its first 0.3 s with the peak held at or below
    0.4, and measures its pitch period (used by the Warp and Formant playback modes).
    A sample with nothing above the -50 dB trim threshold is kept whole and levelled like any
    other, so a quiet one-shot survives. Buffers too short to matter are left untouched.
    Allocates: message thread only.
*/
void normaliseSample (SampleData& sample);

} // namespace ql
