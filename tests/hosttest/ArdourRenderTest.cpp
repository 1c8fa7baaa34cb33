// Our plug-ins rendering in a real host (Ardour, headless): the export works
// in both formats and editions, and the hit onsets match the headless host's
// render of the same build (same tempo, same start, same block size).

#include "ArdourFixture.h"

#include "tools/hosttest/OnsetCase.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <cmath>

namespace
{
using hosttest::OnsetCase;

std::string caseName (const OnsetCase& c)
{
    return c.name().replace (".", "_").toStdString();
}
} // namespace

namespace hosttest
{
void PrintTo (const OnsetCase& c, std::ostream* os)
{
    *os << c.name();
}
} // namespace hosttest

class ArdourRender : public ::testing::TestWithParam<OnsetCase>
{
protected:
    void SetUp() override { VELLICOR_REQUIRE_ARDOUR (setup); }
    void TearDown() override { hosttest::removeWorkFolderIfPassed (work); }

    juce::ScopedJuceInitialiser_GUI juceInit;
    hosttest::HostSetup setup;
    juce::File work;
};

// The export is whole, finite and not silent; the effect hears its region.
TEST_P (ArdourRender, ExportsTheRange)
{
    const auto& c = GetParam();
    hosttest::HostRun run;
    run.format = c.format;
    run.edition = c.edition;
    run.blockSize = c.blockSize;
    run.bpm = c.bpm();
    run.startSample = c.startSample();
    run.lengthSamples = c.lengthSamples();
    work = hosttest::currentTestWorkFolder();
    const auto result = hosttest::runInArdour (setup, run, work);
    ASSERT_TRUE (result.ok) << result.error;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (result.render.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    ASSERT_TRUE (reader->read (&audio, 0, audio.getNumSamples(), 0, true, true));
    float peak = 0.0f;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            ASSERT_TRUE (std::isfinite (audio.getSample (ch, i)));
            peak = juce::jmax (peak, std::abs (audio.getSample (ch, i)));
        }
    EXPECT_GT (peak, 0.01f) << "silent export";
    if (c.edition == hosttest::Edition::effect)
        EXPECT_TRUE (result.input.existsAsFile());
}

INSTANTIATE_TEST_SUITE_P (Targets, ArdourRender,
                          ::testing::Values (OnsetCase { hosttest::Format::lv2, hosttest::Edition::instrument, false, 1024 },
                                             OnsetCase { hosttest::Format::lv2, hosttest::Edition::effect, false, 1024 },
                                             OnsetCase { hosttest::Format::vst3, hosttest::Edition::instrument, false, 1024 },
                                             OnsetCase { hosttest::Format::vst3, hosttest::Edition::effect, false, 1024 }),
                          [] (const auto& info) { return caseName (info.param); });

class ArdourOnsets : public ArdourRender
{
};

TEST_P (ArdourOnsets, MatchTheHeadlessHost)
{
    const auto& c = GetParam();
    work = hosttest::currentTestWorkFolder();
    const auto result = hosttest::runOnsetCase (setup, c, work);
    ASSERT_TRUE (result.ran) << result.error;

    // Printed either way: the closing notes quote these numbers.
    std::cout << "onsets " << c.name() << ": " << result.comparison.describe() << std::endl;
    // A build of eight seconds has hits on every beat at least; fewer is no build to compare.
    EXPECT_GE (result.comparison.referenceOnsets, 8) << "the headless host's render has too few hits to compare";
    EXPECT_TRUE (result.comparison.matches()) << result.comparison.describe();
}

INSTANTIATE_TEST_SUITE_P (Cases, ArdourOnsets, ::testing::ValuesIn (OnsetCase::all()),
                          [] (const auto& info) { return caseName (info.param); });
