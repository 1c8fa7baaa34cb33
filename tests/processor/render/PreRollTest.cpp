// A host that hands the effect its track's audio ahead of the start by the latency (its pre-roll,
// reported as stopped) must hear that audio at the start: the restart there keeps the track in
// flight.

#include "support/JuceEnvironment.h"
#include "support/ScriptedPlayHead.h"

#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr double bpm = 126.0;
constexpr int block = 256;

float tone (juce::int64 trackSample)
{
    // 2 kHz: whole periods in any window of 24k samples, so short windows compare fairly.
    return 0.3f * (float) std::sin (2.0 * M_PI * (double) (trackSample % 24) / 24.0);
}

double rms (const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;
    for (auto i = from; i < to; ++i)
        sum += (double) x[i] * x[i];
    return std::sqrt (sum / (double) std::max<size_t> (1, to - from));
}

/** The left output from the start on, of a track that plays `preRollBlocks` blocks before song
    position 0 while the host reports itself stopped (as a pre-rolling host does). */
std::vector<float> fromTheStart (int preRollBlocks, int& latencyOut)
{
    QuillonAudioProcessor p (QuillonAudioProcessor::Edition::effect);
    testaudio::ScriptedPlayHead head;
    p.setPlayHead (&head);
    p.setRateAndBufferSizeDetails (rate, block);
    p.prepareToPlay (rate, block);
    const int latency = p.getLatencySamples();
    latencyOut = latency;

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    const juce::int64 first = -(juce::int64) preRollBlocks * block;
    std::vector<float> out;
    for (juce::int64 at = first; (int) out.size() < 3 * latency; at += block)
    {
        const bool playing = at >= 0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < block; ++i)
                buffer.setSample (ch, i, tone (at + i));
        head.next = testaudio::ScriptedPlayHead::samplesOnly (std::max<juce::int64> (at, 0), rate, bpm, playing);
        p.processBlock (buffer, midi);

        if (playing)
            for (int i = 0; i < block; ++i)
                out.push_back (buffer.getSample (0, i));
    }
    p.setPlayHead (nullptr);
    return out;
}
} // namespace

TEST (PreRoll, TrackAudioHandedBeforeTheStartPlaysAtTheStart)
{
    int latency = 0;
    // Enough stopped blocks to fill the look-ahead with the track.
    const auto out = fromTheStart (64, latency);
    ASSERT_GT (latency, 0);

    // The look-ahead's worth at the start carries the track as the samples after it do.
    const auto lead = rms (out, 0, (size_t) latency);
    const auto steady = rms (out, (size_t) latency, (size_t) (2 * latency));
    EXPECT_GT (steady, 0.01);
    EXPECT_NEAR (lead, steady, 0.1 * steady) << "latency " << latency;
}
