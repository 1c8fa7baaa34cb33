#pragma once

#include "processor/PluginProcessor.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace render
{

/** What to render, as given on the command line. Unset optionals take the
    processor's own defaults (its build length, tempo and tail). */
struct RenderOptions
{
    QuillonAudioProcessor::Edition edition = QuillonAudioProcessor::Edition::instrument;
    std::optional<int> bars;          // build length; one of 1, 2, 4, 8, 16, 32
    std::optional<double> bpm;        // host tempo
    std::optional<double> sampleRate; // defaults to the input's rate, else 48000
    int blockSize = 512;
    std::optional<double> tailSeconds;
    double startBeat = 0.0;           // song position of the first sample, in quarter notes
    bool playing = true;              // host transport running
    juce::File input;                 // effect edition: the track; instrument: the sidechain
    juce::File midi;                  // Standard MIDI File played into the MIDI input, timed in beats
    juce::File output;                // with preset: optional (default: the library's "Bounces")
    juce::String preset;              // a preset list row or a preset's name: the instrument renders
                                      // it through the plug-in's own bounce, the effect over --in as
                                      // a host would; empty: play the plug-in as it starts
    bool tsv = false;                 // --list-presets as tab-separated values
};

/** Outcome of parsing: options, a request for help, or an error text. */
struct ParseResult
{
    enum class Kind { options, help, listPresets, error };

    Kind kind = Kind::error;
    RenderOptions options;
    juce::String error;
};

/** Parses the arguments after the program name. Relative paths are taken
    from the current working directory. */
ParseResult parseArguments (const juce::StringArray& args);

/** The "length" choice index of a build length in bars, -1 for one the plug-in does not offer. */
int lengthIndexForBars (int bars);

/** The --help text. */
juce::String usageText();

} // namespace render
