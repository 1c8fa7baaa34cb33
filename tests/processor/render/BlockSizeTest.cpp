// The output does not depend on how the host cuts its blocks: every factory preset, and the
// effect edition over a steady tone, render the same samples at any block size, across the
// build's last bar, its loop point and into the next pass, at tempos that put the beats
// between the control chunks.

#include "state/FactoryPresets.h"
#include "support/HostRender.h"
#include "support/JuceEnvironment.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
using Edition = QuillonAudioProcessor::Edition;
using testaudio::HostRun;

// Identical but for float summation order: a difference 120 dB below the signal at most.
constexpr double sameDb = -120.0;

struct Timing
{
    double sampleRate, bpm;
};

/** Renders `beats` beats from song beat `from` with blocks of `block` samples. */
std::vector<float> render (QuillonAudioProcessor& p, Timing t, int block, double from, double beats)
{
    HostRun run;
    run.sampleRate = t.sampleRate;
    run.bpm = t.bpm;
    run.block = block;
    run.toneInput = p.isEffectEdition();
    run.transport = { { true, from, testaudio::blocksFor (beats, run, 128) } };
    return testaudio::hostRender (p, run);
}

/** The first `n` values of v. */
std::vector<float> head (std::vector<float> v, size_t n)
{
    v.resize (std::min (v.size(), n));
    return v;
}
} // namespace

// Each preset from the start of its last bar (a start renders as a fresh start there) across
// the loop point, at 4096-, 441- and 100-sample blocks; rates and tempos take turns.
TEST (BlockSize, EveryFactoryPresetRendersTheSameAtAnyBlockSize)
{
    constexpr std::array<Timing, 3> timings { { { 44100.0, 126.0 }, { 48000.0, 147.0 }, { 44100.0, 173.3 } } };
    const auto& rows = ql::presets();

    QuillonAudioProcessor p (Edition::instrument);

    for (int index = 0; index < (int) rows.size(); ++index)
    {
        p.applyFactoryPreset (index);
        const double buildBeats = 4.0 * p.makeSettings().bars;
        const auto timing = timings[(size_t) index % timings.size()];
        const double from = buildBeats - 1.5, beats = 2.5;

        // The echo line and tape ring are sized on prepare for the tempo last played and grow on
        // the message thread after a change, which this test runs no loop for: a short run at
        // this tempo first, as a host that played at it before.
        render (p, timing, 4096, from, 0.25);

        const auto reference = render (p, timing, 4096, from, beats);
        for (const int block : { 441, 100 })
        {
            const auto other = render (p, timing, block, from, beats);
            const auto n = std::min (reference.size(), other.size());
            ASSERT_GT (n, (size_t) (2.0 * beats * 60.0 / timing.bpm * timing.sampleRate));
            EXPECT_LT (testaudio::nullDb (head (reference, n), head (other, n)), sameDb)
                << index << " " << rows[(size_t) index].name << ", block " << block << ": first difference at sample "
                << testaudio::firstDifference (reference, other, 1.0e-6f) / 2;
        }
    }
}

// The start-up build of both editions, the whole build and into the next pass, at every block
// size from single samples up.
TEST (BlockSize, WholeBuildsRenderTheSameAtEveryBlockSize)
{
    for (const auto edition : { Edition::instrument, Edition::effect })
    {
        QuillonAudioProcessor p (edition);
        auto* length = p.apvts.getParameter ("length");
        length->setValueNotifyingHost (length->convertTo0to1 (1.0f)); // 2 bars

        for (const auto timing : { Timing { 48000.0, 126.0 }, Timing { 44100.0, 173.3 } })
        {
            const auto reference = render (p, timing, 1024, 0.0, 10.0);
            for (const int block : { 1, 7, 100, 441, 512, 1000, 4096 })
            {
                const auto other = render (p, timing, block, 0.0, 10.0);
                const auto n = std::min (reference.size(), other.size());
                EXPECT_LT (testaudio::nullDb (head (reference, n), head (other, n)), sameDb)
                    << (p.isEffectEdition() ? "effect" : "instrument") << " at " << timing.bpm << " BPM, block "
                    << block << ": first difference at sample " << testaudio::firstDifference (reference, other, 1.0e-6f) / 2;
            }
        }
    }
}
