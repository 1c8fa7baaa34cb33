#pragma once

#include "engine/Records.h"

namespace ql
{

/** Brings a freshly loaded or synthesised one-shot in line with every other slot sample.

    In place, before the sample is shared: cuts silence at both ends down to a 16-sample
    margin, levels it to about -16 dB RMS over its first 0.3 s with the peak held at or below
    0.4, and measures its pitch period (used by the Warp and Formant playback modes).
    A sample with nothing above the -50 dB trim threshold is kept whole and levelled like any
    other, so a quiet one-shot survives. A level too large for the loudness sums (a float file
    may hold any finite number) is first brought below 1 by an exact power of two. Buffers too
    short to matter are left untouched. The audio must be finite.
    Allocates: message thread only.
*/
void normaliseSample (SampleData& sample);

} // namespace ql
