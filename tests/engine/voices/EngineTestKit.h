#pragma once

#include "engine/Engine.h"
#include "engine/HitPatterns.h"
#include "support/EngineTestAccess.h"

#include <cmath>
#include <memory>
#include <vector>

/** Small helpers for engine tests: synthetic samples, neutral settings and a render loop. */
namespace enginetest
{

/** A cosine burst (starts at its peak, so its first sample is audible) with a short fade-out. */
inline std::shared_ptr<const ql::SampleData> makeBurst (int frames, double rate = 48000.0, double freqHz = 440.0,
                                                          int channels = 1, float level = 0.5f)
{
    auto s = std::make_shared<ql::SampleData>();
    s->audio.setSize (channels, frames);
    s->sampleRate = rate;
    s->name = "burst";

    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < frames; ++i)
            s->audio.setSample (ch, i, level * (float) std::cos (2.0 * juce::MathConstants<double>::pi * freqHz * i / rate));

    return s;
}

/** A one-channel sample holding one value throughout: a voice's gain shows directly in the output. */
inline std::shared_ptr<const ql::SampleData> makeConstant (int frames, float value)
{
    auto s = std::make_shared<ql::SampleData>();
    s->audio.setSize (1, frames);
    s->sampleRate = 48000.0;
    for (int i = 0; i < frames; ++i)
        s->audio.setSample (0, i, value);
    return s;
}

/** Settings that keep every stage after the voices as close to a plain pass-through as possible. */
inline ql::Settings neutralSettings()
{
    ql::Settings s;
    s.autoGain = false;
    s.compOn = false;
    s.limOn = false;
    s.dropGap = 0.0;
    s.reverb = 0.0f;
    s.delay = 0.0f;
    s.hp = 0.0f;
    s.lp = 0.0f;
    s.width = 0.0f;
    s.gate = 0.0f;
    s.bars = 1;
    s.pattern = 20; // "Steady 1/4"
    s.slots[0].level = 0.8f;
    return s;
}

/** Lanes with every switchable lane off and the Dry/Wet line at full. */
inline ql::Lanes neutralLanes()
{
    ql::Lanes l;
    l.curves[ql::laneBuild].fill (1.0f);
    return l;
}

/** A finalised custom pattern with hits at the given beats, bound to the settings' pattern and bars. */
inline std::shared_ptr<const ql::CustomPattern> customHits (const ql::Settings& s, const std::vector<double>& times,
                                                            double duration = 0.0)
{
    auto p = std::make_shared<ql::CustomPattern>();
    p->pattern = s.pattern;
    p->bars = s.bars;

    for (auto t : times)
    {
        ql::Hit h;
        h.time = t;
        h.duration = duration;
        p->hits.push_back (h);
    }

    ql::finaliseHits (p->hits, 4.0 * s.bars, true);
    return p;
}

/** Renders numSamples from build beat startBeat in blocks of blockSize, running, stereo. Each
    block's beat is worked out as a host works out its song position: from its sample count. */
inline juce::AudioBuffer<float> render (ql::Engine& e, const ql::Settings& s, const ql::Lanes& l, int numSamples,
                                        int blockSize, double bpm = 120.0, double startBeat = 0.0,
                                        bool running = true)
{
    juce::AudioBuffer<float> out (2, numSamples);
    out.clear();

    for (int pos = 0; pos < numSamples; pos += blockSize)
    {
        const int n = std::min (blockSize, numSamples - pos);
        const double beat = startBeat + (double) pos / e.getSampleRate() * bpm / 60.0;
        e.process ({ &out, pos, n, beat, bpm, running }, s, l);
    }

    return out;
}

/** Indexes where the signal becomes audible after at least `quiet` silent samples. */
inline std::vector<int> onsets (const juce::AudioBuffer<float>& b, int quiet = 64, float threshold = 1.0e-6f)
{
    std::vector<int> result;
    int silentRun = quiet;
    const float* x = b.getReadPointer (0);

    for (int i = 0; i < b.getNumSamples(); ++i)
    {
        if (std::abs (x[i]) > threshold)
        {
            if (silentRun >= quiet)
                result.push_back (i);
            silentRun = 0;
        }
        else
        {
            ++silentRun;
        }
    }

    return result;
}

} // namespace enginetest
