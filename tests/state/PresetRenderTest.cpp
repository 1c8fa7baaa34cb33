#include "ApplyTestKit.h"
#include "PresetTestKit.h"

#include "engine/Engine.h"
#include "engine/sounds/Builtins.h"
#include "state/PresetContent.h"
#include "support/TestAudio.h"
#include "tools/render/SimulatedPlayHead.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace
{
bool settingsFinite (const ql::Settings& s)
{
    bool ok = true;
    for (float v : { s.pitch, s.hp, s.lp, s.reverb, s.delay, s.volStart, s.gate, s.width, s.pan, s.lfoDepth,
                     s.lfoFrom, s.lfoTo, s.glitch, s.hitFrom, s.hitTo, s.bandLow, s.bandHigh })
        ok = ok && std::isfinite (v);
    ok = ok && std::isfinite (s.dropGap) && std::isfinite (s.tapeStop);
    for (const auto& l : s.laneLfos)
        ok = ok && std::isfinite (l.rate) && std::isfinite (l.depth) && std::isfinite (l.to);
    for (const auto& t : s.targets)
        ok = ok && std::isfinite (t.lo) && std::isfinite (t.hi);
    for (float d : s.scDepth)
        ok = ok && std::isfinite (d);
    return ok;
}

bool lanesFinite (const ql::Lanes& l)
{
    for (const auto& line : l.curves)
        for (float v : line)
            if (! std::isfinite (v))
                return false;
    for (const auto& band : l.shaper)
        for (float v : band)
            if (! std::isfinite (v))
                return false;
    return true;
}

constexpr double sr = 48000.0, bpm = 126.0;
constexpr int block = 512;
const int twoBars = (int) std::ceil (8.0 * 60.0 / bpm * sr);

/** Level of a rendered build, taken block by block. */
struct Levels
{
    float peak = 0.0f;
    double energy = 0.0;
    long samples = 0;
    bool finite = true;

    void add (const juce::AudioBuffer<float>& buffer, int n)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
            {
                const float x = buffer.getSample (ch, i);
                finite = finite && std::isfinite (x);
                peak = std::max (peak, std::abs (x));
                energy += (double) x * x;
                ++samples;
            }
    }

    /** Finite, not above the limiter's ceiling, and clearly audible. */
    void expectPlayable (float ceilingDb, int index, const char* name) const
    {
        const double rmsDb = testaudio::toDb (std::sqrt (energy / (double) std::max (samples, 1L)));
        EXPECT_TRUE (finite) << index << " " << name;
        EXPECT_LE (peak, std::pow (10.0f, ceilingDb / 20.0f) + 1.0e-6f) << index << " " << name;
        EXPECT_GT (rmsDb, -50.0) << index << " " << name << " peak " << peak;
    }
};
} // namespace

// Every factory preset, converted and played as the instrument does: its built-in sound in the
// first slot (built-in 0, the start-up sound, where the preset names none) and its chops, two bars
// from the build start, in blocks of 512 at 48 kHz.
TEST (PresetRender, EveryFactoryPresetConvertsFiniteAndPlaysAudibly)
{
    std::map<int, std::shared_ptr<const ql::SampleData>> sounds;
    const auto& rows = ql::presets();

    for (int index = 0; index < (int) rows.size(); ++index)
    {
        const auto& preset = rows[(size_t) index];
        const auto c = presettest::convert (preset);
        ASSERT_TRUE (settingsFinite (c.settings)) << index;
        ASSERT_TRUE (lanesFinite (*c.lanes)) << index;

        const int id = ql::presetSound (preset, index);
        const int soundId = id >= 0 ? id : 0;
        auto& sound = sounds[soundId];
        if (sound == nullptr)
            sound = ql::makeBuiltin (soundId);
        ASSERT_NE (sound, nullptr) << index;

        ql::Engine engine;
        engine.prepare (sr, block);
        engine.setSample (0, sound);
        engine.setChopPattern (ql::presetChops (preset, index));

        juce::AudioBuffer<float> out (2, block);
        const double beatsPerSample = bpm / 60.0 / sr;
        Levels levels;

        for (int pos = 0; pos < twoBars; pos += block)
        {
            const int n = std::min (block, twoBars - pos);
            engine.process ({ &out, 0, n, pos * beatsPerSample, bpm, true }, c.settings, *c.lanes);
            levels.add (out, n);
        }

        levels.expectPlayable (c.settings.ceiling, index, preset.name);
    }
}

// The same through the plug-in: every factory preset applied in turn to one instrument, as a user
// steps through the list, and two bars of it played by the host from the song's start.
TEST (PresetRender, EveryFactoryPresetAppliedToTheProcessorPlaysAudibly)
{
    QuillonAudioProcessor p (QuillonAudioProcessor::Edition::instrument);
    render::SimulatedPlayHead head (sr, bpm, 0.0, true);
    p.setPlayHead (&head);
    p.setRateAndBufferSizeDetails (sr, block);

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    const auto& rows = ql::presets();

    for (int index = 0; index < (int) rows.size(); ++index)
    {
        p.applyFactoryPreset (index);
        p.prepareToPlay (sr, block); // the host starts playing afresh: no voices or tails left over
        Levels levels;

        for (int pos = 0; pos < twoBars; pos += block)
        {
            buffer.clear();
            head.setTimelineSample (pos);
            p.processBlock (buffer, midi);
            levels.add (buffer, std::min (block, twoBars - pos));
        }

        levels.expectPlayable (p.makeSettings().ceiling, index, rows[(size_t) index].name);
    }

    p.setPlayHead (nullptr);
}
