// The effect edition's window tail, for every factory preset: played by the headless host from
// song start with the build running once from bar 1 over a track that ends with the window, so
// what follows the window is the tail alone. It never brings back what the window's end had
// silenced, and starts no train of clicks.

#include "processor/PluginProcessor.h"
#include "support/JuceEnvironment.h"
#include "support/TailChecks.h"
#include "tools/render/OfflineRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace
{
namespace tail = testaudio::tail;

constexpr double rate = 44100.0, bpm = 126.0;
constexpr int bars = 2; // the end treatments (tape stop, drop gap, chop rows) all fit in two bars
const juce::int64 window = std::llround (bars * 4.0 * 60.0 / bpm * rate);

/** A busy stereo track of exactly the window's length. */
juce::File writeTrack (const juce::File& folder)
{
    juce::AudioBuffer<float> audio (2, (int) window);
    juce::Random random (40);
    for (int i = 0; i < (int) window; ++i)
    {
        const double t = i / rate;
        const auto tone = 0.15 * (std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * t)
                                  + std::sin (2.0 * juce::MathConstants<double>::pi * 277.0 * t)
                                  + std::sin (2.0 * juce::MathConstants<double>::pi * 1230.0 * t));
        for (int ch = 0; ch < 2; ++ch)
            audio.setSample (ch, i, (float) tone + 0.05f * (random.nextFloat() - 0.5f));
    }

    const auto file = folder.getChildFile ("track.wav");
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (file.createOutputStream().release(), rate, 2, 24, {}, 0));
    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    return file;
}

/** A preset row played over the track, once from bar 1, read back. */
std::optional<juce::AudioBuffer<float>> playRow (int row, bool withoutSends, const juce::File& folder)
{
    QuillonAudioProcessor p (QuillonAudioProcessor::Edition::effect);
    if (! p.applyPreset (row))
        return std::nullopt;
    if (withoutSends)
        tail::sendsOff (p);
    tail::setPlain (p, "fxMode", 1.0f); // "Once from Start Bar"
    tail::setPlain (p, "startBar", 1.0f);

    render::RenderOptions options;
    options.edition = QuillonAudioProcessor::Edition::effect;
    options.bars = bars;
    options.bpm = bpm;
    options.tailSeconds = 1.0;
    options.input = folder.getChildFile ("track.wav");
    options.output = folder.getChildFile ("out.wav");
    if (! render::renderToFile (p, options).ok)
        return std::nullopt;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (options.output.createInputStream().release(), true));
    if (reader == nullptr)
        return std::nullopt;
    juce::AudioBuffer<float> audio (2, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

struct Rows
{
    int first, last;
};

class EffectWindowTail : public ::testing::TestWithParam<Rows>
{
};

TEST_P (EffectWindowTail, TheTailCarriesOnFromTheWindowsEnd)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("vellicor-fx-tail-" + juce::Uuid().toString());
    ASSERT_TRUE (folder.createDirectory());
    writeTrack (folder);

    for (int row = GetParam().first; row <= GetParam().last; ++row)
    {
        const auto a = playRow (row, false, folder);
        ASSERT_TRUE (a.has_value()) << "row " << row;

        // Louder after the window only where the reverb or echo rings out (see the bounce's test).
        const double rise = tail::riseDb (*a, window, rate);
        if (rise > 1.0)
        {
            const auto dry = playRow (row, true, folder);
            ASSERT_TRUE (dry.has_value()) << "row " << row;
            EXPECT_LE (tail::riseDb (*dry, window, rate), 1.0)
                << "row " << row << ": the tail starts " << rise << " dB above the window's end";
        }

        EXPECT_LE (tail::jumps (*a, window, window + (juce::int64) (0.5 * rate)),
                   tail::jumps (*a, window - (juce::int64) (2.0 * rate), window))
            << "row " << row << ": sample jumps above 0.05 after the window";
    }
    folder.deleteRecursively();
}

INSTANTIATE_TEST_SUITE_P (FactoryPresets, EffectWindowTail,
                          ::testing::Values (Rows { 1, 35 }, Rows { 36, 70 }, Rows { 71, 105 }, Rows { 106, 138 }),
                          [] (const auto& info) { return "rows" + std::to_string (info.param.first) + "to"
                                                         + std::to_string (info.param.last); });
} // namespace
