// The onset detector and comparison behind the real-host tests: they must find
// hits where they start, ignore steady and broken signal, and tell a constant
// host shift from timing faults.

#include "tools/hosttest/Onsets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using hosttest::compareOnsets;
using hosttest::OnsetDetector;

/** Decaying 200 Hz bursts starting at the given samples, over a bed below the detector's floor;
    each burst at its own level when `levels` are given. */
juce::AudioBuffer<float> bursts (const std::vector<int>& starts, int length, float bed = 0.0f,
                                 const std::vector<float>& levels = {})
{
    juce::AudioBuffer<float> audio (2, length);
    for (int i = 0; i < length; ++i)
        for (int ch = 0; ch < 2; ++ch)
            audio.setSample (ch, i, bed * std::sin (0.05f * (float) i));
    for (size_t b = 0; b < starts.size(); ++b)
        for (int i = starts[b]; i < juce::jmin (length, starts[b] + 4800); ++i)
        {
            const auto t = (float) (i - starts[b]);
            const auto x = (b < levels.size() ? levels[b] : 0.5f) * std::exp (-t / 1200.0f) * std::sin (2.0f * juce::MathConstants<float>::pi * 200.0f * t / 48000.0f + 0.3f);
            audio.addSample (0, i, x);
            audio.addSample (1, i, -x);
        }
    return audio;
}
} // namespace

TEST (Onsets, FoundAtTheFirstSampleOfEachHit)
{
    // One hit right at the start, as in a render that begins with the song.
    const std::vector<int> starts { 0, 13000, 20000, 40010 };
    const auto found = OnsetDetector().detect (bursts (starts, 60000, 0.0005f));
    ASSERT_EQ (found.size(), starts.size());
    for (size_t i = 0; i < starts.size(); ++i)
        EXPECT_EQ (found[i], starts[i]);

    // The same audio shifted finds the same onsets shifted, to the sample.
    std::vector<int> shifted;
    for (const auto s : starts)
        shifted.push_back (s + 37);
    const auto moved = OnsetDetector().detect (bursts (shifted, 60000, 0.0005f));
    ASSERT_EQ (moved.size(), found.size());
    for (size_t i = 0; i < found.size(); ++i)
        EXPECT_EQ (moved[i] - found[i], 37);
}

TEST (Onsets, FoundOnTheSameSampleWhateverRangBefore)
{
    // Two renders of one pattern whose levels differ from hit to hit (a host's history: an
    // automatic gain that settled differently): the second and third hits start in the
    // tails of the ones before them, louder in one render than in the other.
    const std::vector<int> starts { 1000, 3500, 6000, 20000 };
    const auto even = OnsetDetector().detect (bursts (starts, 30000, 0.0f, { 0.5f, 0.5f, 0.5f, 0.5f }));
    const auto uneven = OnsetDetector().detect (bursts (starts, 30000, 0.0f, { 0.3f, 0.6f, 0.9f, 0.02f }));
    ASSERT_EQ (even.size(), starts.size());
    ASSERT_EQ (uneven.size(), starts.size());
    for (size_t i = 0; i < starts.size(); ++i)
    {
        EXPECT_EQ (even[i], starts[i]);
        EXPECT_EQ (uneven[i], starts[i]);
    }
}

TEST (Onsets, NoneInSilenceSteadyToneOrBrokenSamples)
{
    juce::AudioBuffer<float> silence (2, 48000);
    silence.clear();
    EXPECT_TRUE (OnsetDetector().detect (silence).empty());

    // A steady tone starts once and never again.
    juce::AudioBuffer<float> tone (2, 96000);
    for (int i = 0; i < tone.getNumSamples(); ++i)
        for (int ch = 0; ch < 2; ++ch)
            tone.setSample (ch, i, 0.3f * std::sin (0.0573f * (float) i));
    EXPECT_EQ (OnsetDetector().detect (tone).size(), 1u);

    // Non-finite samples count as silence, wherever they sit.
    auto broken = bursts ({ 10000 }, 30000);
    broken.setSample (0, 5000, std::numeric_limits<float>::quiet_NaN());
    broken.setSample (1, 5001, std::numeric_limits<float>::infinity());
    broken.setSample (0, 12000, -std::numeric_limits<float>::infinity());
    const auto found = OnsetDetector().detect (broken);
    ASSERT_EQ (found.size(), 1u);
    EXPECT_NEAR ((double) found[0], 10000.0, 48.0);

    // Buffers shorter than the window, or empty, are no trouble.
    juce::AudioBuffer<float> tiny (2, 10);
    tiny.clear();
    EXPECT_TRUE (OnsetDetector().detect (tiny).empty());
    EXPECT_TRUE (OnsetDetector().detect (juce::AudioBuffer<float>()).empty());
}

TEST (Onsets, ComparisonAllowsOneConstantShiftAndCountsEveryOtherFault)
{
    const std::vector<std::int64_t> reference { 1000, 5000, 9000, 13000 };
    const std::vector<std::int64_t> allowed { 0, 72 };
    const auto compare = [&] (const std::vector<std::int64_t>& candidate) { return compareOnsets (reference, candidate, allowed, 2, 2400, 100000); };

    EXPECT_TRUE (compare (reference).matches());
    const auto shifted = compare ({ 1072, 5072, 9073, 13071 });
    EXPECT_TRUE (shifted.matches()) << shifted.describe();
    EXPECT_EQ (shifted.baseline, 72);

    // Jitter beyond the tolerance, a missing hit, an extra hit.
    const auto jitter = compare ({ 1072, 5080, 9072, 13060 });
    EXPECT_FALSE (jitter.matches());
    EXPECT_EQ (jitter.outsideTolerance, 2);
    EXPECT_EQ (jitter.worstDeviation, -12);
    const auto missing = compare ({ 1000, 9000, 13000 });
    EXPECT_EQ (missing.missing, 1);
    EXPECT_FALSE (missing.matches());
    const auto extra = compare ({ 1000, 3000, 5000, 9000, 13000 });
    EXPECT_EQ (extra.extra, 1);
    EXPECT_FALSE (extra.matches());

    // A constant shift other than the allowed ones is a fault, and nothing to
    // compare never counts as a match; onsets past the end are left out.
    EXPECT_FALSE (compare ({ 1500, 5500, 9500, 13500 }).matches());
    EXPECT_FALSE (compareOnsets ({}, {}, allowed, 2, 2400, 100000).matches());
    const auto cut = compareOnsets (reference, { 1000, 5000 }, allowed, 2, 2400, 8000);
    EXPECT_TRUE (cut.matches()) << cut.describe();
}
