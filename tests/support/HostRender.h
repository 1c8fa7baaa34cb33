#pragma once

// The plug-in played as a host plays it: a transport script (stopped stretches, starts, jumps)
// cut into blocks of one size, the effect edition fed a steady tone, and the whole output kept,
// so renders of the same music cut differently can be compared sample by sample.

#include "processor/PluginProcessor.h"
#include "support/ScriptedPlayHead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace testaudio
{

/** One stretch of the host's transport: `blocks` blocks, playing from song beat `startBeat` or
    stopped. */
struct TransportStretch
{
    bool playing = true;
    double startBeat = 0.0;
    int blocks = 0;
};

/** How a host runs the plug-in. */
struct HostRun
{
    double sampleRate = 48000.0;
    double bpm = 126.0;
    int block = 512;
    std::vector<TransportStretch> transport;   // played in order
    bool toneInput = false;                     // a track holding a steady 220 Hz tone (the effect edition's input)
};

/** The output of a run: both channels interleaved, from the first sample of stretch `keepFrom`
    on (the earlier stretches only lead up to it). */
inline std::vector<float> hostRender (QuillonAudioProcessor& p, const HostRun& run, size_t keepFrom = 0)
{
    ScriptedPlayHead head;
    p.setPlayHead (&head);
    p.setRateAndBufferSizeDetails (run.sampleRate, run.block);
    p.prepareToPlay (run.sampleRate, run.block);

    juce::AudioBuffer<float> buffer (2, run.block);
    juce::MidiBuffer midi;
    std::vector<float> out;
    const double beatsPerSample = run.bpm / 60.0 / run.sampleRate;
    for (size_t s = 0; s < run.transport.size(); ++s)
    {
        const auto& stretch = run.transport[s];

        for (int b = 0; b < stretch.blocks; ++b)
        {
            const double beat = stretch.startBeat + (double) b * run.block * beatsPerSample;

            // The track plays at the song position, and is silent while the host is stopped.
            buffer.clear();
            if (run.toneInput && stretch.playing)
            {
                const auto first = (juce::int64) std::llround (beat / beatsPerSample);
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < run.block; ++i)
                        buffer.setSample (ch, i, 0.3f * (float) std::sin (2.0 * M_PI * 220.0 * (double) (first + i)
                                                                          / run.sampleRate));
            }

            head.next = ScriptedPlayHead::at (beat, run.bpm, stretch.playing);
            p.processBlock (buffer, midi);

            if (s >= keepFrom)
                for (int i = 0; i < run.block; ++i)
                    for (int ch = 0; ch < 2; ++ch)
                        out.push_back (buffer.getSample (ch, i));
        }
    }

    p.setPlayHead (nullptr);
    return out;
}

/** Blocks of `block` samples that cover `beats` beats at the run's tempo and rate, plus the
    plug-in's latency, so the output holds all of them. */
inline int blocksFor (double beats, const HostRun& run, int latency)
{
    const double samples = beats * 60.0 / run.bpm * run.sampleRate + latency;
    return (int) std::ceil (samples / run.block);
}

/** How far `b` is from `a`: the energy of their difference against the energy of `a`, in dB
    (-200 when they are identical), over their common length. */
inline double nullDb (const std::vector<float>& a, const std::vector<float>& b)
{
    const auto n = std::min (a.size(), b.size());
    double signal = 0.0, difference = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        signal += (double) a[i] * a[i];
        const double d = (double) a[i] - (double) b[i];
        difference += d * d;
    }
    if (difference == 0.0)
        return -200.0;
    return signal > 0.0 ? 10.0 * std::log10 (difference / signal) : 200.0;
}

/** The first interleaved index at which a and b differ by more than `tolerance`, or -1. */
inline long firstDifference (const std::vector<float>& a, const std::vector<float>& b, float tolerance)
{
    const auto n = std::min (a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (! (std::abs (a[i] - b[i]) <= tolerance))
            return (long) i;
    return a.size() == b.size() ? -1 : (long) n;
}

} // namespace testaudio
