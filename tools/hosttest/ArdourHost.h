#pragma once

#include <juce_core/juce_core.h>

namespace hosttest
{

enum class Format { lv2, vst3 };
enum class Edition { instrument, effect };

juce::String toString (Format);
juce::String toString (Edition);

/** Where the host, our plug-ins and the session script are. */
struct HostSetup
{
    juce::File ardourLua;          // Debian's ardour7-lua
    juce::File vst3Scanner;        // ardour-vst3-scanner, for VST3 plug-ins
    juce::File script;             // tools/hosttest/ArdourSession.lua
    juce::File exportPresets;      // folder with the export format and preset
    juce::String exportPresetId;
    juce::File lv2Instrument, lv2Effect;   // the .lv2 bundles
    juce::File vst3Instrument, vst3Effect; // the .vst3 bundles
    juce::String lv2UriInstrument, lv2UriEffect;
    /** How long one run of the host (or of the VST3 scanner) may take; a normal session takes
        under 30 s. */
    int timeLimitSeconds = 120;
    /** Left when the host hung (stopped at the time limit): later runs with the same marker
        fail at once instead of waiting again. None: every run tries. */
    juce::File hangMarker;

    /** Debian's ardour7-lua from PATH, with the scanner beside Ardour's libraries;
        an empty file when Ardour is not installed. */
    static juce::File findArdourLua();
    static juce::File findVst3Scanner();

    /** The plug-ins and script of this build, with the installed Ardour;
        `missing` says what is not there (empty when all is). */
    static HostSetup fromBuild (juce::String& missing);
};

/** One run of the host: a session at a tempo, a range from a song position. */
struct HostRun
{
    Format format = Format::lv2;
    Edition edition = Edition::instrument;
    double sampleRate = 48000.0;
    int blockSize = 1024;
    double bpm = 120.0;
    juce::int64 startSample = 0;
    juce::int64 lengthSamples = 0;
    bool exportAudio = true;       // export the range to a WAV file
    bool reportParameters = false; // write what the host knows of each parameter
    /** Parameters set (by name) before the export, each as the host's control takes it:
        in the plug-in's own units under LV2, normalised under VST3. */
    juce::StringPairArray parameters;
};

struct HostResult
{
    bool ok = false;
    bool hung = false;             // the last attempt was stopped at the time limit
    juce::String error;            // why not, with the host's last words
    int attempts = 0;
    juce::File render;             // the exported range
    juce::File input;              // the effect's input region, as one stereo WAV
    juce::File report;             // one parameter a line, tab-separated
    juce::String log;              // the host's output of the last attempt
};

/** Runs ardour7-lua with the session script in a fresh, private home folder
    under `workFolder`, within the setup's time limit. The host may crash while it
    closes: a run counts when its script reported the export (and the report)
    and the files are complete. A run that crashed before that is tried once
    more; one that hung is not, and leaves the setup's hang marker. */
HostResult runInArdour (const HostSetup&, const HostRun&, const juce::File& workFolder);

/** One parameter as the host describes it. */
struct HostParameter
{
    juce::String name;
    double defaultValue = 0.0, value = 0.0, minimum = 0.0, maximum = 0.0;
    bool toggle = false, integer = false;
    juce::StringPairArray scalePoints; // label -> value text
};

/** Reads a parameter report; the first entry of each name counts. */
juce::Array<HostParameter> readParameterReport (const juce::File&);

} // namespace hosttest
