#pragma once

// A whole engine in the effect edition, rendered block by block through Engine::process the way
// the processor calls it, with helpers to switch one stage on at a time.

#include "engine/Engine.h"
#include "support/TestAudio.h"

#include <cmath>
#include <functional>
#include <memory>

namespace chaintest
{

/** A stereo tone: left at hz, right a fifth above, both at amp. */
inline juce::AudioBuffer<float> tone (double hz, double sampleRate, int numSamples, float amp = 0.3f)
{
    juce::AudioBuffer<float> b (2, numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        const double t = i / sampleRate;
        b.setSample (0, i, amp * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * t));
        b.setSample (1, i, amp * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1.5 * hz * t + 1.0));
    }
    return b;
}

/** Both sides holding one value throughout. */
inline juce::AudioBuffer<float> constant (int numSamples, float value)
{
    juce::AudioBuffer<float> b (2, numSamples);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (b.getWritePointer (ch), value, numSamples);
    return b;
}

/** RMS of one channel over [from, to). */
inline double rms (const juce::AudioBuffer<float>& b, int channel, int from, int to)
{
    double acc = 0.0;
    for (int i = from; i < to; ++i)
        acc += (double) b.getSample (channel, i) * b.getSample (channel, i);
    return std::sqrt (acc / std::max (1, to - from));
}

/** Largest |a - b| over both channels in [from, to). */
inline double largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int from, int to)
{
    double worst = 0.0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = from; i < to; ++i)
            worst = std::max (worst, (double) std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
    return worst;
}

/**
    The effect edition with every effect and dynamics stage at rest and every lane off: the
    output is the input delayed by the look-ahead. Tests switch on what they look at.
*/
struct EffectEdition
{
    explicit EffectEdition (double sampleRate = 48000.0, double tempo = 120.0)
        : sr (sampleRate), bpm (tempo), lanes (std::make_unique<ql::Lanes>())
    {
        s.noVoices = true;
        s.autoGain = false;
        s.input = 1.0f;
        s.inputGateMix = 1.0f;
        s.voiceGateMix = 0.0f;
        s.compOn = false;
        s.limOn = false;
        s.dropGap = 0.0;
        s.bars = 4;
        lanes->curves[ql::laneBuild].fill (1.0f);
        engine.prepare (sr, 512);
    }

    /** Switches a lane on at a constant value, so the knob it rides acts. */
    void lane (int id, float value)
    {
        lanes->on[(size_t) id] = true;
        lanes->curves[(size_t) id].fill (value);
    }

    /** Renders the input in blocks from build beat startBeat (running), like the host's playback:
        each block's beat comes from the host's sample count. */
    juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input, int block = 512, double startBeat = 0.0,
                                     bool running = true)
    {
        const int num = input.getNumSamples();
        juce::AudioBuffer<float> out (2, num);
        out.clear();
        for (int pos = 0; pos < num; pos += block)
        {
            const int n = std::min (block, num - pos);
            const double beat = startBeat + (double) pos / sr * bpm / 60.0;
            engine.process ({ &out, pos, n, beat, bpm, running, beat, &input }, s, *lanes);
        }
        return out;
    }

    double sr, bpm;
    ql::Engine engine;
    ql::Settings s;
    std::unique_ptr<ql::Lanes> lanes;
};

} // namespace chaintest
