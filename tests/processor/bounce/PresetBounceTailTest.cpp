// Every factory preset's bounce where the build hands over to its tail and where the file ends:
// the tail never brings back what the build's end had silenced, never starts a train of clicks,
// and the file never ends on a cut.

#include "processor/PluginProcessor.h"
#include "support/JuceEnvironment.h"
#include "support/TempHome.h"

#include "engine/Lfo.h"
#include "engine/Settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>

namespace
{
constexpr double rate = 44100.0;
constexpr double edgeSeconds = 0.05;      // the stretch compared on both sides of the build's end
constexpr double tailClickSeconds = 0.5;  // sample jumps counted at the tail's start ...
constexpr double buildClickSeconds = 2.0; // ... and at the build's end
constexpr float jumpSize = 0.05f;
constexpr double endSeconds = 0.01;       // the file's end, that must be quiet
constexpr double quietDb = -60.0;
constexpr double allowedRiseDb = 1.0;

void setParam (QuillonAudioProcessor& p, const juce::String& id, float plain)
{
    auto* param = p.apvts.getParameter (id);
    ASSERT_NE (param, nullptr) << id;
    param->setValueNotifyingHost (param->convertTo0to1 (plain));
}

float plainValue (QuillonAudioProcessor& p, const juce::String& id)
{
    auto* param = p.apvts.getParameter (id);
    return param != nullptr ? param->convertFrom0to1 (param->getValue()) : 0.0f;
}

/** No sound reaches the reverb or the echo: knobs, BOMBER targets and MOD slots. */
void sendsOff (QuillonAudioProcessor& p)
{
    setParam (p, "reverb", 0.0f);
    setParam (p, "delay", 0.0f);
    setParam (p, "tk_on_reverb", 0.0f);
    setParam (p, "tk_on_delay", 0.0f);
    for (int k = 1; k <= ql::numModSlots; ++k)
    {
        const auto slot = "mod" + juce::String (k);
        const auto target = (int) plainValue (p, slot + "Target");
        if (target == ql::modReverb || target == ql::modEcho)
            setParam (p, slot + "On", 0.0f);
    }
}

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
        sendsOff (p);

    const double bpm = plainValue (p, "tempo");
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

/** RMS in dBFS of [from, from + n), samples past the file counting as silence. */
double rmsDb (const juce::AudioBuffer<float>& a, juce::int64 from, int n)
{
    double sum = 0.0;
    for (int ch = 0; ch < 2; ++ch)
        for (juce::int64 i = std::max ((juce::int64) 0, from); i < std::min (from + n, (juce::int64) a.getNumSamples()); ++i)
            sum += (double) a.getSample (ch, (int) i) * a.getSample (ch, (int) i);
    const double rms = std::sqrt (sum / (2.0 * n));
    return rms > 1.0e-10 ? 20.0 * std::log10 (rms) : -200.0;
}

int jumps (const juce::AudioBuffer<float>& a, juce::int64 from, juce::int64 to)
{
    int count = 0;
    for (int ch = 0; ch < 2; ++ch)
        for (auto i = std::max ((juce::int64) 1, from); i < std::min (to, (juce::int64) a.getNumSamples()); ++i)
            count += std::abs (a.getSample (ch, (int) i) - a.getSample (ch, (int) i - 1)) > jumpSize ? 1 : 0;
    return count;
}

double endPeakDb (const juce::AudioBuffer<float>& a)
{
    const int n = std::min (a.getNumSamples(), (int) (endSeconds * rate));
    float peak = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        peak = std::max (peak, a.getMagnitude (ch, a.getNumSamples() - n, n));
    return peak > 0.0f ? 20.0 * std::log10 ((double) peak) : -200.0;
}

/** How much louder the tail's first 50 ms are than the build's end: than the loudest of the
    build's last three 50 ms, so that a tremolo's dip or a chopped sixteenth on the very last
    samples is not taken for the level the build ended at (a drop gap or a tape stop at the end
    lasts longer than that). dB. */
double riseDb (const Bounce& b)
{
    const int edge = (int) (edgeSeconds * rate);
    double end = -120.0;
    for (int k = 1; k <= 3; ++k)
        end = std::max (end, rmsDb (b.audio, b.buildLength - k * edge, edge));
    return rmsDb (b.audio, b.buildLength, edge) - end;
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

        const int tailJumps = jumps (a, end, end + (juce::int64) (tailClickSeconds * rate));
        const int buildJumps = jumps (a, end - (juce::int64) (buildClickSeconds * rate), end);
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
