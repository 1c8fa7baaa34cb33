// The render tool's transport: what the processor reads from the play head.

#include "tools/render/SimulatedPlayHead.h"

#include <gtest/gtest.h>

TEST (SimulatedPlayHead, ReportsSongPositionOfEachBlockStart)
{
    // 120 BPM at 48 kHz: one beat is 24000 samples; start two beats in.
    render::SimulatedPlayHead playHead (48000.0, 120.0, 2.0, true);

    struct Case
    {
        juce::int64 sample;
        double ppq, barStart;
        juce::int64 bar, timeInSamples;
    };
    // Each timeline sample is counted from the two-beat start: 60000 becomes 108000 in time, and
    // 108000 / 24000 gives 4.5 beats. That beat lies in bar 1 (counted from 0), whose 4/4 bar
    // starts at beat 4.
    const Case cases[] {
        { 0, 2.0, 0.0, 0, 48000 },
        { 24000, 3.0, 0.0, 0, 72000 },
        { 48000, 4.0, 4.0, 1, 96000 },
        { 60000, 4.5, 4.0, 1, 108000 },
        { 240000, 12.0, 12.0, 3, 288000 },
    };

    for (const auto& c : cases)
    {
        playHead.setTimelineSample (c.sample);
        const auto position = playHead.getPosition();
        ASSERT_TRUE (position.hasValue());
        EXPECT_DOUBLE_EQ (*position->getPpqPosition(), c.ppq) << c.sample;
        EXPECT_DOUBLE_EQ (*position->getPpqPositionOfLastBarStart(), c.barStart) << c.sample;
        EXPECT_EQ (*position->getBarCount(), c.bar) << c.sample;
        EXPECT_EQ (*position->getTimeInSamples(), c.timeInSamples) << c.sample;
        // Tempo, playing state and metre stay the same at every position; only the place in the
        // song moves.
        EXPECT_DOUBLE_EQ (*position->getBpm(), 120.0);
        EXPECT_TRUE (position->getIsPlaying());
        EXPECT_EQ (position->getTimeSignature()->numerator, 4);
    }

    // Built with its last flag false, the play head reports that it is not playing.
    render::SimulatedPlayHead stopped (44100.0, 90.0, 0.0, false);
    EXPECT_FALSE (stopped.getPosition()->getIsPlaying());
}
