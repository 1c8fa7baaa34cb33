// The plug-in class renders through the engine: the instrument plays its default build from
// built-in sound 0, the effect edition runs the track's own audio through the chain.

#include "processor/PluginProcessor.h"
#include "support/JuceEnvironment.h"
#include "tools/render/SimulatedPlayHead.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using Edition = QuillonAudioProcessor::Edition;

constexpr double rate = 48000.0, bpm = 126.0;
constexpr int block = 512;

struct Levels
{
    float peak = 0.0f;
    double sumSquares = 0.0;
    long count = 0;
    bool finite = true;

    double rms() const { return count > 0 ? std::sqrt (sumSquares / (double) count) : 0.0; }
};

/** Plays `seconds` of transport through the processor, feeding a 220 Hz tone as input when asked;
    keeps the left output in `left` when given. */
Levels play (QuillonAudioProcessor& p, double seconds, bool playing, bool feedTone, std::vector<float>* left = nullptr)
{
    render::SimulatedPlayHead head (rate, bpm, 0.0, playing);
    p.setPlayHead (&head);
    p.setRateAndBufferSizeDetails (rate, block);
    p.prepareToPlay (rate, block);

    Levels levels;
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    const auto total = (juce::int64) (seconds * rate);

    for (juce::int64 pos = 0; pos < total; pos += block)
    {
        buffer.clear();
        if (feedTone)
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < block; ++i)
                    buffer.setSample (ch, i, 0.3f * (float) std::sin (2.0 * M_PI * 220.0 * (double) (pos + i) / rate));

        head.setTimelineSample (pos);
        p.processBlock (buffer, midi);
        if (left != nullptr)
            left->insert (left->end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + block);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < block; ++i)
            {
                const float x = buffer.getSample (ch, i);
                levels.finite = levels.finite && std::isfinite (x);
                levels.peak = std::max (levels.peak, std::abs (x));
                levels.sumSquares += (double) x * x;
                ++levels.count;
            }
    }

    p.setPlayHead (nullptr);
    return levels;
}

TEST (ProcessorRender, InstrumentPlaysItsBuildBelowTheCeiling)
{
    QuillonAudioProcessor p (Edition::instrument);
    const auto levels = play (p, 4.0, true, false);

    EXPECT_TRUE (levels.finite);
    EXPECT_GT (levels.rms(), 0.01);                              // the build sounds
    EXPECT_LE (levels.peak, std::pow (10.0f, -1.0f / 20.0f));    // default ceiling -1 dB
    EXPECT_EQ (p.getLatencySamples(), 72);
}

TEST (ProcessorRender, InstrumentIsSilentWhileTheHostIsStopped)
{
    QuillonAudioProcessor p (Edition::instrument);
    EXPECT_LT (play (p, 1.0, false, false).peak, 1.0e-6f);
}

TEST (ProcessorRender, EffectEditionProcessesTheIncomingTrack)
{
    QuillonAudioProcessor p (Edition::effect);
    const auto levels = play (p, 2.0, true, true);

    EXPECT_TRUE (levels.finite);
    EXPECT_GT (levels.rms(), 0.01);
    EXPECT_LE (levels.peak, std::pow (10.0f, -1.0f / 20.0f) + 1.0e-4f);
}

TEST (ProcessorRender, EffectEditionSilencesTheTrackInTheDropGap)
{
    // A one-bar build with a drop gap of an eighth: from beat 3.5 to the end of the bar the
    // build is silent although the track goes on; before it the track plays.
    QuillonAudioProcessor p (Edition::effect);
    auto* length = p.apvts.getParameter ("length");
    length->setValueNotifyingHost (length->convertTo0to1 (0.0f));
    auto* gap = p.apvts.getParameter ("dropGap");
    gap->setValueNotifyingHost (gap->getValueForText ("1/8"));
    ASSERT_EQ (gap->getCurrentValueAsText(), "1/8");

    std::vector<float> left;
    play (p, 2.5, true, true, &left);

    const double samplesPerBeat = rate * 60.0 / bpm;
    const int latency = p.getLatencySamples();
    const int gapStart = (int) std::ceil (3.5 * samplesPerBeat) + latency;
    const int barEnd = (int) std::floor (4.0 * samplesPerBeat) + latency;
    const auto peakIn = [&] (int from, int to)
    {
        float m = 0.0f;
        for (int i = from; i < to; ++i)
            m = std::max (m, std::abs (left[(size_t) i]));
        return m;
    };

    EXPECT_GT (peakIn (gapStart - (int) (0.25 * samplesPerBeat), gapStart), 0.1f);
    EXPECT_EQ (peakIn (gapStart + (int) (0.01 * rate), barEnd - 64), 0.0f);
}
} // namespace
