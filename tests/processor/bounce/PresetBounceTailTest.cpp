// Every factory preset's bounce where the build hands over to its tail and where the file ends:
// the tail never brings back what the build's end had silenced, never starts a train of clicks,
// and the file never ends on a cut.

#include "processor/PluginProcessor.h"
#include "support/JuceEnvironment.h"
#include "support/TailChecks.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>

namespace
{
namespace tail = testaudio::tail;

constexpr double rate = 44100.0;
constexpr double tailClickSeconds = 0.5;  // sample jumps counted at the tail's start ...
constexpr double buildClickSeconds = 2.0; // ... and at the build's end
constexpr float jumpSize = 0.05f;
constexpr double endSeconds = 0.01;       // the file's end, that must be quiet
constexpr double quietDb = -60.0;
constexpr double allowedRiseDb = 1.0;

struct Bounce
{
    juce::AudioBuffer<float> audio;
    juce::int64 buildLength = 0;
};

/** A preset row bounced at 44.1 kHz and its own tempo, read back; nothing when it fails. */
std::optional<Bounce> bounceRow (int row, bool withoutSends, const juce::File& folder)
{
    QuillonAudioProcessor p (QuillonAudioProcessor::Edition::instrument);
    if (! p.applyPreset (row))
        return std::nullopt;
    if (withoutSends)
        tail::sendsOff (p);

    const double bpm = tail::plainValue (p, "tempo");
    p.setRateAndBufferSizeDetails (rate, 512);
    p.hostBpm = bpm;

    const auto result = p.renderBuildInto (folder);
    if (! result)
        return std::nullopt;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (result.file.createInputStream().release(), true));
    if (reader == nullptr)
        return std::nullopt;

    Bounce b;
    b.audio.setSize (2, (int) reader->lengthInSamples);
    reader->read (&b.audio, 0, (int) reader->lengthInSamples, 0, true, true);
    reader.reset();
    result.file.deleteFile();

    b.buildLength = std::llround (p.makeSettings().bars * 4.0 * 60.0 / bpm * rate);
    return b;
}

/** Peak of the file's last 10 ms, dBFS. */
double endPeakDb (const juce::AudioBuffer<float>& a)
{
    const int n = std::min (a.getNumSamples(), (int) (endSeconds * rate));
    float peak = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        peak = std::max (peak, a.getMagnitude (ch, a.getNumSamples() - n, n));
    return peak > 0.0f ? 20.0 * std::log10 ((double) peak) : -200.0;
}

double riseDb (const Bounce& b)
{
    return tail::riseDb (b.audio, b.buildLength, rate);
}

/** Rows whose bounce was listened to where a check below flags it, and found to carry on as the
    build left off; they are held to the looser bounds given here instead. */
struct Heard
{
    int row;
    double allowedRiseDb;
    int jumpFactor; // the tail may have this many times the build's sample jumps
    const char* why;
};

constexpr Heard heardNatural[] {
    { 22, allowedRiseDb, 3, "its vocal plays on at the brightest point the build reached: more highs, not clicks" },
    { 28, 10.0, 1, "its REVERSE row's last run ends with the build: the voices it covered play on" },
};

const Heard* heard (int row)
{
    for (const auto& h : heardNatural)
        if (h.row == row)
            return &h;
    return nullptr;
}

/** A block of preset rows, so CTest can spread them over its jobs. */
struct Rows
{
    int first, last;
};

class PresetBounceTail : public ::testing::TestWithParam<Rows>
{
};

TEST_P (PresetBounceTail, TheTailCarriesOnFromTheBuildsEndAndTheFileEndsQuietly)
{
    testaudio::TempHome home;
    const auto folder = home.home().getChildFile ("bounces");

    for (int row = GetParam().first; row <= GetParam().last; ++row)
    {
        const auto b = bounceRow (row, false, folder);
        ASSERT_TRUE (b.has_value()) << "row " << row;
        const auto& a = b->audio;
        const auto end = b->buildLength;
        const auto* exception = heard (row);
        const double allowedRise = exception != nullptr ? exception->allowedRiseDb : allowedRiseDb;
        const int jumpFactor = exception != nullptr ? exception->jumpFactor : 1;
        SCOPED_TRACE (exception != nullptr ? exception->why : "");

        // A louder tail start is allowed only where the reverb or echo makes it: the same build
        // without sends then shows no rise.
        const double rise = riseDb (*b);
        if (rise > allowedRiseDb)
        {
            const auto dry = bounceRow (row, true, folder);
            ASSERT_TRUE (dry.has_value()) << "row " << row;
            EXPECT_LE (riseDb (*dry), allowedRise)
                << "row " << row << ": the tail starts " << rise << " dB above the build's end, "
                << riseDb (*dry) << " dB without reverb and echo";
        }

        const int tailJumps = tail::jumps (a, end, end + (juce::int64) (tailClickSeconds * rate), jumpSize);
        const int buildJumps = tail::jumps (a, end - (juce::int64) (buildClickSeconds * rate), end, jumpSize);
        EXPECT_LE (tailJumps, jumpFactor * buildJumps) << "row " << row << ": sample jumps above " << jumpSize;

        EXPECT_LT (endPeakDb (a), quietDb) << "row " << row << ": the file ends loud ("
                                            << (double) a.getNumSamples() / rate << " s, build "
                                            << (double) end / rate << " s)";
    }
}

INSTANTIATE_TEST_SUITE_P (FactoryPresets, PresetBounceTail,
                          ::testing::Values (Rows { 1, 23 }, Rows { 24, 46 }, Rows { 47, 69 }, Rows { 70, 92 },
                                             Rows { 93, 115 }, Rows { 116, 138 }),
                          [] (const auto& info) { return "rows" + std::to_string (info.param.first) + "to"
                                                         + std::to_string (info.param.last); });

} // namespace
