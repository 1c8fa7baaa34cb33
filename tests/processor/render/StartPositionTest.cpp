// A start or a jump anywhere renders what a fresh start at that position renders: stopped blocks
// before it, or the music that played before a jump, leave nothing behind.

#include "state/FactoryPresets.h"
#include "support/HostRender.h"
#include "support/JuceEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
using Edition = QuillonAudioProcessor::Edition;
using testaudio::HostRun;
using testaudio::TransportStretch;

struct StartCase
{
    const char* name;
    Edition edition;
    int preset;                 // factory preset applied first, -1 for the start-up state
    std::vector<TransportStretch> before; // what the host did before starting at bar 5
};

std::vector<float> fromBar5 (const StartCase& c, int block, double bpm)
{
    QuillonAudioProcessor p (c.edition);
    if (c.preset >= 0)
        p.applyFactoryPreset (c.preset);

    HostRun run;
    run.block = block;
    run.bpm = bpm;
    run.toneInput = c.edition == Edition::effect;
    run.transport = c.before;
    run.transport.push_back ({ true, 16.0, testaudio::blocksFor (12.0, run, 256) });
    return testaudio::hostRender (p, run, c.before.size());
}
} // namespace

TEST (StartPosition, StartAtBar5RendersAsAFreshStartThere)
{
    const std::vector<StartCase> cases {
        { "stopped blocks", Edition::instrument, -1, { { false, 0.0, 7 } } },
        { "one stopped block", Edition::instrument, -1, { { false, 0.0, 1 } } },
        { "jump while rolling", Edition::instrument, -1, { { true, 0.0, 40 } } },
        { "stop, then start", Edition::instrument, -1, { { true, 0.0, 40 }, { false, 0.0, 3 } } },
        { "effect, stopped blocks", Edition::effect, -1, { { false, 0.0, 7 } } },
        { "effect, jump while rolling", Edition::effect, -1, { { true, 0.0, 40 } } },
    };

    for (const auto& c : cases)
    {
        const StartCase fresh { c.name, c.edition, c.preset, {} };
        const auto expected = fromBar5 (fresh, 441, 147.0);
        const auto actual = fromBar5 (c, 441, 147.0);

        ASSERT_EQ (expected.size(), actual.size()) << c.name;
        EXPECT_LT (testaudio::nullDb (expected, actual), -120.0)
            << c.name << ": first difference at sample " << testaudio::firstDifference (expected, actual, 1.0e-6f) / 2;
    }
}

namespace
{
/** The factory preset of that name, -1 for the start-up state. */
int presetIndex (const char* name)
{
    const auto& rows = ql::presets();
    for (size_t i = 0; i < rows.size(); ++i)
        if (std::string (rows[i].name) == name)
            return (int) i;
    ADD_FAILURE() << "no preset " << name;
    return -1;
}

/** The first interleaved index past fromA and fromB at which a and b hold different bits, or -1. */
long firstBitDifference (const std::vector<float>& a, size_t fromA, const std::vector<float>& b, size_t fromB)
{
    const auto n = std::min (a.size() - fromA, b.size() - fromB);
    for (size_t i = 0; i < n; ++i)
        if (std::memcmp (&a[fromA + i], &b[fromB + i], sizeof (float)) != 0)
            return (long) i;
    return -1;
}

double rms (const std::vector<float>& v)
{
    double sum = 0.0;
    for (const float x : v)
        sum += (double) x * x;
    return v.empty() ? 0.0 : std::sqrt (sum / (double) v.size());
}
} // namespace

// From one beat after a start on, the samples are those of a start on the beat itself, to the
// bit, however far before it the transport started (within the chunk that holds the beat or
// many chunks earlier), whatever the host's block size, and after a jump while playing: across
// the build's loop point too, whose hit no longer depends on where the song was started.
TEST (StartPosition, EarlierStartsAndJumpsRenderTheSameSamplesFromABeatOn)
{
    constexpr double rate = 48000.0, bpm = 140.0, beat = 8.0, beats = 26.0; // on past the loop point at 32
    constexpr double beatsPerSample = bpm / 60.0 / rate;
    const auto startAt = [] (double startBeat) { return TransportStretch { true, startBeat, 0 }; };

    struct Start
    {
        const char* name;
        int early;                 // samples before the beat
        int block;
        std::vector<TransportStretch> before; // what the host played first
    };
    const std::vector<Start> starts {
        { "1 sample early", 1, 64, {} },
        { "7 samples early", 7, 333, {} },
        { "16 samples early", 16, 1024, {} },
        { "31 samples early", 31, 2048, {} },
        { "1000 samples early", 1000, 100, {} },
        { "a jump while playing, 21 samples early", 21, 512, { { true, 2.5, 30 } } },
    };

    for (const char* build : { "", "Filter Wobble Rise", "Chop Tape Drop", "Dub Chord Steps" })
    {
        SCOPED_TRACE (*build != 0 ? build : "start-up build");
        const auto render = [&] (const Start* s) {
            QuillonAudioProcessor p (Edition::instrument);
            if (*build != 0)
                p.applyFactoryPreset (presetIndex (build));
            HostRun run;
            run.sampleRate = rate;
            run.bpm = bpm;
            run.block = s != nullptr ? s->block : 1024;
            if (s != nullptr)
                run.transport = s->before;
            auto start = startAt (beat - (s != nullptr ? s->early : 0) * beatsPerSample);
            start.blocks = testaudio::blocksFor (beats, run, 256);
            run.transport.push_back (start);
            return testaudio::hostRender (p, run, run.transport.size() - 1);
        };

        const auto onTheBeat = render (nullptr);
        const auto oneBeatOn = (size_t) std::ceil (1.0 / beatsPerSample);
        ASSERT_GT (rms (onTheBeat), 0.01);

        for (const auto& s : starts)
        {
            const auto earlier = render (&s);
            const auto from = 2 * oneBeatOn, fromEarlier = 2 * (oneBeatOn + (size_t) s.early);
            ASSERT_GT (earlier.size(), fromEarlier + 2 * (size_t) (23.0 / beatsPerSample)) << s.name;
            const auto diff = firstBitDifference (onTheBeat, from, earlier, fromEarlier);
            EXPECT_EQ (diff, -1) << s.name << ": first difference " << diff / 2 << " samples after beat 9, "
                                 << testaudio::nullDb ({ onTheBeat.begin() + (long) from, onTheBeat.end() },
                                                       { earlier.begin() + (long) fromEarlier, earlier.end() })
                                 << " dB";
        }
    }
}
