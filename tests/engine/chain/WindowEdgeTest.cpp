// The edges of the build's windows (the drop gap, the gap-tail gate, a chop step) fall on the
// same sample whatever block size the host renders in.

#include "ChainKit.h"

#include <gtest/gtest.h>

using namespace chaintest;

namespace
{
/** First sample from `from` on whose left side is not `level`, or -1. */
int firstChange (const juce::AudioBuffer<float>& b, int from, float level)
{
    for (int i = from; i < b.getNumSamples(); ++i)
        if (b.getSample (0, i) != level)
            return i;
    return -1;
}

struct Edge
{
    const char* name;
    std::function<void (EffectEdition&)> setup;
    double beat;      // where the window starts
    int firstSample;  // samples after that beat's sample where the output first changes
};
} // namespace

TEST (EngineWindowEdges, LandOnTheSameSampleWhateverTheBlockSize)
{
    const Edge edges[] = {
        { "drop gap", [] (EffectEdition& fx) { fx.s.dropGap = 1.0; }, 3.0, 0 },
        { "gap-tail gate", [] (EffectEdition& fx) { fx.s.dropGap = 1.0; fx.s.gapTail = true; }, 3.0, 0 },
        // The Break fill's run starts with a 4 ms fade whose first step is still 1.
        { "break fill", [] (EffectEdition& fx) { fx.s.endFill = 6; }, 3.0, 1 },
    };

    struct Case
    {
        double sampleRate, bpm, startBeat;
    };

    // Early in the song and a thousand bars in, where a host's song position carries rounding.
    for (const auto c : { Case { 48000.0, 120.0, 0.0 }, Case { 44100.0, 147.0, 0.0 }, Case { 48000.0, 120.0, 4000.0 },
                          Case { 44100.0, 147.0, 4000.0 } })
    {
        const double samplesPerBeat = c.sampleRate * 60.0 / c.bpm;
        const int num = (int) (4.0 * samplesPerBeat) - 64; // one bar, stopping before the loop point
        const auto dc = constant (num, 0.25f);

        for (const auto& edge : edges)
        {
            for (int block : { 1, 7, 32, 100, 512 })
            {
                SCOPED_TRACE (std::string (edge.name) + ", " + std::to_string (c.sampleRate) + " Hz from beat "
                              + std::to_string (c.startBeat) + ", block " + std::to_string (block));
                EffectEdition fx (c.sampleRate, c.bpm);
                fx.s.bars = 1;
                edge.setup (fx);
                const auto out = fx.render (dc, block, c.startBeat);

                const int expected = (int) std::llround (edge.beat * samplesPerBeat) + edge.firstSample + fx.engine.lookahead;
                EXPECT_EQ (firstChange (out, fx.engine.lookahead, 0.25f), expected);
            }
        }
    }
}
