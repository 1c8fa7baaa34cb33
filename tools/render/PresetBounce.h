#pragma once

#include "RenderOptions.h"

#include <vector>

namespace render
{

using PresetRow = QuillonAudioProcessor::PresetEntry;

/** The rows --list-presets shows and --preset picks from, numbered as the plug-in's preset bar
    numbers them: row 0 Init, rows 1 to 138 the factory presets, then the user's preset files as
    the processor lists them. */
std::vector<PresetRow> presetRows (const QuillonAudioProcessor& processor);

/** The list as text, one row a line: the row number, the category and the name, in padded
    columns, or tab-separated for scripts (tabs and line breaks inside a name become spaces). */
juce::String presetListText (const std::vector<PresetRow>& rows, bool tabSeparated = false);

/** The row a --preset value names, or why there is none. */
struct PresetChoice
{
    int row = -1;
    juce::String error;
};

/** A whole number picks that row; any other text the row of that name, matched exactly, else
    ignoring case, as long as only one row matches. */
PresetChoice findPreset (const std::vector<PresetRow>& rows, const juce::String& text);

/** What a preset bounce produced, as read back from the file, or why it failed. */
struct BounceReport
{
    bool ok = false;
    bool badPreset = false; // the preset named does not exist: a usage error
    juce::String error;

    juce::File file;
    int row = -1;
    PresetRow preset;
    int bars = 0;
    double bpm = 0.0;
    double sampleRate = 0.0;
    juce::int64 length = 0; // samples per channel
    float peak = 0.0f;      // largest magnitude in the file
};

/** Applies the preset to a fresh processor, sets it up as a host would (sample rate, tempo) and
    renders it with the processor's own bounce; with an output file given, the bounce is moved
    there (replacing a regular file only). Message thread only. */
BounceReport bouncePreset (const RenderOptions& options);

/** Effect edition: applies the preset to a fresh processor and plays the whole input (--in)
    through it as a host playing from song start would, with the preset's build windows, then
    the tail: the file is the input's length plus the tail. Into --out, else a new file in the
    library's "Bounces" folder named after the input and the preset. Message thread only. */
BounceReport renderPresetOverTrack (const RenderOptions& options);

/** The report's one-line summary: file, preset, length and peak. */
juce::String describe (const BounceReport& report);

} // namespace render
