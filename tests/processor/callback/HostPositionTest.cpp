// The real build under the shapes of host position seen in real hosts: it must sound the same
// whether the host reports its position every block, now and then, rounded or after a pre-roll.

#include "processor/PluginProcessor.h"
#include "support/JuceEnvironment.h"
#include "support/ScriptedPlayHead.h"
#include "support/TestAudio.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using testaudio::ScriptedPlayHead;
using Info = juce::AudioPlayHead::PositionInfo;
using Position = std::function<juce::Optional<Info> (juce::int64 sample, int blockIndex)>;

constexpr double rate = 48000.0, bpm = 128.0;

/** Renders the default instrument build for `seconds` in blocks of `block`, the host reporting
    what `position` gives for each block's first sample. */
juce::AudioBuffer<float> render (const Position& position, int block, double seconds)
{
    QuillonAudioProcessor p (QuillonAudioProcessor::Edition::instrument);
    ScriptedPlayHead head;
    p.setPlayHead (&head);
    p.setRateAndBufferSizeDetails (rate, block);
    p.prepareToPlay (rate, block);

    const auto total = (int) (seconds * rate);
    juce::AudioBuffer<float> out (2, total), buffer (2, block);
    juce::MidiBuffer midi;

    for (int start = 0, k = 0; start < total; start += block, ++k)
    {
        const int n = juce::jmin (block, total - start);
        buffer.setSize (2, n, false, false, true);
        head.next = position (start, k);
        p.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            out.copyFrom (ch, start, buffer, ch, 0, n);
    }

    p.setPlayHead (nullptr);
    return out;
}

double beatAt (juce::int64 sample) { return (double) sample / rate * bpm / 60.0; }

float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float d = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            d = std::max (d, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
    return d;
}

TEST (HostPosition, OccasionalAndRoundedPositionsSoundLikeFullOnes)
{
    const int block = 64;
    const auto full = render ([] (juce::int64 s, int) { return ScriptedPlayHead::at (beatAt (s), bpm); }, block, 3.0);
    ASSERT_GT (testaudio::rms (full), 0.01);

    // The LV2 wrapper: sample position only, and only in some blocks.
    const auto occasional = render (
        [] (juce::int64 s, int k) {
            return k % 37 == 0 ? juce::Optional<Info> (ScriptedPlayHead::samplesOnly (s, rate, bpm))
                               : juce::Optional<Info>();
        },
        block, 3.0);
    EXPECT_LT (largestDifference (full, occasional), 1.0e-5f);

    // Positions rounded to 1/1920 beat.
    const auto rounded = render (
        [] (juce::int64 s, int) { return ScriptedPlayHead::at (std::round (beatAt (s) * 1920.0) / 1920.0, bpm); },
        block, 3.0);
    EXPECT_LT (largestDifference (full, rounded), 1.0e-5f);
}

TEST (HostPosition, RoundedPositionsAfterAPreRollSoundLikeExactOnes)
{
    // Ardour's VST3 shape: a pre-roll of 1024 samples before the song start, every position
    // rounded to 1/1920 beat, the first one included (here by 4.5 samples).
    const int block = 64;
    const juce::int64 preRoll = 1024;
    const auto exact = render ([] (juce::int64 s, int) { return ScriptedPlayHead::at (beatAt (s - preRoll), bpm); },
                               block, 3.0);
    const auto rounded = render (
        [] (juce::int64 s, int) { return ScriptedPlayHead::at (std::round (beatAt (s - preRoll) * 1920.0) / 1920.0, bpm); },
        block, 3.0);
    ASSERT_GT (testaudio::rms (exact), 0.01);
    EXPECT_LT (largestDifference (exact, rounded), 1.0e-5f);
}

TEST (HostPosition, PreRollKeepsTheFirstDownbeatWhole)
{
    // The same song from 0, and from a pre-roll of 0.3 beat, in 64-sample blocks.
    const int block = 64;
    const auto preRollSamples = (juce::int64) std::llround (0.3 * 60.0 / bpm * rate);
    const auto direct = render ([] (juce::int64 s, int) { return ScriptedPlayHead::at (beatAt (s), bpm); }, block, 1.0);
    const auto withPreRoll = render (
        [preRollSamples] (juce::int64 s, int) { return ScriptedPlayHead::at (beatAt (s - preRollSamples), bpm); },
        block, 1.0 + (double) preRollSamples / rate);

    juce::AudioBuffer<float> afterZero (2, direct.getNumSamples());
    for (int ch = 0; ch < 2; ++ch)
        afterZero.copyFrom (ch, 0, withPreRoll, ch, (int) preRollSamples, direct.getNumSamples());

    // The first downbeat: onset at the same sample, the same level.
    const int onset = testaudio::firstSampleAbove (direct, 0.01f);
    ASSERT_GE (onset, 0);
    EXPECT_NEAR (testaudio::firstSampleAbove (afterZero, 0.01f), onset, 2);

    juce::AudioBuffer<float> firstHit (2, 4800), firstHitAfterPreRoll (2, 4800);
    for (int ch = 0; ch < 2; ++ch)
    {
        firstHit.copyFrom (ch, 0, direct, ch, onset, 4800);
        firstHitAfterPreRoll.copyFrom (ch, 0, afterZero, ch, onset, 4800);
    }
    EXPECT_NEAR (testaudio::toDb (testaudio::peak (firstHitAfterPreRoll)), testaudio::toDb (testaudio::peak (firstHit)), 0.5);
    EXPECT_LT (testaudio::peak (withPreRoll), 1.0f);
}
} // namespace
