// The three-band split against the library crossovers it stands in for: the same samples, bit for
// bit, over blocks of every awkward length (shorter than its internal skew, odd, long), with the
// crossovers moving between blocks, at the usual rates.

#include "engine/dsp/ThreeBandSplit.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
/** The library's three filters per channel, run sample by sample as the stages ran them before. */
struct LibrarySplit
{
    // lowSplit splits the input at the low crossover, highSplit splits its upper part at the high
    // crossover, and allPass gives the low band the same phase shift as the two bands above it.
    juce::dsp::LinkwitzRileyFilter<float> lowSplit, highSplit, allPass;

    explicit LibrarySplit (double rate)
    {
        lowSplit.setType (juce::dsp::LinkwitzRileyFilterType::lowpass);
        highSplit.setType (juce::dsp::LinkwitzRileyFilterType::lowpass);
        allPass.setType (juce::dsp::LinkwitzRileyFilterType::allpass);
        // The spec is the sample rate, a largest block of 512 and two channels.
        for (auto* f : { &lowSplit, &highSplit, &allPass })
            f->prepare ({ rate, 512, 2 });
    }

    void setCrossovers (float lowHz, float highHz)
    {
        lowSplit.setCutoffFrequency (lowHz);
        highSplit.setCutoffFrequency (highHz);
        allPass.setCutoffFrequency (highHz);
    }

    void process (int channel, float x, float& low, float& mid, float& high)
    {
        float low1 = 0, rest = 0;
        lowSplit.processSample (channel, x, low1, rest);
        highSplit.processSample (channel, rest, mid, high);
        low = allPass.processSample (channel, low1);
    }
};

// Compares bit patterns, so only identical floats match, and -0.0 differs from 0.0.
bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (a)) == 0; }
} // namespace

TEST (ThreeBandSplit, SameSamplesAsTheLibraryCrossoversOverAnyBlockLength)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        ql::ThreeBandSplit split;
        split.prepare (rate);
        LibrarySplit reference (rate);

        std::uint32_t seed = 5u;
        // A linear congruential step from a fixed seed, so the noise repeats each run; its top 24
        // bits scale to [-0.5, 0.5).
        const auto noise = [&seed]
        {
            seed = seed * 1664525u + 1013904223u;
            return (float) (seed >> 8) / (float) (1u << 24) - 0.5f;
        };

        // Lengths include 0 and odd sizes, so state must carry across blocks of any size, an empty
        // one included.
        const int lengths[] = { 1, 2, 3, 4, 5, 7, 32, 64, 0, 31, 17 };
        int block = 0, mismatches = 0;
        for (int round = 0; round < 40; ++round)
            for (int n : lengths)
            {
                // Low cycles through 80 to 200 Hz in 10 Hz steps and high through 1500 to 3000 Hz
                // in 250 Hz steps, so both change every block.
                const float lowHz = 80.0f + 10.0f * (float) (block % 13);
                const float highHz = 1500.0f + 250.0f * (float) (block % 7);
                ++block;
                split.setLowCrossover (lowHz);
                split.setHighCrossover (highHz);
                reference.setCrossovers (lowHz, highHz);

                std::vector<float> in[2], bands[6];
                for (auto& v : in)
                    for (int i = 0; i < n; ++i)
                        v.push_back (noise());
                for (auto& v : bands)
                    v.assign ((size_t) n, 0.0f);
                // Band pairs are low, mid and high, each left then right, matching bands[c],
                // bands[2 + c] and bands[4 + c] below.
                split.process (in[0].data(), in[1].data(), n,
                               { { bands[0].data(), bands[1].data() }, { bands[2].data(), bands[3].data() },
                                 { bands[4].data(), bands[5].data() } });

                // The reference replays the block after the split has run it, which works because
                // each channel keeps its own filter state.
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < n; ++i)
                    {
                        float low, mid, high;
                        reference.process (c, in[c][(size_t) i], low, mid, high);
                        // A sample counts once if any of its three bands differs.
                        mismatches += sameBits (low, bands[c][(size_t) i]) && sameBits (mid, bands[2 + c][(size_t) i])
                                              && sameBits (high, bands[4 + c][(size_t) i])
                                          ? 0 : 1;
                    }
            }
        EXPECT_EQ (mismatches, 0);
    }
}

TEST (ThreeBandSplit, ASilentChannelStaysAtRest)
{
    // A mono user feeds the right side zeros: it must give exact zeros, whatever the left does.
    ql::ThreeBandSplit split;
    split.prepare (48000.0);
    split.setLowCrossover (150.0f);
    split.setHighCrossover (2500.0f);
    std::vector<float> left (64), silence (64, 0.0f), bands[6];
    for (int i = 0; i < 64; ++i)
        left[(size_t) i] = i % 2 == 0 ? 0.9f : -0.9f;
    // Outputs start at 1.0 so a sample the split leaves unwritten cannot pass as zero.
    for (auto& v : bands)
        v.assign (64, 1.0f);
    split.process (left.data(), silence.data(), 64,
                   { { bands[0].data(), bands[1].data() }, { bands[2].data(), bands[3].data() },
                     { bands[4].data(), bands[5].data() } });
    for (int i = 0; i < 64; ++i)
    {
        ASSERT_EQ (bands[1][(size_t) i], 0.0f);
        ASSERT_EQ (bands[3][(size_t) i], 0.0f);
        ASSERT_EQ (bands[5][(size_t) i], 0.0f);
    }
    // The left low band is nonzero, so the split did run on this block.
    EXPECT_NE (bands[0][10], 0.0f);
}
