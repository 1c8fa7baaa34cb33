#include "tools/hosttest/OnsetCase.h"

#include "engine/Records.h"
#include "engine/fx/OutputStage.h"
#include "tools/hosttest/WavFiles.h"
#include "tools/render/OfflineRender.h"

#include <cmath>

namespace hosttest
{
namespace
{
/** Renders the case's reference with the headless host's processor, as Ardour plays it.

    Ardour 7.3 hands a plug-in its track's audio as many samples early as the plug-in's
    latency, but reports the song position of what the plug-in puts out (measured:
    the block it reports at -72 samples holds the region's first 72 samples). So the position
    lags the input by the latency, and what follows the song comes out that much late: the
    hits, and the effect's gate against its track. And it starts the transport a pre-roll
    before the range: the latency rounded up to whole blocks, the track silent before it
    (measured: 1024 samples at 1024-sample blocks, 128 at 64). The headless host reports the
    position of its input; here it lags the same way, and plays the same pre-roll, so that
    everything the build keeps from block to block (the pitch shifter's grains, the automatic
    gain) has the same history in both. */
juce::String renderReference (QuillonAudioProcessor& processor, const OnsetCase& c, const juce::File& hostInput,
                              const juce::File& folder, juce::AudioBuffer<float>& reference)
{
    const int latency = ql::lookaheadSamples (OnsetCase::sampleRate);
    const int preRoll = (latency + c.blockSize - 1) / c.blockSize * c.blockSize;
    const int lead = preRoll - latency; // samples the reference plays before the range's input

    render::RenderOptions options;
    options.edition = processor.isEffectEdition() ? QuillonAudioProcessor::Edition::effect
                                                   : QuillonAudioProcessor::Edition::instrument;
    options.bpm = c.bpm();
    options.startBeat = c.startBeat() - preRoll * c.bpm() / 60.0 / OnsetCase::sampleRate;
    options.sampleRate = OnsetCase::sampleRate;
    options.blockSize = c.blockSize;
    options.tailSeconds = 0.0; // the range ends inside the build
    options.output = folder.getChildFile ("headless.wav");

    if (hostInput != juce::File())
    {
        juce::AudioBuffer<float> input, padded;
        if (! readWav (hostInput, input))
            return "unreadable input " + hostInput.getFullPathName();
        padded.setSize (input.getNumChannels(), lead + input.getNumSamples());
        padded.clear();
        for (int ch = 0; ch < input.getNumChannels(); ++ch)
            padded.copyFrom (ch, lead, input, ch, 0, input.getNumSamples());
        options.input = folder.getChildFile ("headless-input.wav");
        if (const auto error = writeWav (options.input, padded, OnsetCase::sampleRate); error.isNotEmpty())
            return error;
    }

    if (const auto rendered = render::renderToFile (processor, options); ! rendered.ok)
        return "the headless host failed: " + rendered.error;

    juce::AudioBuffer<float> whole;
    if (! readWav (options.output, whole) || whole.getNumSamples() <= lead)
        return "unreadable render " + options.output.getFullPathName();
    reference.setSize (whole.getNumChannels(), whole.getNumSamples() - lead);
    for (int ch = 0; ch < whole.getNumChannels(); ++ch)
        reference.copyFrom (ch, 0, whole, ch, lead, reference.getNumSamples());
    return {};
}
} // namespace

juce::int64 OnsetCase::startSample() const
{
    return (juce::int64) std::llround (startBeat() * 60.0 / bpm() * sampleRate);
}

juce::int64 OnsetCase::lengthSamples() const
{
    return (juce::int64) std::llround (seconds * sampleRate);
}

std::vector<OnsetCase::Setting> OnsetCase::settings() const
{
    if (edition == Edition::effect)
        return { { "pattern", (float) ql::ratePatternIndex } };
    return {};
}

juce::String OnsetCase::name() const
{
    return toString (format) + "." + toString (edition) + (midSong ? ".mid" : ".start") + "." + juce::String (blockSize);
}

std::vector<OnsetCase> OnsetCase::all()
{
    std::vector<OnsetCase> cases;
    for (auto format : { Format::lv2, Format::vst3 })
        for (auto edition : { Edition::instrument, Edition::effect })
            for (bool midSong : { false, true })
                for (int block : { 64, 1024 })
                    cases.push_back ({ format, edition, midSong, block });
    return cases;
}

OnsetCaseResult runOnsetCase (const HostSetup& setup, const OnsetCase& c, const juce::File& workFolder)
{
    OnsetCaseResult result;

    // The headless host's processor, set up as the case says; Ardour gets the same values.
    const auto edition = c.edition == Edition::effect ? QuillonAudioProcessor::Edition::effect
                                                      : QuillonAudioProcessor::Edition::instrument;
    const auto processor = render::createProcessor (edition);

    HostRun hostRun;
    hostRun.format = c.format;
    hostRun.edition = c.edition;
    hostRun.sampleRate = OnsetCase::sampleRate;
    hostRun.blockSize = c.blockSize;
    hostRun.bpm = c.bpm();
    hostRun.startSample = c.startSample();
    hostRun.lengthSamples = c.lengthSamples();

    for (const auto& setting : c.settings())
    {
        auto* parameter = processor->apvts.getParameter (setting.id);
        if (parameter == nullptr)
        {
            result.error = juce::String ("no parameter ") + setting.id;
            return result;
        }
        const auto normalised = parameter->convertTo0to1 (setting.value);
        parameter->setValueNotifyingHost (normalised);
        // LV2 controls take the plug-in's own units, VST3 ones normalised values.
        hostRun.parameters.set (parameter->getName (100), c.format == Format::vst3 ? juce::String (normalised, 9)
                                                                                   : juce::String (setting.value));
    }

    const auto host = runInArdour (setup, hostRun, workFolder.getChildFile ("ardour"));
    result.hostAttempts = host.attempts;
    if (! host.ok)
    {
        result.error = "Ardour: " + host.error;
        return result;
    }

    // The same build through the headless host: same tempo, start, block size and input.
    juce::AudioBuffer<float> hostAudio, referenceAudio;
    if (const auto error = renderReference (*processor, c, host.input, workFolder, referenceAudio); error.isNotEmpty())
    {
        result.error = error;
        return result;
    }
    if (! readWav (host.render, hostAudio))
    {
        result.error = "unreadable render " + host.render.getFullPathName();
        return result;
    }
    result.ran = true;

    const OnsetDetector detector;
    const auto shorter = (std::int64_t) juce::jmin (hostAudio.getNumSamples(), referenceAudio.getNumSamples());
    // With the reference played as Ardour plays it, the two agree to the sample: no constant
    // shift (such as the latency) is left to allow.
    const std::vector<std::int64_t> allowed { 0 };
    result.comparison = compareOnsets (detector.detect (referenceAudio), detector.detect (hostAudio), allowed,
                                       OnsetCase::toleranceSamples, OnsetCase::searchWindowSamples,
                                       shorter - OnsetCase::searchWindowSamples);
    return result;
}

} // namespace hosttest
