// The engine's output in each playback mode against a fixture rendered by the engine before its
// voice renderer and effect stages were rewritten for speed. The builds below keep every voice
// edge busy (fades, attack, decay, gate release and tail, loop crossfades, reverse reads, grains
// at window edges, glide on a moving pitch line, chop pitch, end fill, voice stealing) in
// Repitch, Warp and Formant. Voices through a neutral chain must match bit for bit; through the
// default effect chain (reverb, echo, compressor, limiter, automatic gain) every sampled value, the
// peak and the RMS of every 4096-sample block must lie within 1e-5.
//
// Writing the fixture: VELLICOR_WRITE_PLAYBACK_FIXTURE=<file> test_engine_voices
//     --gtest_filter='PlaybackOutput.*' renders the cases and writes them there instead of comparing.

#include "EngineTestKit.h"
#include "engine/ChopPatterns.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

using namespace enginetest;

namespace
{
constexpr int numSampled = 256;
constexpr int blockSize = 4096;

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
        engine.process (out, pos, n, beat, bpm, true, s, lanes, nullptr, beat);
    }
    return out;
}

/** What the fixture keeps of one rendered case. */
struct Summary
{
    std::uint64_t hash = 0;
    double peak = 0.0;
    std::vector<double> blockRms;
    std::vector<double> sampled;
};

Summary summarise (const juce::AudioBuffer<float>& out)
{
    Summary m;
    std::uint64_t h = 1469598103934665603ull;
    const int n = out.getNumSamples();
    for (int ch = 0; ch < out.getNumChannels(); ++ch)
    {
        const float* x = out.getReadPointer (ch);
        for (int i = 0; i < n; ++i)
        {
            std::uint32_t bits;
            std::memcpy (&bits, x + i, sizeof (bits));
            h = (h ^ bits) * 1099511628211ull;
            m.peak = std::max (m.peak, (double) std::abs (x[i]));
        }
        for (int b = 0; b < n; b += blockSize)
        {
            double acc = 0.0;
            const int e = std::min (n, b + blockSize);
            for (int i = b; i < e; ++i)
                acc += (double) x[i] * x[i];
            m.blockRms.push_back (std::sqrt (acc / (e - b)));
        }
    }
    m.hash = h;
    for (int k = 0; k < numSampled; ++k)
    {
        const int ch = k % out.getNumChannels();
        const int i = (int) ((std::int64_t) k * 7919 * 97 % n);
        m.sampled.push_back (out.getSample (ch, i));
    }
    return m;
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

std::string fixturePath() { return VELLICOR_SOURCE_DIR "/tests/engine/voices/playback-output.txt"; }

void writeFixture (const char* path)
{
    std::ofstream f (path);
    f << "# Engine output per playback mode, rendered before the voice renderer was rewritten for speed\n"
         "# (tests/engine/voices/PlaybackOutputTest.cpp): case, hash of the samples, peak, block RMS, sampled values.\n";
    char buffer[64];
    for (const auto& k : cases())
    {
        const auto m = summarise (renderCase (k));
        std::snprintf (buffer, sizeof (buffer), "%016" PRIx64, m.hash);
        f << k.name << ' ' << buffer;
        const auto put = [&] (double v) { std::snprintf (buffer, sizeof (buffer), " %.17g", v); f << buffer; };
        put (m.peak);
        f << ' ' << m.blockRms.size();
        for (auto v : m.blockRms)
            put (v);
        f << ' ' << m.sampled.size();
        for (auto v : m.sampled)
            put (v);
        f << '\n';
    }
}

std::map<std::string, Summary> readFixture()
{
    std::map<std::string, Summary> result;
    std::ifstream f (fixturePath());
    std::string line;
    while (std::getline (f, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream in (line);
        std::string name, hash;
        Summary m;
        size_t count = 0;
        in >> name >> hash >> m.peak >> count;
        m.hash = std::strtoull (hash.c_str(), nullptr, 16);
        m.blockRms.resize (count);
        for (auto& v : m.blockRms)
            in >> v;
        in >> count;
        m.sampled.resize (count);
        for (auto& v : m.sampled)
            in >> v;
        if (in)
            result[name] = m;
    }
    return result;
}
} // namespace

TEST (PlaybackOutput, EachModeMatchesTheRenderBeforeTheSpeedWork)
{
    if (const char* path = std::getenv ("VELLICOR_WRITE_PLAYBACK_FIXTURE"))
    {
        writeFixture (path);
        GTEST_SKIP() << "fixture written to " << path;
    }

    const auto fixture = readFixture();
    ASSERT_EQ (fixture.size(), cases().size()) << "missing or short fixture " << fixturePath();

    for (const auto& k : cases())
    {
        SCOPED_TRACE (k.name);
        const auto& before = fixture.at (k.name);
        const auto now = summarise (renderCase (k));
        ASSERT_GT (before.peak, 0.05); // the build is audible: the comparison means something

        if (! k.chain)
        {
            // Voices through a neutral chain: the same samples, bit for bit.
            EXPECT_EQ (now.hash, before.hash);
        }

        const double tolerance = 1.0e-5;
        EXPECT_NEAR (now.peak, before.peak, tolerance);
        ASSERT_EQ (now.blockRms.size(), before.blockRms.size());
        for (size_t i = 0; i < now.blockRms.size(); ++i)
            EXPECT_NEAR (now.blockRms[i], before.blockRms[i], tolerance) << "block " << i;
        ASSERT_EQ (now.sampled.size(), before.sampled.size());
        for (size_t i = 0; i < now.sampled.size(); ++i)
            EXPECT_NEAR (now.sampled[i], before.sampled[i], tolerance) << "sampled value " << i;
    }
}
