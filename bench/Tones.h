#pragma once

// The benchmarks' stand-in samples: steady sine tones, each channel a little out of phase.

#include "engine/Records.h"

#include <cmath>
#include <memory>

namespace benchtone
{
/** A tone of `seconds` at `hz` (level 0.3) recorded at `rate`, with its period set as sample
    analysis would set it. */
inline std::shared_ptr<const ql::SampleData> makeTone (double seconds, double rate, int channels, double hz)
{
    auto s = std::make_shared<ql::SampleData>();
    const int frames = (int) (seconds * rate);
    s->audio.setSize (channels, frames);
    s->sampleRate = rate;
    s->period = rate / hz;

    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < frames; ++i)
            s->audio.setSample (ch, i, 0.3f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / rate + ch));

    return s;
}
} // namespace benchtone
