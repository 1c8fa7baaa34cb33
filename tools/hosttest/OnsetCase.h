#pragma once

#include "tools/hosttest/ArdourHost.h"
#include "tools/hosttest/Onsets.h"

#include <vector>

namespace hosttest
{

/** One comparison of the hit onsets of the host's render with the headless
    host's (tools/render) render of the same build, same tempo, same start. */
struct OnsetCase
{
    /** A parameter the case sets in both hosts, in the plug-in's own units. */
    struct Setting
    {
        const char* id;
        float value;
    };

    Format format = Format::lv2;
    Edition edition = Edition::instrument;
    bool midSong = false;   // from song start at 128 BPM, or from bar 5 at 100 BPM
    int blockSize = 1024;

    static constexpr double sampleRate = 48000.0;
    static constexpr double seconds = 8.0;
    /** Onsets further apart than this are a timing fault, not rounding. */
    static constexpr juce::int64 toleranceSamples = 2;
    static constexpr juce::int64 searchWindowSamples = 2400;

    double bpm() const { return midSong ? 100.0 : 128.0; }
    double startBeat() const { return midSong ? 16.0 : 0.0; }
    juce::int64 startSample() const;
    juce::int64 lengthSamples() const;

    /** The effect edition shapes a steady input: its hits gate it (the rate pattern's
        gate), or there would be no onsets to compare. The instrument plays its defaults. */
    std::vector<Setting> settings() const;

    /** "lv2.instrument.start.64": the name the tests and the CLI use. */
    juce::String name() const;

    /** All sixteen: both formats, both editions, both starts, blocks of 64 and 1024. */
    static std::vector<OnsetCase> all();
};

struct OnsetCaseResult
{
    bool ran = false;          // both renders exist
    juce::String error;        // why not
    OnsetComparison comparison;
    int hostAttempts = 0;
};

/** Renders the case in Ardour and with the headless host (tools/render, in this
    process), then compares the onsets. Files stay in `workFolder`. */
OnsetCaseResult runOnsetCase (const HostSetup&, const OnsetCase&, const juce::File& workFolder);

} // namespace hosttest
