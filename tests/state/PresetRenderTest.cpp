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
} // namespace

// Every factory preset, converted and played as the instrument does: its built-in sound in the
// first slot (built-in 0, the start-up sound, where the preset names none) and its chops, two bars
// from the build start, in blocks of 512 at 48 kHz.
TEST (PresetRender, EveryFactoryPresetConvertsFiniteAndPlaysAudibly)
{
    const double sr = 48000.0, bpm = 126.0;
    const int block = 512;
    const int total = (int) std::ceil (8.0 * 60.0 / bpm * sr);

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
        engine.chopPattern = ql::presetChops (preset, index);

        juce::AudioBuffer<float> out (2, block);
        const double beatsPerSample = bpm / 60.0 / sr;
        const float ceiling = std::pow (10.0f, c.settings.ceiling / 20.0f);
        float peak = 0.0f;
        double energy = 0.0;
        bool finite = true;

        for (int pos = 0; pos < total; pos += block)
        {
            const int n = std::min (block, total - pos);
            engine.process (out, 0, n, pos * beatsPerSample, bpm, true, c.settings, *c.lanes, nullptr, -1.0e9);
            for (int ch = 0; ch < 2; ++ch)
            {
                for (int i = 0; i < n; ++i)
                {
                    const float x = out.getSample (ch, i);
                    finite = finite && std::isfinite (x);
                    peak = std::max (peak, std::abs (x));
                    energy += (double) x * x;
                }
            }
        }

        const double rmsDb = testaudio::toDb (std::sqrt (energy / (2.0 * total)));
        EXPECT_TRUE (finite) << index << " " << preset.name;
        EXPECT_LE (peak, ceiling + 1.0e-6f) << index << " " << preset.name;
        EXPECT_GT (rmsDb, -50.0) << index << " " << preset.name << " peak " << peak;
    }
}

// The same through the plug-in: every factory preset applied in turn to one instrument, as a user
// steps through the list, and two bars of it played by the host from the song's start.
TEST (PresetRender, EveryFactoryPresetAppliedToTheProcessorPlaysAudibly)
{
    const double sr = 48000.0, bpm = 126.0;
    const int block = 512;
    const int total = (int) std::ceil (8.0 * 60.0 / bpm * sr);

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

        const float ceiling = std::pow (10.0f, p.makeSettings().ceiling / 20.0f);
        float peak = 0.0f;
        double energy = 0.0;
        bool finite = true;

        for (int pos = 0; pos < total; pos += block)
        {
            buffer.clear();
            head.setTimelineSample (pos);
            p.processBlock (buffer, midi);

            const int n = std::min (block, total - pos);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                {
                    const float x = buffer.getSample (ch, i);
                    finite = finite && std::isfinite (x);
                    peak = std::max (peak, std::abs (x));
                    energy += (double) x * x;
                }
        }

        const auto& name = rows[(size_t) index].name;
        const double rmsDb = testaudio::toDb (std::sqrt (energy / (2.0 * total)));
        EXPECT_TRUE (finite) << index << " " << name;
        EXPECT_LE (peak, ceiling + 1.0e-6f) << index << " " << name;
        EXPECT_GT (rmsDb, -50.0) << index << " " << name << " peak " << peak;
    }

    p.setPlayHead (nullptr);
}
