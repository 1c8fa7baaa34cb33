// A start or a jump anywhere renders what a fresh start at that position renders: stopped blocks
// before it, or the music that played before a jump, leave nothing behind.

#include "support/HostRender.h"
#include "support/JuceEnvironment.h"

#include <gtest/gtest.h>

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
