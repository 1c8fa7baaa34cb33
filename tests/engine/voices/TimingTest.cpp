#include "EngineTestKit.h"

#include <gtest/gtest.h>

#include <string>

using namespace enginetest;

namespace
{
/** Onsets of a render relative to the chain's own latency (the onset of a hit at sample 0). */
std::vector<int> relativeOnsets (const juce::AudioBuffer<float>& out, int latency)
{
    auto o = onsets (out);
    for (auto& x : o)
        x -= latency;
    return o;
}

int chainLatency (double sampleRate)
{
    ql::Engine e;
    e.prepare (sampleRate, 512);
    auto s = neutralSettings();
    e.setSample (0, makeBurst (100, sampleRate));
    e.setCustomPattern (customHits (s, { 0.0 }));
    const auto out = render (e, s, neutralLanes(), 2048, 512);
    const auto o = onsets (out);
    return o.empty() ? -1 : o.front();
}
} // namespace

TEST (EngineTiming, AHitAtTheBuildStartSoundsExactlyTheLookaheadLate)
{
    ql::Engine e;
    e.prepare (48000.0, 512);
    EXPECT_EQ (e.lookahead, 72);
    EXPECT_EQ (chainLatency (48000.0), e.lookahead);
}

TEST (EngineTiming, HitsStartOnTheirExactSampleWhateverTheBlockSize)
{
    // Tempos where every sixteenth falls exactly on a sample, and ones where none do. The host
    // works out each block's song position from its sample count; some hosts' positions also
    // wobble by a fraction of a sample from block to block.
    struct Case
    {
        double sampleRate, bpm;
        double wobbleSamples;
    };

    const Case cases[] = { { 48000.0, 120.0, 0.0 }, { 44100.0, 147.0, 0.0 }, { 44100.0, 125.0, 0.0 },
                           { 48000.0, 137.0, 0.0 }, { 48000.0, 120.0, 0.3 }, { 44100.0, 147.0, 0.3 } };

    for (const auto& c : cases)
    {
        const int latency = chainLatency (c.sampleRate);
        const double samplesPerBeat = c.sampleRate * 60.0 / c.bpm;

        for (int block : { 1, 7, 32, 100, 512 })
        {
            SCOPED_TRACE ("rate " + std::to_string (c.sampleRate) + " bpm " + std::to_string (c.bpm) + " wobble "
                          + std::to_string (c.wobbleSamples) + " block " + std::to_string (block));
            ql::Engine e;
            e.prepare (c.sampleRate, 512);
            auto s = neutralSettings();
            s.bars = 4;
            s.pattern = (int) ql::Pattern::straight16;
            e.setSample (0, makeBurst (100, c.sampleRate));
            const auto lanes = neutralLanes();

            const int total = (int) (16.0 * samplesPerBeat);
            juce::AudioBuffer<float> out (2, total);
            out.clear();
            for (int pos = 0; pos < total; pos += block)
            {
                const int n = std::min (block, total - pos);
                const double wobble = c.wobbleSamples * std::sin (0.37 * pos) / samplesPerBeat;
                const double beat = (double) pos / c.sampleRate * c.bpm / 60.0 + wobble;
                e.process ({ &out, pos, n, beat, c.bpm, true }, s, lanes);
            }
            const auto o = relativeOnsets (out, latency);

            ASSERT_EQ (o.size(), 64u);
            for (size_t i = 0; i < o.size(); ++i)
                ASSERT_EQ (o[i], (int) std::floor (0.25 * (double) i * samplesPerBeat + 1e-6)) << "hit " << i;
        }
    }
}

TEST (EngineTiming, ChunkCrossingTheLoopPointTriggersBothEnds)
{
    const int latency = chainLatency (48000.0);
    ql::Engine e;
    e.prepare (48000.0, 512);
    auto s = neutralSettings();
    s.bars = 4;
    e.setSample (0, makeBurst (100));
    e.setCustomPattern (customHits (s, { 0.005, 8.0, 15.995 }));

    // 0.05 beat from 15.99: the hit at 15.995 after 120 samples, the one at 0.005 after 360.
    const auto o = relativeOnsets (render (e, s, neutralLanes(), 1200, 1200, 120.0, 15.99), latency);
    ASSERT_EQ (o.size(), 2u);
    EXPECT_EQ (o[0], 120);
    EXPECT_EQ (o[1], 360);
}

TEST (EngineTiming, HitsInsideTheDropGapNeverStart)
{
    ql::Engine e;
    e.prepare (48000.0, 512);
    auto s = neutralSettings();
    s.bars = 4;
    s.dropGap = 1.0;
    e.setSample (0, makeBurst (48000));
    e.setCustomPattern (customHits (s, { 14.999, 15.0, 15.5 }));

    render (e, s, neutralLanes(), 24000, 512, 120.0, 14.9);
    EXPECT_DOUBLE_EQ (e.lastTriggerBeat, 14.999);
    EXPECT_EQ (e.activeVoiceCount(), 1);
}

TEST (EngineTiming, AHitMetByTwoWindowsStartsOnce)
{
    ql::Engine e;
    e.prepare (48000.0, 512);
    auto s = neutralSettings();
    e.setSample (0, makeBurst (48000));
    e.setCustomPattern (customHits (s, { 1.0 }));

    const auto lanes = neutralLanes();
    juce::AudioBuffer<float> out (2, 512);
    e.process ({ &out, 0, 512, 0.99, 120.0, true }, s, lanes);
    // The next segment starts a little before the end of the previous window.
    e.process ({ &out, 0, 512, 0.995, 120.0, true }, s, lanes);
    EXPECT_EQ (e.activeVoiceCount(), 1);

    // The next pass, a bar later, starts it again.
    ql::EngineTestAccess::sampleClock (e) += 96000;
    e.process ({ &out, 0, 512, 4.99, 120.0, true }, s, lanes);
    EXPECT_EQ (e.activeVoiceCount(), 2);
}

TEST (EngineTiming, CatchUpStartsOnlySlightlyLateHits)
{
    struct Case
    {
        double late;
        bool expectVoice;
    };

    // At 120 bpm and 48 kHz the limit is 40 ms = 0.08 beat.
    for (const auto c : { Case { 0.05, true }, Case { 0.079, true }, Case { 0.09, false }, Case { 0.2, false } })
    {
        ql::Engine e;
        e.prepare (48000.0, 512);
        auto s = neutralSettings();
        e.setSample (0, makeBurst (48000));
        e.setCustomPattern (customHits (s, { 1.0 }));
        e.resyncPending = true;

        juce::AudioBuffer<float> out (2, 16);
        e.process ({ &out, 0, 16, 1.0 + c.late, 120.0, true }, s, neutralLanes());
        EXPECT_FALSE (e.resyncPending);
        EXPECT_EQ (e.activeVoiceCount(), c.expectVoice ? 1 : 0) << "late " << c.late;
    }
}

TEST (EngineTiming, CatchUpRestartsAHeldNoteMidway)
{
    ql::Engine e;
    e.prepare (48000.0, 512);
    auto s = neutralSettings();
    s.bars = 2;
    e.setSample (0, makeBurst (96000));
    e.setCustomPattern (customHits (s, { 0.0 }, 4.0));
    e.resyncPending = true;

    juce::AudioBuffer<float> out (2, 1);
    e.process ({ &out, 0, 1, 1.0, 120.0, true }, s, neutralLanes());

    ASSERT_EQ (e.activeVoiceCount(), 1);
    const auto& v = ql::EngineTestAccess::voices (e)[0];
    EXPECT_NEAR (v.pos, 24000.0 + 1.0, 1e-6); // one sample rendered after the jump
    EXPECT_NEAR (v.gateSamples, 4 * 24000.0 - 24000.0, 1e-6);
    EXPECT_TRUE (v.fadeIn);
    EXPECT_DOUBLE_EQ (e.lastTriggerBeat, 0.0);
}

TEST (EngineTiming, CatchUpPastTheWindowStartsNothingUnlessTheSlotLoops)
{
    for (bool loop : { false, true })
    {
        ql::Engine e;
        e.prepare (48000.0, 512);
        auto s = neutralSettings();
        s.slots[0].loop = loop;
        e.setSample (0, makeBurst (12000));
        e.setCustomPattern (customHits (s, { 0.0 }, 3.0));
        e.resyncPending = true;

        juce::AudioBuffer<float> out (2, 1);
        e.process ({ &out, 0, 1, 1.0, 120.0, true }, s, neutralLanes());
        EXPECT_EQ (e.activeVoiceCount(), loop ? 1 : 0);

        if (loop)
        {
            // 24000 samples into an 11999-sample loop span with a 1440-sample (30 ms) crossfade.
            const double w = 11999.0, x = 1440.0;
            EXPECT_NEAR (ql::EngineTestAccess::voices (e)[0].pos, x + std::fmod (24000.0 - x, w - x) + 1.0, 1e-6);
        }
    }
}

TEST (EngineTiming, ABuildRestartedOrStoppedInsideAChunkDropsTheHitsWaitingInIt)
{
    // A hit 10 samples into a control chunk starts its voice with the chunk's first part; the
    // call ends 5 samples in, or just before the hit. Where the next call plays on, the voice
    // sounds; where the build starts afresh there (a trigger restarts it while the song plays
    // on; a bounce's tail holds the build's end) or the transport stops, it never does.
    enum Next { playsOn, restarts, stops };
    for (const int callEnd : { 5, 10 })
    {
        for (const auto next : { playsOn, restarts, stops })
        {
            SCOPED_TRACE (std::to_string ((int) next) + " after " + std::to_string (callEnd));
            ql::Engine e;
            e.prepare (48000.0, 512);
            auto s = neutralSettings();
            e.setSample (0, makeBurst (48000));
            const double beatsPerSample = 1.0 / 24000.0, chunkStart = 750 * ql::controlChunkSize * beatsPerSample;
            e.setCustomPattern (customHits (s, { chunkStart + 10 * beatsPerSample }));

            const auto lanes = neutralLanes();
            juce::AudioBuffer<float> out (2, 30000);
            out.clear();
            const int first = 750 * ql::controlChunkSize + callEnd;
            e.process ({ &out, 0, first, 0.0, 120.0, true, 0.0 }, s, lanes);
            ASSERT_EQ (e.activeVoiceCount(), 1); // waiting for its sample

            if (next == stops)
                e.stopTransport();
            const double song = first * beatsPerSample;
            e.process ({ &out, first, 2000, next == restarts ? 2.5 : song, 120.0, next != stops, song }, s, lanes);
            EXPECT_EQ (e.activeVoiceCount(), next == playsOn ? 1 : 0);
            EXPECT_EQ (out.getMagnitude (0, first, 2000) > 0.0f, next == playsOn);
        }
    }
}
