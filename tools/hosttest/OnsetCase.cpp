#include "tools/hosttest/OnsetCase.h"

#include "engine/fx/OutputStage.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace hosttest
{
namespace
{
bool readWav (const juce::File& file, juce::AudioBuffer<float>& audio)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr || reader->lengthInSamples <= 0 || reader->lengthInSamples > std::numeric_limits<int>::max())
        return false;
    audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    return reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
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

OnsetCaseResult runOnsetCase (const HostSetup& setup, const juce::File& renderTool, const OnsetCase& c, const juce::File& workFolder)
{
    OnsetCaseResult result;

    HostRun hostRun;
    hostRun.format = c.format;
    hostRun.edition = c.edition;
    hostRun.sampleRate = OnsetCase::sampleRate;
    hostRun.blockSize = c.blockSize;
    hostRun.bpm = c.bpm();
    hostRun.startSample = c.startSample();
    hostRun.lengthSamples = c.lengthSamples();

    const auto host = runInArdour (setup, hostRun, workFolder.getChildFile ("ardour"));
    result.hostAttempts = host.attempts;
    if (! host.ok)
    {
        result.error = "Ardour: " + host.error;
        return result;
    }

    // The same build through the headless host: same tempo, start, block size and input.
    const auto reference = workFolder.getChildFile ("headless.wav");
    juce::StringArray command { renderTool.getFullPathName(),
                                "--edition", c.edition == Edition::effect ? "fx" : "instrument",
                                "--bpm", juce::String (c.bpm(), 6),
                                "--start-beat", juce::String (c.startBeat(), 6),
                                "--rate", juce::String (juce::roundToInt (OnsetCase::sampleRate)),
                                "--block", juce::String (c.blockSize),
                                "--out", reference.getFullPathName() };
    if (c.edition == Edition::effect)
        command.addArray ({ "--in", host.input.getFullPathName() });

    juce::ChildProcess render;
    if (! render.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        result.error = "cannot start " + renderTool.getFullPathName();
        return result;
    }
    const auto renderOutput = render.readAllProcessOutput();
    if (! render.waitForProcessToFinish (300000) || render.getExitCode() != 0)
    {
        result.error = "the headless host failed: " + renderOutput;
        return result;
    }

    juce::AudioBuffer<float> hostAudio, referenceAudio;
    if (! readWav (host.render, hostAudio) || ! readWav (reference, referenceAudio))
    {
        result.error = "unreadable render";
        return result;
    }
    result.ran = true;

    const OnsetDetector detector;
    const auto shorter = (std::int64_t) juce::jmin (hostAudio.getNumSamples(), referenceAudio.getNumSamples());
    // The headless host compensates the plug-in's latency; Ardour 7.3's export
    // of an instrument track was measured not to. Either is a constant shift.
    const std::vector<std::int64_t> allowed { 0, (std::int64_t) ql::lookaheadSamples (OnsetCase::sampleRate) };
    result.comparison = compareOnsets (detector.detect (referenceAudio), detector.detect (hostAudio), allowed,
                                       OnsetCase::toleranceSamples, OnsetCase::searchWindowSamples,
                                       shorter - OnsetCase::searchWindowSamples);
    return result;
}

} // namespace hosttest
