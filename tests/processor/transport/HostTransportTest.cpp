// The song position of each block, whatever shape of position the host reports: full, without
// a song position, only now and then, rounded, broken, or none at all.

#include "processor/HostTransport.h"
#include "support/ScriptedPlayHead.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace
{
using testaudio::ScriptedPlayHead;
using Info = juce::AudioPlayHead::PositionInfo;

// 60 BPM at 32768 Hz: a block of 32768 samples is exactly one beat, so positions stay exact.
constexpr double rate = 32768.0, bpm = 60.0, fallback = 126.0;
constexpr int beatBlock = 32768;

struct Transport
{
    HostTransport transport;
    ScriptedPlayHead head;

    HostTransport::Block next (juce::Optional<Info> info, int numSamples = beatBlock)
    {
        head.next = info;
        return transport.next (&head, rate, fallback, numSamples);
    }
};

TEST (HostTransport, DeviationFromTheExpectedPositionIsRoundingMoveOrJump)
{
    struct Case
    {
        double deviation;
        bool rounding; // the host's rounding, not a move
        bool jumps;    // the build catches up
    };
    const Case cases[] {
        { 0.0, true, false },     { 0.0005, true, false },   { -0.0009, true, false },
        { 0.0011, false, false }, { -0.005, false, false },  { 0.02, false, false },
        { 0.021, false, true },   { -0.021, false, true },   { 3.0, false, true },
    };

    // Started on a whole beat, the position is taken as exact and a rounded one changes
    // nothing; started between beats, the rounded one may be as close as the first: the
    // position moves to the middle between them.
    for (const double start : { 10.0, 10.3 })
        for (const auto& c : cases)
        {
            Transport t;
            const auto first = t.next (ScriptedPlayHead::at (start, bpm));
            EXPECT_TRUE (first.started);
            EXPECT_FALSE (first.jumped);

            const auto second = t.next (ScriptedPlayHead::at (start + 1.0 + c.deviation, bpm));
            EXPECT_TRUE (second.playing);
            EXPECT_FALSE (second.started);
            EXPECT_EQ (second.jumped, c.jumps) << c.deviation;
            const double kept = ! c.rounding ? 1.0 : start == 10.0 ? 0.0 : 0.5;
            EXPECT_DOUBLE_EQ (second.ppq, start + 1.0 + kept * c.deviation) << start << " " << c.deviation;
        }
}

TEST (HostTransport, RoundedPositionsSettleOnTheTrueOneAndStay)
{
    // Ardour's VST3 shape: positions rounded to 1/1920 beat, the first one included, playing
    // from a pre-roll before the song start or before a bar mid-song. Carrying the first
    // position on kept its rounding for good: up to 7 samples here.
    struct Case
    {
        double bpm;
        int block;
        juce::int64 firstSample;
    };
    const Case cases[] {
        { 128.0, 1024, -1024 }, { 128.0, 64, -128 }, { 100.0, 1024, 460800 - 1024 },
        { 100.0, 64, 460800 - 128 }, { 128.0, 512, 1000 }, { 140.0, 256, -300 },
    };
    constexpr double hostRate = 48000.0;

    for (const auto& c : cases)
    {
        HostTransport transport;
        ScriptedPlayHead head;
        const double bps = c.bpm / 60.0 / hostRate;
        double last = 0.0;

        for (int k = 0; k < 3000; ++k)
        {
            const double exact = (double) (c.firstSample + (juce::int64) k * c.block) * bps;
            head.next = ScriptedPlayHead::at (std::round (exact * 1920.0) / 1920.0, c.bpm);
            const auto b = transport.next (&head, hostRate, fallback, c.block);
            ASSERT_TRUE (b.playing);
            EXPECT_FALSE (b.jumped);

            // After a few blocks: within a sample of the true position, and each block follows
            // on from the last within half a sample (the engine keeps its own count then).
            if (k >= 16)
            {
                ASSERT_LT (std::abs (b.ppq - exact) / bps, 0.6) << c.bpm << " " << c.block << " " << k;
                ASSERT_LT (std::abs (b.ppq - last - c.block * bps) / bps, 0.5) << c.bpm << " " << c.block << " " << k;
            }
            last = b.ppq;
        }
    }
}

TEST (HostTransport, ARoundedPreRollEndsOnTheBlockBoundaryAtSongStart)
{
    // Ardour's pre-roll at 1024-sample blocks: 952 samples from -1024, then 72 up to song
    // position 0, then on, each position rounded to 1/1920 beat. Two rounded positions cannot
    // place 0 closer than some samples: the block before it ends there, not before.
    constexpr double hostRate = 48000.0, tempo = 128.0;
    const double bps = tempo / 60.0 / hostRate;
    const auto rounded = [] (double beat) { return std::round (beat * 1920.0) / 1920.0; };

    HostTransport transport;
    ScriptedPlayHead head;
    const auto next = [&] (juce::int64 sample, int numSamples) {
        head.next = ScriptedPlayHead::at (rounded ((double) sample * bps), tempo);
        return transport.next (&head, hostRate, fallback, numSamples);
    };

    next (-1024, 952);
    const auto last = next (-72, 72);
    EXPECT_DOUBLE_EQ (last.ppq + 72 * bps, 0.0);
    const auto songStart = next (0, 1024);
    EXPECT_NEAR (songStart.ppq, 0.0, 1.0e-12);
    EXPECT_FALSE (songStart.jumped);

    // A host that does not round keeps its own position: a pre-roll crossing 0 inside a block.
    HostTransport exact;
    head.next = ScriptedPlayHead::at (-1024 * bps, tempo);
    exact.next (&head, hostRate, fallback, 952);
    head.next = ScriptedPlayHead::at (-72 * bps, tempo);
    EXPECT_DOUBLE_EQ (exact.next (&head, hostRate, fallback, 80).ppq, -72 * bps);
}

TEST (HostTransport, SongPositionDerivedWhenTheHostGivesNone)
{
    struct Case
    {
        const char* shape;
        Info info;
        double ppq;
    };

    Info fromSamples;
    fromSamples.setTimeInSamples (3 * beatBlock); // 3 s at 60 BPM
    fromSamples.setBpm (bpm);
    fromSamples.setIsPlaying (true);

    Info fromSeconds;
    fromSeconds.setTimeInSeconds (2.0);
    fromSeconds.setBpm (bpm);
    fromSeconds.setIsPlaying (true);

    Info fromBarStart;
    fromBarStart.setPpqPositionOfLastBarStart (12.0);
    fromBarStart.setIsPlaying (true);

    Info fromBar;
    fromBar.setBarCount (5);
    fromBar.setTimeSignature (juce::AudioPlayHead::TimeSignature { 3, 4 });
    fromBar.setIsPlaying (true);

    Info fromBarEighths;
    fromBarEighths.setBarCount (2);
    fromBarEighths.setTimeSignature (juce::AudioPlayHead::TimeSignature { 6, 8 });
    fromBarEighths.setIsPlaying (true);

    Info preRoll = ScriptedPlayHead::samplesOnly (-beatBlock / 4, rate, bpm);

    const Case cases[] {
        { "sample position and tempo", fromSamples, 3.0 },
        { "time and tempo", fromSeconds, 2.0 },
        { "bar start", fromBarStart, 12.0 },
        { "bar in 3/4", fromBar, 15.0 },
        { "bar in 6/8", fromBarEighths, 6.0 },
        { "negative sample position", preRoll, -0.25 },
    };

    for (const auto& c : cases)
    {
        Transport t;
        const auto b = t.next (c.info);
        EXPECT_TRUE (b.playing) << c.shape;
        EXPECT_NEAR (b.ppq, c.ppq, 1.0e-12) << c.shape;
    }
}

TEST (HostTransport, AnExactSamplePositionRefinesARoundedSongPosition)
{
    // Ardour's VST3 shape mid-song: the song position rounded to 1/1920 beat, the sample
    // position exact. 1000 samples at 60 BPM and 32768 Hz: 0.030517578125 beat.
    const auto withSamples = [] (double ppq, juce::int64 samples, std::optional<double> tempo) {
        auto info = ScriptedPlayHead::at (ppq, tempo.value_or (0.0));
        info.setTimeInSamples (samples);
        if (! tempo)
            info.setBpm (juce::Optional<double>());
        return info;
    };
    const double exact = 1000.0 / rate;
    const double rounded = std::round (exact * 1920.0) / 1920.0;
    ASSERT_NE (rounded, exact);

    Transport t;
    EXPECT_DOUBLE_EQ (t.next (withSamples (rounded, 1000, bpm)).ppq, exact);

    // After a tempo change the two disagree by far more than a rounding: the song position stands.
    Transport changed;
    EXPECT_DOUBLE_EQ (changed.next (withSamples (rounded + 0.5, 1000, bpm)).ppq, rounded + 0.5);

    // Without the host's tempo the sample position says nothing.
    Transport noTempo;
    EXPECT_DOUBLE_EQ (noTempo.next (withSamples (rounded, 1000, std::nullopt)).ppq, rounded);
}

TEST (HostTransport, BlocksWithoutAPositionContinueTheLastOne)
{
    // The LV2 shape at small blocks: the host reports a position on changes only.
    Transport t;
    const int block = 64;
    const double step = block * 140.0 / 60.0 / rate;

    auto b = t.next (ScriptedPlayHead::samplesOnly (beatBlock, rate, 140.0), block);
    ASSERT_TRUE (b.playing);
    const double start = 140.0 / 60.0;

    for (int k = 1; k < 100; ++k)
    {
        b = t.next ({}, block);
        EXPECT_TRUE (b.playing);
        EXPECT_FALSE (b.started || b.jumped || b.stopped);
        EXPECT_DOUBLE_EQ (b.bpm, 140.0); // the last known tempo, not the fallback
        EXPECT_NEAR (b.ppq, start + k * step, 1.0e-9);
    }

    // Until the host reports a change: here a stop.
    b = t.next (ScriptedPlayHead::samplesOnly (0, rate, 140.0, false), block);
    EXPECT_TRUE (b.stopped);
    b = t.next ({}, block);
    EXPECT_FALSE (b.playing);
    EXPECT_FALSE (b.stopped);
}

TEST (HostTransport, NoTransportRunsStoppedAtTheFallbackTempo)
{
    HostTransport transport;
    auto b = transport.next (nullptr, rate, fallback, 512);
    EXPECT_FALSE (b.playing);
    EXPECT_DOUBLE_EQ (b.bpm, fallback);

    // A play head that has never given a position.
    Transport t;
    b = t.next ({});
    EXPECT_FALSE (b.playing);
    EXPECT_DOUBLE_EQ (b.bpm, fallback);

    // A tempo without a position: the host's tempo, stopped.
    Info tempoOnly;
    tempoOnly.setBpm (100.0);
    tempoOnly.setIsPlaying (true);
    b = t.next (tempoOnly);
    EXPECT_FALSE (b.playing);
    EXPECT_DOUBLE_EQ (b.bpm, 100.0);

    // Playing, then the play head goes away: a stop.
    t.next (ScriptedPlayHead::at (0.0, bpm));
    b = transport.next (nullptr, rate, fallback, 512);
    EXPECT_FALSE (b.playing);
}

TEST (HostTransport, BrokenNumbersCountAsMissing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    for (const double tempo : { nan, inf, -inf, 0.0, -120.0 })
    {
        Transport t;
        const auto b = t.next (ScriptedPlayHead::at (8.0, tempo));
        EXPECT_TRUE (b.playing);
        EXPECT_DOUBLE_EQ (b.bpm, fallback) << tempo;
        EXPECT_TRUE (std::isfinite (b.beatsPerSample));
    }

    for (const double ppq : { nan, inf, -inf, 1.0e300 })
    {
        Transport t;
        const auto b = t.next (ScriptedPlayHead::at (ppq, bpm));
        EXPECT_FALSE (b.playing) << ppq;
        EXPECT_EQ (b.ppq, 0.0);
    }

    // A sample position that would overflow the song.
    Transport t;
    const auto b = t.next (ScriptedPlayHead::samplesOnly (std::numeric_limits<juce::int64>::max(), rate, 1000.0));
    EXPECT_FALSE (b.playing);

    // A tempo far beyond any song is held to a sane one.
    Transport fast;
    EXPECT_LE (fast.next (ScriptedPlayHead::at (0.0, 1.0e12)).bpm, 1000.0);
}

TEST (HostTransport, StartAndStopAreReportedOnce)
{
    Transport t;
    EXPECT_FALSE (t.next (ScriptedPlayHead::at (0.0, bpm, false)).started);
    const auto start = t.next (ScriptedPlayHead::at (2.0, bpm));
    EXPECT_TRUE (start.started);
    EXPECT_FALSE (start.jumped);
    EXPECT_FALSE (t.next (ScriptedPlayHead::at (3.0, bpm)).started);

    const auto stop = t.next (ScriptedPlayHead::at (4.0, bpm, false));
    EXPECT_TRUE (stop.stopped);
    EXPECT_FALSE (stop.playing);
    EXPECT_EQ (stop.ppq, 0.0);
    EXPECT_FALSE (t.next (ScriptedPlayHead::at (4.0, bpm, false)).stopped);
}
} // namespace
