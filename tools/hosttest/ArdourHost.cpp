#include "tools/hosttest/ArdourHost.h"
#include "tools/hosttest/WavFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdlib>

namespace hosttest
{
namespace
{
constexpr const char* marker = "vellicor-hosttest: ";

juce::File findInPath (const juce::String& program)
{
    const auto* path = std::getenv ("PATH");
    for (const auto& dir : juce::StringArray::fromTokens (path != nullptr ? path : "", ":", ""))
        if (dir.isNotEmpty() && juce::File (dir).getChildFile (program).existsAsFile())
            return juce::File (dir).getChildFile (program);
    return {};
}

struct Process
{
    bool finished = false;  // ended by itself, not killed at the time limit
    bool hung = false;      // stopped at the time limit
    juce::String output;
};

/** Runs a command with the given extra environment, through env(1) so that
    the test's own environment stays untouched. */
Process run (const juce::StringPairArray& environment, const juce::StringArray& command, int timeoutMs)
{
    // The pipe read below blocks while a hung host prints nothing, so the time limit is
    // enforced from outside by timeout(1); the deadline check only covers a chatty host.
    juce::StringArray args { "/usr/bin/timeout", "--kill-after=10", juce::String (juce::jmax (1, timeoutMs / 1000)),
                             "/usr/bin/env" };
    for (const auto& key : environment.getAllKeys())
        args.add (key + "=" + environment[key]);
    args.addArray (command);

    Process result;
    juce::ChildProcess process;
    if (! process.start (args, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return result;

    // Read while it runs: a full pipe would stall the host. The deadline lies past timeout(1)'s
    // own (and its kill 10 s later), which stops the host's whole process group; this one only
    // stops timeout(1) itself, should that ever hang.
    juce::MemoryOutputStream output;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs + 15000;
    char buffer[4096];
    for (;;)
    {
        const auto n = process.readProcessOutput (buffer, sizeof (buffer));
        if (n > 0)
        {
            output.write (buffer, (size_t) n);
            continue;
        }
        if (! process.isRunning())
            break;
        if (juce::Time::getMillisecondCounter() > deadline)
        {
            process.kill();
            output << "\n(killed after " << timeoutMs / 1000 + 15 << " s)\n";
            result.hung = true;
            result.output = output.toString();
            return result;
        }
        juce::Thread::sleep (20);
    }
    // Callers judge by the output, which is what a host that crashes on exit leaves anyway;
    // the status only tells whether timeout(1) stopped it (124, or 137 after a kill).
    const auto status = process.getExitCode();
    result.hung = status == 124 || status == 137;
    result.finished = ! result.hung;
    if (result.hung)
        output << "\n(stopped after " << timeoutMs / 1000 << " s)\n";
    result.output = output.toString();
    return result;
}

juce::StringArray markedLines (const juce::String& output, const juce::String& key)
{
    const auto prefix = juce::String (marker) + key;
    juce::StringArray values;
    for (const auto& line : juce::StringArray::fromLines (output))
        if (line.trimEnd() == prefix || line.startsWith (prefix + " "))
            values.add (line.substring (prefix.length()).trim());
    return values;
}

/** The file of a complete WAV export of `length` frames, or an error text. */
juce::String checkRender (const juce::File& folder, juce::int64 length, juce::File& render)
{
    const auto files = folder.findChildFiles (juce::File::findFiles, false, "*.wav");
    if (files.size() != 1)
        return "expected one WAV file in " + folder.getFullPathName() + ", found " + juce::String (files.size());
    render = files.getFirst();

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (render.createInputStream().release(), true));
    if (reader == nullptr)
        return "unreadable WAV " + render.getFullPathName();
    if (reader->lengthInSamples != length || reader->numChannels != 2)
        return "the export holds " + juce::String (reader->lengthInSamples) + " frames of " + juce::String (reader->numChannels)
             + " channels, expected " + juce::String (length) + " stereo frames";
    // The header may promise more than a file cut short by a crash holds.
    const auto dataBytes = length * reader->numChannels * (juce::int64) (reader->bitsPerSample / 8);
    if (render.getSize() < dataBytes)
        return "the export is cut short: " + juce::String (render.getSize()) + " bytes for " + juce::String (dataBytes) + " bytes of audio";
    return {};
}

/** Joins the host's one-file-per-channel input region into one stereo WAV. */
juce::String joinChannels (const juce::StringArray& channels, const juce::File& target)
{
    if (channels.size() != 2)
        return "the input region has " + juce::String (channels.size()) + " channels";

    juce::AudioBuffer<float> stereo;
    double rate = 0.0;
    for (int ch = 0; ch < 2; ++ch)
    {
        juce::AudioBuffer<float> channel;
        if (! readWav (juce::File (channels[ch]), channel, &rate))
            return "unreadable input channel " + channels[ch];
        if (ch == 0)
        {
            stereo.setSize (2, channel.getNumSamples());
            stereo.clear();
        }
        stereo.copyFrom (ch, 0, channel, 0, 0, juce::jmin (stereo.getNumSamples(), channel.getNumSamples()));
    }
    return writeWav (target, stereo, rate);
}

/** The host's private home: its own configuration (with our export preset)
    and cache, so that nothing of the user's and no earlier run leaks in. */
juce::StringPairArray prepareHome (const HostSetup& setup, const juce::File& home)
{
    const auto config = home.getChildFile (".config");
    const auto presets = config.getChildFile ("ardour7/export");
    presets.createDirectory();
    for (const auto& file : setup.exportPresets.findChildFiles (juce::File::findFiles, false))
        file.copyFileTo (presets.getChildFile (file.getFileName()));

    juce::StringPairArray environment;
    environment.set ("HOME", home.getFullPathName());
    environment.set ("XDG_CONFIG_HOME", config.getFullPathName());
    environment.set ("XDG_CACHE_HOME", home.getChildFile (".cache").getFullPathName());
    environment.set ("XDG_DATA_HOME", home.getChildFile (".local/share").getFullPathName());
    // Our bundles, and the system's LV2 folder for the core vocabulary that
    // defines the plug-in classes (an instrument is known by its class).
    environment.set ("LV2_PATH", setup.lv2Instrument.getParentDirectory().getFullPathName() + ":"
                                     + setup.lv2Effect.getParentDirectory().getFullPathName() + ":/usr/lib/lv2");
    environment.set ("VST3_PATH", setup.vst3Instrument.getParentDirectory().getFullPathName() + ":"
                                      + setup.vst3Effect.getParentDirectory().getFullPathName());
    return environment;
}

HostResult attempt (const HostSetup& setup, const HostRun& hostRun, const juce::File& folder)
{
    HostResult result;
    folder.deleteRecursively();
    folder.createDirectory();
    auto environment = prepareHome (setup, folder.getChildFile ("home"));

    const bool vst3 = hostRun.format == Format::vst3;
    const bool effect = hostRun.edition == Edition::effect;

    // Ardour lists VST3 plug-ins only once its scanner has indexed them.
    if (vst3)
    {
        auto scanEnvironment = environment;
        scanEnvironment.set ("LD_LIBRARY_PATH", setup.vst3Scanner.getParentDirectory().getFullPathName());
        const auto bundle = effect ? setup.vst3Effect : setup.vst3Instrument;
        const auto scan = run (scanEnvironment, { setup.vst3Scanner.getFullPathName(), "-q", "-f", bundle.getFullPathName() },
                               setup.timeLimitSeconds * 1000);
        result.hung = scan.hung;
        if (! scan.finished || folder.getChildFile ("home/.cache/ardour7/vst").findChildFiles (juce::File::findFiles, false, "*.v3i").isEmpty())
        {
            result.error = "the VST3 scanner failed on " + bundle.getFullPathName() + ":\n" + scan.output;
            return result;
        }
    }

    const auto exportFolder = folder.getChildFile ("export");
    exportFolder.createDirectory();
    const auto report = folder.getChildFile ("parameters.tsv");

    environment.set ("VELLICOR_HT_SESSION", folder.getChildFile ("session").getFullPathName());
    environment.set ("VELLICOR_HT_FORMAT", vst3 ? "VST3" : "LV2");
    environment.set ("VELLICOR_HT_PLUGIN", vst3 ? (effect ? "Vellicor FX" : "Vellicor")
                                                : (effect ? setup.lv2UriEffect : setup.lv2UriInstrument));
    environment.set ("VELLICOR_HT_EDITION", effect ? "fx" : "instrument");
    environment.set ("VELLICOR_HT_RATE", juce::String (juce::roundToInt (hostRun.sampleRate)));
    environment.set ("VELLICOR_HT_BLOCK", juce::String (hostRun.blockSize));
    environment.set ("VELLICOR_HT_BPM", juce::String (hostRun.bpm, 6));
    environment.set ("VELLICOR_HT_START", juce::String (hostRun.startSample));
    environment.set ("VELLICOR_HT_LENGTH", juce::String (hostRun.lengthSamples));
    environment.set ("VELLICOR_HT_PRESET", setup.exportPresetId);
    if (hostRun.exportAudio)
        environment.set ("VELLICOR_HT_EXPORT", exportFolder.getFullPathName());
    if (hostRun.reportParameters)
        environment.set ("VELLICOR_HT_REPORT", report.getFullPathName());
    if (hostRun.parameters.size() > 0)
    {
        juce::StringArray assignments;
        for (const auto& name : hostRun.parameters.getAllKeys())
            assignments.add (name + "=" + hostRun.parameters[name]);
        environment.set ("VELLICOR_HT_SET", assignments.joinIntoString (";"));
    }

    const auto host = run (environment, { setup.ardourLua.getFullPathName(), setup.script.getFullPathName() },
                           setup.timeLimitSeconds * 1000);
    result.log = host.output;
    result.hung = host.hung;
    if (host.hung)
    {
        result.error = "the host hung: stopped after " + juce::String (setup.timeLimitSeconds) + " s";
        return result;
    }

    const auto errors = markedLines (host.output, "error");
    if (! errors.isEmpty())
    {
        result.error = "the session script stopped: " + errors.joinIntoString ("; ");
        return result;
    }
    if (markedLines (host.output, "set").size() != hostRun.parameters.size())
    {
        result.error = "the host ended before it set the parameters";
        return result;
    }
    if (hostRun.reportParameters)
    {
        if (markedLines (host.output, "reported").isEmpty() || ! report.existsAsFile())
        {
            result.error = "the host ended before it reported the parameters";
            return result;
        }
        result.report = report;
    }
    if (hostRun.exportAudio)
    {
        if (markedLines (host.output, "exported").isEmpty())
        {
            result.error = "the host ended before it finished the export";
            return result;
        }
        if (const auto error = checkRender (exportFolder, hostRun.lengthSamples, result.render); error.isNotEmpty())
        {
            result.error = error;
            return result;
        }
        if (effect)
        {
            result.input = folder.getChildFile ("input.wav");
            if (const auto error = joinChannels (markedLines (host.output, "input"), result.input); error.isNotEmpty())
            {
                result.error = error;
                return result;
            }
        }
    }
    // A crash after this point (the host often has one while it closes) changes nothing.
    result.ok = true;
    return result;
}
} // namespace

juce::String toString (Format format) { return format == Format::vst3 ? "vst3" : "lv2"; }
juce::String toString (Edition edition) { return edition == Edition::effect ? "fx" : "instrument"; }

juce::File HostSetup::findArdourLua()
{
    return findInPath ("ardour7-lua");
}

juce::File HostSetup::findVst3Scanner()
{
    const juce::File scanner ("/usr/lib/ardour7/ardour-vst3-scanner");
    return scanner.existsAsFile() ? scanner : juce::File();
}

HostResult runInArdour (const HostSetup& setup, const HostRun& hostRun, const juce::File& workFolder)
{
    HostResult result;

    // A host that hung for good is not waited for again in the same run: that would cost the
    // time limit (twice) in every test left.
    if (setup.hangMarker != juce::File() && setup.hangMarker.existsAsFile())
    {
        result.error = "Ardour hung in an earlier run (" + setup.hangMarker.loadFileAsString().trim() + "), so it is not tried "
                       "again until " + setup.hangMarker.getFullPathName() + " is removed (CTest's hosttest.setup does)";
        return result;
    }

    // Ardour 7 aborts now and then on a heap check in its own export objects: mostly while it
    // closes the session (harmless here), sometimes during the export. More rarely (a few times
    // in a thousand runs here) it hangs in its export. Each attempt is a fresh host, so a crash
    // is tried again, and a hang once more: a second hang says this host hangs for good.
    constexpr int attemptLimit = 3;
    int hangs = 0;
    juce::String earlier;
    for (int attemptNumber = 1; attemptNumber <= attemptLimit; ++attemptNumber)
    {
        result = attempt (setup, hostRun, workFolder.getChildFile ("attempt" + juce::String (attemptNumber)));
        result.attempts = attemptNumber;
        if (result.ok || (result.hung && ++hangs == 2))
            break;
        if (attemptNumber < attemptLimit)
            earlier << "--- attempt " << attemptNumber << ": " << result.error << "; the host's last words ---\n"
                    << result.log.getLastCharacters (600).trim() << "\n";
    }
    if (result.hung && setup.hangMarker != juce::File())
        setup.hangMarker.replaceWithText (workFolder.getFullPathName() + "\n");
    if (! result.ok)
        result.error << "\n" << earlier << "--- host output of attempt " << result.attempts << " ---\n"
                     << result.log.getLastCharacters (6000);
    return result;
}

juce::Array<HostParameter> readParameterReport (const juce::File& file)
{
    juce::Array<HostParameter> parameters;
    juce::StringArray seen;
    for (const auto& line : juce::StringArray::fromLines (file.loadFileAsString()))
    {
        const auto fields = juce::StringArray::fromTokens (line, "\t", "");
        if (fields.size() < 7 || seen.contains (fields[0]))
            continue;
        seen.add (fields[0]);

        HostParameter p;
        p.name = fields[0];
        p.defaultValue = fields[1].getDoubleValue();
        p.value = fields[2].getDoubleValue();
        p.minimum = fields[3].getDoubleValue();
        p.maximum = fields[4].getDoubleValue();
        p.toggle = fields[5] == "true";
        p.integer = fields[6] == "true";
        for (const auto& point : juce::StringArray::fromTokens (fields[7], "|", ""))
            if (point.containsChar ('='))
                p.scalePoints.set (point.upToLastOccurrenceOf ("=", false, false), point.fromLastOccurrenceOf ("=", false, false));
        parameters.add (p);
    }
    return parameters;
}

} // namespace hosttest
