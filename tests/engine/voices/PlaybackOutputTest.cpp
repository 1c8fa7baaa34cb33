// The engine's output in each playback mode against a fixture rendered by the engine before its
// voice renderer and effect stages were rewritten for speed. The builds below keep every voice
// edge busy (fades, attack, decay, gate release and tail, loop crossfades, reverse reads, grains
// at window edges, glide on a moving pitch line, chop pitch, end fill, voice stealing) in
// Repitch, Warp and Formant. Repitch voices through a neutral chain must match bit for bit; Warp
// and Formant voices (whose grain maths runs in a different precision now) and everything through
// the default effect chain (reverb, echo, compressor, limiter, automatic gain) must keep a dense
// spread of sampled values, the peak and the RMS of every 4096-sample block within 1e-5.
//
// Writing the fixture: VELLICOR_WRITE_PLAYBACK_FIXTURE=<file> test_engine_voices
//     --gtest_filter='PlaybackOutput.*' renders the cases and writes them there instead of comparing.

#include "EngineTestKit.h"
#include "engine/ChopPatterns.h"
#include "support/OutputFixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace enginetest;

namespace
{

/** A tone with deterministic noise on it, so that every interpolated read shows in the output. */
std::shared_ptr<const ql::SampleData> makeSource (double seconds, double rate, int channels, double hz, bool withPeriod,
                                                  std::uint32_t seed)
{
    auto s = std::make_shared<ql::SampleData>();
    const int frames = (int) (seconds * rate);
    s->audio.setSize (channels, frames);
    s->sampleRate = rate;
    s->period = withPeriod ? rate / hz : 0.0;
    std::uint32_t state = seed;
    for (int ch = 0; ch < channels; ++ch)
    {
        for (int i = 0; i < frames; ++i)
        {
            state = state * 1664525u + 1013904223u;
            const float noise = (float) (state >> 8) / (float) (1u << 24) - 0.5f;
            const double tone = std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / rate + 0.7 * ch);
            s->audio.setSample (ch, i, 0.45f * (float) tone + 0.1f * noise);
        }
    }
    return s;
}

struct Case
{
    std::string name;
    int mode;             // 0 Repitch, 1 Warp, 2 Formant
    bool chain;           // the default effect chain instead of a neutral one
    int outputChannels;
    double rate;
};

/** Renders one case: a two-bar build of sixteenths over five slots, all in the case's mode. */
juce::AudioBuffer<float> renderCase (const Case& k)
{
    ql::Engine engine;
    engine.prepare (k.rate, 480);

    ql::Settings s = k.chain ? ql::Settings() : neutralSettings();
    s.bars = 2;
    s.pattern = 1; // "Straight 1/16"
    s.gate = 0.6f;
    s.glide = true;
    s.pitchAmt = 0.6f;
    s.chopRow[1] = true;
    s.endFill = 2;
    s.glitch = 0.9f;
    s.dropGap = 0.0;

    const auto slot = [&] (int i) -> ql::SlotSettings& { return s.slots[(size_t) i]; };
    for (int i = 0; i < ql::numSlots; ++i)
    {
        slot (i).level = 0.5f;
        slot (i).mode = k.mode;
    }
    engine.setSample (0, makeSource (1.5, 48000.0, 2, 220.0, true, 1u));
    engine.setSample (1, makeSource (1.2, 44100.0, 1, 330.0, false, 2u));
    slot (1).start = 0.25f;
    slot (1).length = 0.5f;
    slot (1).reverse = true;
    slot (1).attack = 0.02f;
    slot (1).decay = 0.4f;
    engine.setSample (2, makeSource (1.0, 48000.0, 2, 147.0, true, 3u));
    slot (2).start = 0.1f;
    slot (2).length = 0.3f;
    slot (2).loop = true;
    slot (2).release = 0.1f;
    engine.setSample (3, makeSource (0.8, 96000.0, 2, 440.0, true, 4u));
    slot (3).pitch = 7.0f;
    slot (3).release = 0.3f;
    engine.setSample (4, makeSource (0.15, 48000.0, 1, 110.0, true, 5u));
    slot (4).pitch = -12.0f;
    slot (4).attack = 0.005f;
    slot (4).reverse = true;

    auto chops = std::make_shared<ql::ChopPattern>();
    ql::generateChops (5, 2, 7u, *chops);
    engine.setChopPattern (chops);

    auto lanes = neutralLanes();
    lanes.on[ql::lanePitch] = true;
    lanes.drawn[ql::lanePitch] = true;
    for (int i = 0; i < ql::laneResolution; ++i)
        lanes.curves[ql::lanePitch][(size_t) i] = 0.5f + 0.4f * (float) std::sin (i * 0.02);

    const double bpm = 120.0;
    const int total = (int) (s.bars * 4 * 60.0 / bpm * k.rate);
    juce::AudioBuffer<float> out (k.outputChannels, total);
    out.clear();
    for (int pos = 0; pos < total; pos += 480)
    {
        const int n = std::min (480, total - pos);
        const double beat = (double) pos / k.rate * bpm / 60.0;
        engine.process ({ &out, pos, n, beat, bpm, true, beat }, s, lanes);
    }
    return out;
}

std::vector<Case> cases()
{
    std::vector<Case> list;
    const char* modes[] = { "repitch", "warp", "formant" };
    for (int mode = 0; mode < 3; ++mode)
    {
        list.push_back ({ std::string (modes[mode]) + "/voices", mode, false, 2, 48000.0 });
        list.push_back ({ std::string (modes[mode]) + "/mono-44k", mode, false, 1, 44100.0 });
        list.push_back ({ std::string (modes[mode]) + "/chain", mode, true, 2, 48000.0 });
    }
    return list;
}

// About one sample in 90 of a stereo case, so a fault in a grain shows in many of its values.
constexpr int sampledValues = 4096;

std::string fixturePath() { return VELLICOR_SOURCE_DIR "/tests/engine/voices/playback-output.txt"; }

} // namespace

TEST (PlaybackOutput, EachModeMatchesTheRenderBeforeTheSpeedWork)
{
    // Repitch voices through a neutral chain: the same samples, bit for bit.
    outputfixture::compareWithFixture (
        cases(), fixturePath(), "VELLICOR_WRITE_PLAYBACK_FIXTURE",
        "# Engine output per playback mode, rendered before the voice renderer was rewritten for speed\n"
        "# (tests/engine/voices/PlaybackOutputTest.cpp): case, hash of the samples, peak, block RMS, sampled values.\n",
        sampledValues, renderCase, [] (const Case& k) { return k.mode == 0 && ! k.chain; });
}
