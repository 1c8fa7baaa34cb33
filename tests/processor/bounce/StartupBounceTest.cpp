// A new instance bounces the preset its bar names: the same file, sample for sample, as an
// instance that was switched to that row from another preset (as the preset bar and the render
// tool's --preset do).

#include "processor/PluginProcessor.h"
#include "support/JuceEnvironment.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
using Edition = QuillonAudioProcessor::Edition;

/** The bounce of a processor at 44.1 kHz and 126 BPM, read back; empty when it failed. */
juce::AudioBuffer<float> bounceOf (const QuillonAudioProcessor& p, const juce::File& folder)
{
    const auto result = p.renderBuildInto (folder);
    if (! result)
        return {};

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (result.file.createInputStream().release(), true));
    if (reader == nullptr)
        return {};

    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true);
    return audio;
}

TEST (StartupBounce, IsTheBounceOfItsRowChosenFromAnotherPreset)
{
    testaudio::TempHome home;
    const auto folder = home.home().getChildFile ("bounces");
    ASSERT_TRUE (folder.createDirectory());

    QuillonAudioProcessor fresh (Edition::instrument);
    QuillonAudioProcessor chosen (Edition::instrument);
    ASSERT_TRUE (chosen.applyPreset (40));
    ASSERT_TRUE (chosen.applyPreset (QuillonAudioProcessor::startupPresetRow));

    for (auto* p : { &fresh, &chosen })
    {
        p->setRateAndBufferSizeDetails (44100.0, 512);
        p->hostBpm = 126.0;
    }

    const auto a = bounceOf (fresh, folder);
    const auto b = bounceOf (chosen, folder);
    ASSERT_GT (a.getNumSamples(), 0);
    ASSERT_EQ (a.getNumChannels(), b.getNumChannels());
    ASSERT_EQ (a.getNumSamples(), b.getNumSamples());

    // Eight bars at 126 BPM, then the tail of a build whose last eighth is not cut away.
    const int buildSamples = (int) std::lround (8 * 4 * 60.0 / 126.0 * 44100.0);
    EXPECT_GT (a.getNumSamples(), buildSamples);
    EXPECT_GT (a.getMagnitude (buildSamples - 2000, 2000), 0.01f);

    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << "channel " << ch << ", sample " << i;
}
} // namespace
