// The sample normaliser: trimming, levelling and period measurement, and the early
// returns that leave a sample alone.

#include "engine/sounds/Normalise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{

constexpr double untouchedPeriod = 123.0; // a marker the normaliser never produces

ql::SampleData makeSample (int channels, int length, double rate, const std::function<float (int c, int i)>& fill)
{
    ql::SampleData s;
    s.sampleRate = rate;
    s.period = untouchedPeriod;
    s.audio.setSize (channels, length);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            s.audio.setSample (c, i, fill (c, i));
    return s;
}

float peakOf (const ql::SampleData& s)
{
    return s.audio.getMagnitude (0, s.audio.getNumSamples());
}

std::vector<float> channelOf (const ql::SampleData& s, int c)
{
    const float* x = s.audio.getReadPointer (c);
    return { x, x + s.audio.getNumSamples() };
}

float squareWave (int i, int cycle, float amplitude)
{
    return (i % cycle) < cycle / 2 ? amplitude : -amplitude;
}

//==============================================================================
TEST (NormaliseSample, TooLittleToWorkOnIsLeftAlone)
{
    struct Case { const char* what; int channels; int length; };
    const Case cases[] = {
        { "one sample", 1, 1 },
        { "no channels", 0, 100 },
        { "three loud samples in all", 2, 3 },
        { "three silent samples in all", 1, 3 },
    };
    for (const auto& c : cases)
    {
        auto s = makeSample (c.channels, c.length, 48000.0, [&] (int, int) { return c.length > 3 || c.channels == 2 ? 0.9f : 0.0f; });
        const auto before = c.channels > 0 ? channelOf (s, 0) : std::vector<float>();
        ql::normaliseSample (s);
        EXPECT_EQ (s.audio.getNumSamples(), c.length) << c.what;
        EXPECT_EQ (s.audio.getNumChannels(), c.channels) << c.what;
        EXPECT_EQ (s.period, untouchedPeriod) << c.what;
        if (c.channels > 0)
            EXPECT_EQ (channelOf (s, 0), before) << c.what;
    }
}

TEST (NormaliseSample, LoudPartSpanningThreeSamplesWithMarginsIsLeftAlone)
{
    // Three samples in all: the loud part with its margins cannot exceed them.
    auto s = makeSample (1, 3, 48000.0, [] (int, int i) { return i == 1 ? 0.5f : 0.0f; });
    ql::normaliseSample (s);
    EXPECT_EQ (s.audio.getNumSamples(), 3);
    EXPECT_EQ (s.audio.getSample (0, 1), 0.5f);
    EXPECT_EQ (s.period, untouchedPeriod);
}

TEST (NormaliseSample, QuietSampleIsKeptWholeAndLevelled)
{
    // Nothing rises above the -50 dB trim threshold: the whole one-shot survives and is raised.
    auto s = makeSample (1, 2000, 48000.0, [] (int, int) { return 0.001f; });
    ql::normaliseSample (s);
    ASSERT_EQ (s.audio.getNumSamples(), 2000);
    EXPECT_NEAR (s.audio.getSample (0, 0), 0.15848932f, 1e-5f);
    EXPECT_NEAR (s.audio.getSample (0, 1999), 0.15848932f, 1e-5f);
    EXPECT_EQ (s.period, 480.0);

    // A quiet decaying tone keeps its faint tail too.
    auto tone = makeSample (1, 24000, 48000.0, [] (int, int i)
                            { return (float) (0.003 * std::exp (-i / 6000.0) * std::sin (2.0 * 3.14159265358979 * 200.0 * i / 48000.0)); });
    ql::normaliseSample (tone);
    EXPECT_EQ (tone.audio.getNumSamples(), 24000);
    EXPECT_GT (peakOf (tone), 0.1f);
    EXPECT_NEAR (tone.period, 240.0, 1.0);
}

TEST (NormaliseSample, SilenceIsKeptWholeWithItsLevelAndPeriod)
{
    auto zeros = makeSample (2, 500, 48000.0, [] (int, int) { return 0.0f; });
    ql::normaliseSample (zeros);
    EXPECT_EQ (zeros.audio.getNumSamples(), 500);
    EXPECT_EQ (peakOf (zeros), 0.0f);
    EXPECT_EQ (zeros.period, untouchedPeriod);

    ql::SampleData cleared; // a buffer flagged as known silent
    cleared.period = untouchedPeriod;
    cleared.audio.setSize (1, 500);
    cleared.audio.clear();
    ql::normaliseSample (cleared);
    EXPECT_EQ (cleared.audio.getNumSamples(), 500);
    EXPECT_EQ (cleared.period, untouchedPeriod);
}

TEST (NormaliseSample, TrimKeepsSixteenSamplesOfMargin)
{
    // A single click at index 20 of 41 samples at 2000 Hz: samples 4..36 remain, peak 0.4.
    auto click = makeSample (1, 41, 2000.0, [] (int, int i) { return i == 20 ? 1.0f : 0.0f; });
    ql::normaliseSample (click);
    ASSERT_EQ (click.audio.getNumSamples(), 33);
    EXPECT_FLOAT_EQ (click.audio.getSample (0, 16), 0.4f);

    struct Case { int leadingSilence; int trailingSilence; int expectedStart; int expectedLength; };
    const Case cases[] = {
        { 10, 0, 0, 10 + 1000 },              // short lead-in stays whole
        { 16, 0, 0, 16 + 1000 },
        { 17, 0, 1, 16 + 1000 },              // longer lead-in cut to 16
        { 5000, 5000, 4984, 16 + 1000 + 16 }, // both ends cut to 16
    };
    for (const auto& c : cases)
    {
        const int length = c.leadingSilence + 1000 + c.trailingSilence;
        auto s = makeSample (1, length, 48000.0, [&] (int, int i)
                             { return i >= c.leadingSilence && i < c.leadingSilence + 1000 ? squareWave (i, 100, 0.5f) : 0.0f; });
        const float firstLoud = s.audio.getSample (0, c.leadingSilence);
        ql::normaliseSample (s);
        EXPECT_EQ (s.audio.getNumSamples(), c.expectedLength) << c.leadingSilence;
        const int loudAt = c.leadingSilence - c.expectedStart;
        EXPECT_EQ (s.audio.getSample (0, loudAt) > 0.0f, firstLoud > 0.0f) << c.leadingSilence;
        EXPECT_NE (s.audio.getSample (0, loudAt), 0.0f) << c.leadingSilence;
        if (loudAt > 0)
            EXPECT_EQ (s.audio.getSample (0, loudAt - 1), 0.0f) << c.leadingSilence;
    }
}

TEST (NormaliseSample, TrimLooksAtEveryChannel)
{
    // Left channel loud early, right channel loud late: the trim keeps both loud parts.
    auto s = makeSample (2, 10000, 48000.0, [] (int c, int i)
                         { return (c == 0 && i >= 1000 && i < 1100) || (c == 1 && i >= 8000 && i < 8100) ? 0.5f : 0.0f; });
    ql::normaliseSample (s);
    EXPECT_EQ (s.audio.getNumSamples(), 8100 + 16 - (1000 - 16));
    EXPECT_NE (s.audio.getSample (0, 16), 0.0f);
    EXPECT_NE (s.audio.getSample (1, s.audio.getNumSamples() - 17), 0.0f);
}

TEST (NormaliseSample, LevelFollowsWhicheverTargetBindsFirst)
{
    // Square of amplitude 1: RMS 1, peak 1, so the RMS target wins (gain 0.158).
    auto square = makeSample (1, 48000, 48000.0, [] (int, int i) { return squareWave (i, 100, 1.0f); });
    ql::normaliseSample (square);
    EXPECT_NEAR (peakOf (square), 0.15848932f, 1e-6f);

    // One spike in a long quiet stretch: tiny RMS, so the peak ceiling wins.
    auto spike = makeSample (1, 48000, 48000.0, [] (int, int i) { return i == 24000 ? 0.9f : (i % 2 ? 0.004f : -0.004f); });
    ql::normaliseSample (spike);
    EXPECT_NEAR (peakOf (spike), 0.4f, 1e-6f);

    // A stereo sample with one silent channel counts that channel in the RMS.
    auto half = makeSample (2, 48000, 48000.0, [] (int c, int i) { return c == 0 ? squareWave (i, 100, 0.1f) : 0.0f; });
    ql::normaliseSample (half);
    EXPECT_NEAR (peakOf (half), 0.15848932f * std::sqrt (2.0f), 1e-5f);
    EXPECT_EQ (half.audio.getMagnitude (1, 0, half.audio.getNumSamples()), 0.0f);
}

TEST (NormaliseSample, LoudnessIsMeasuredOnTheOpeningOnly)
{
    // 16 s: quiet first 0.3 s (amplitude 0.01), louder afterwards (0.02). Levelled on the opening,
    // so the opening reaches the RMS target (the later part then peaks at 0.317 < 0.4).
    auto longOne = makeSample (1, 16 * 48000, 48000.0, [] (int, int i) { return squareWave (i, 100, i < 14400 ? 0.01f : 0.02f); });
    ql::normaliseSample (longOne);
    EXPECT_NEAR (std::abs (longOne.audio.getSample (0, 0)), 0.15848932f, 1e-5f);
    EXPECT_NEAR (peakOf (longOne), 0.31697864f, 1e-5f);

    // Shorter than 0.3 s: the whole length counts. First half 0.01, second half 0.03: RMS 0.02236.
    auto shortOne = makeSample (1, 4800, 48000.0, [] (int, int i) { return squareWave (i, 100, i < 2400 ? 0.01f : 0.03f); });
    ql::normaliseSample (shortOne);
    const float gain = 0.15848932f / std::sqrt ((0.01f * 0.01f + 0.03f * 0.03f) / 2.0f);
    EXPECT_NEAR (peakOf (shortOne), 0.03f * gain, 1e-5f);
}

TEST (NormaliseSample, PeriodIsTheFundamentalCycle)
{
    auto sine = makeSample (1, 8000, 8000.0, [] (int, int i) { return (float) std::sin (2.0 * 3.14159265358979 * 220.0 * i / 8000.0); });
    ql::normaliseSample (sine);
    EXPECT_EQ (sine.period, 36.0);

    auto square = makeSample (1, 8000, 8000.0, [] (int, int i) { return squareWave (i, 100, 1.0f); });
    ql::normaliseSample (square);
    EXPECT_EQ (square.period, 100.0);
    EXPECT_NEAR (peakOf (square), 0.1585f, 1e-4f);

    // A stereo tone whose channels are in phase is measured on their sum; the lag sum has fewer
    // terms at longer lags and so leans a little short: 150 Hz may read 319 rather than 320.
    auto stereo = makeSample (2, 48000, 48000.0, [] (int, int i) { return (float) (0.3 * std::sin (2.0 * 3.14159265358979 * 150.0 * i / 48000.0)); });
    ql::normaliseSample (stereo);
    EXPECT_NEAR (stereo.period, 320.0, 1.0);

    // The loudest window decides: a quiet 100 Hz lead-in before a loud 400 Hz tone.
    auto twoParts = makeSample (1, 48000, 48000.0, [] (int, int i)
                                { return (float) (i < 12000 ? 0.05 * std::sin (2.0 * 3.14159265358979 * 100.0 * i / 48000.0)
                                                            : 0.8 * std::sin (2.0 * 3.14159265358979 * 400.0 * i / 48000.0)); });
    ql::normaliseSample (twoParts);
    EXPECT_EQ (twoParts.period, 120.0);
}

TEST (NormaliseSample, UnpitchedOrShortSamplesGetTheDefaultPeriod)
{
    juce::Random random (42);
    auto noise = makeSample (1, 48000, 48000.0, [&] (int, int) { return 2.0f * random.nextFloat() - 1.0f; });
    ql::normaliseSample (noise);
    EXPECT_EQ (noise.period, 480.0);

    // 101 samples at 48000 Hz: too short for any lag to be searched.
    auto tiny = makeSample (1, 101, 48000.0, [] (int, int i) { return squareWave (i, 20, 0.5f); });
    ql::normaliseSample (tiny);
    EXPECT_EQ (tiny.audio.getNumSamples(), 101);
    EXPECT_EQ (tiny.period, 480.0);

    auto at44 = makeSample (1, 101, 44100.0, [] (int, int i) { return squareWave (i, 20, 0.5f); });
    ql::normaliseSample (at44);
    EXPECT_EQ (at44.period, 441.0);
}

TEST (NormaliseSample, SecondPassChangesNothing)
{
    auto s = makeSample (2, 30000, 48000.0, [] (int c, int i)
                         { return (float) ((c + 1) * 0.2 * std::exp (-i / 5000.0) * std::sin (2.0 * 3.14159265358979 * 330.0 * i / 48000.0)); });
    ql::normaliseSample (s);
    const auto once = s;
    ql::normaliseSample (s);
    ASSERT_EQ (s.audio.getNumSamples(), once.audio.getNumSamples());
    EXPECT_EQ (s.period, once.period);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < s.audio.getNumSamples(); i += 97)
            EXPECT_NEAR (s.audio.getSample (c, i), once.audio.getSample (c, i), 1e-6f);
}

} // namespace
