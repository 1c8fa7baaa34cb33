/*
 * Drives the plug-in's presets from the command line: lists the rows and resolves a row number or
 * name to one row. bouncePreset renders the chosen row through the instrument's own build bounce.
 * renderPresetOverTrack runs the effect edition over an input track through renderToFile. Both
 * paths create a fresh processor, apply the preset, render, then reopen the WAV to report its
 * length, rate and peak. badPreset marks failures in choosing the preset, which main turns into
 * exit code 2.
 */
#include "PresetBounce.h"

#include "OfflineRender.h"
#include "SimulatedPlayHead.h"

#include "processor/SafeFileWrite.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <memory>

namespace render
{
namespace
{
constexpr double defaultSampleRate = 48000.0;
// Block size of the single warm-up block in actAsHost.
constexpr int hostBlock = 512;

BounceReport fail (const juce::String& message, bool badPreset = false)
{
    BounceReport report;
    report.error = message;
    report.badPreset = badPreset;
    return report;
}

/** Runs one block, transport stopped, as a host does before anyone renders: the processor then
    knows the sample rate and publishes the tempo in use (the host's, else its own). */
void actAsHost (QuillonAudioProcessor& p, double sampleRate, std::optional<double> bpm)
{
    // The play head is passed only when a tempo was given; otherwise the processor sees no host
    // transport, and the 120 is never seen.
    SimulatedPlayHead head (sampleRate, bpm.value_or (120.0), 0.0, false);
    p.setPlayHead (bpm ? &head : nullptr);
    p.setNonRealtime (true);
    p.setRateAndBufferSizeDetails (sampleRate, hostBlock);
    p.prepareToPlay (sampleRate, hostBlock);

    juce::AudioBuffer<float> buffer (2, hostBlock);
    juce::MidiBuffer midi;
    buffer.clear();
    // One silent block with no MIDI, processed only for the state it leaves behind; the processor
    // is released right after.
    p.processBlock (buffer, midi);

    p.releaseResources();
    p.setPlayHead (nullptr);
}

/** Length, rate and peak of the written file. */
bool readBack (BounceReport& report)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (report.file.createInputStream().release(), true));
    if (reader == nullptr)
        return false;

    report.sampleRate = reader->sampleRate;
    report.length = reader->lengthInSamples;

    // Read in chunks of 65536 frames so a long file is never held whole; the last chunk is cut to
    // what remains.
    juce::AudioBuffer<float> chunk ((int) reader->numChannels, 65536);
    for (juce::int64 pos = 0; pos < report.length; pos += chunk.getNumSamples())
    {
        const auto n = (int) std::min ((juce::int64) chunk.getNumSamples(), report.length - pos);
        if (! reader->read (&chunk, 0, n, pos, true, true))
            return false;
        for (int ch = 0; ch < chunk.getNumChannels(); ++ch)
            report.peak = std::max (report.peak, chunk.getMagnitude (ch, 0, n));
    }
    return true;
}
} // namespace

std::vector<PresetRow> presetRows (const QuillonAudioProcessor& processor)
{
    // The processor's own list: Init, the factory presets, then the user's preset files.
    return processor.presetList;
}

juce::String presetListText (const std::vector<PresetRow>& rows, bool tabSeparated)
{
    if (tabSeparated)
    {
        const auto field = [] (const juce::String& text)
        { return text.replaceCharacters ("\t\r\n", "   "); };

        juce::String text;
        for (size_t i = 0; i < rows.size(); ++i)
            text << (int) i << "\t" << field (rows[i].category) << "\t" << field (rows[i].name) << "\n";
        return text;
    }

    // Categories are padded to the longest so names line up, behind row numbers right-aligned in
    // three columns.
    int categoryWidth = 0;
    for (const auto& row : rows)
        categoryWidth = std::max (categoryWidth, row.category.length());

    juce::String text;
    for (size_t i = 0; i < rows.size(); ++i)
        text << juce::String ((int) i).paddedLeft (' ', 3) << "  " << rows[i].category.paddedRight (' ', categoryWidth)
             << "  " << rows[i].name << "\n";
    return text;
}

PresetChoice findPreset (const std::vector<PresetRow>& rows, const juce::String& text)
{
    PresetChoice choice;
    const auto trimmed = text.trim();

    // Text of digits alone is always taken as a row number, so a preset named "7" can only be
    // reached by its row.
    if (trimmed.containsOnly ("0123456789") && trimmed.isNotEmpty())
    {
        // More than nine digits could overflow an int, so such text counts as out of range.
        const auto row = trimmed.length() <= 9 ? trimmed.getIntValue() : -1;
        if (row >= 0 && (size_t) row < rows.size())
            choice.row = row;
        else
            choice.error = "there is no preset row " + trimmed + " (rows 0 to " + juce::String ((int) rows.size() - 1) + ")";
        return choice;
    }

    // Exact matches are tried first, and case is ignored only if none match. With both "Pad" and
    // "pad", "pad" still resolves to the exact one. Several matches in either pass are an error
    // listing their rows.
    for (const bool ignoreCase : { false, true })
    {
        juce::Array<int> matches;
        for (size_t i = 0; i < rows.size(); ++i)
            if (ignoreCase ? rows[i].name.equalsIgnoreCase (trimmed) : rows[i].name == trimmed)
                matches.add ((int) i);

        if (matches.size() == 1)
        {
            choice.row = matches[0];
            return choice;
        }
        if (matches.size() > 1)
        {
            juce::StringArray numbers;
            for (auto m : matches)
                numbers.add (juce::String (m));
            choice.error = "more than one preset is named \"" + trimmed + "\": give its row (" + numbers.joinIntoString (", ") + ")";
            return choice;
        }
    }

    choice.error = "no preset is named \"" + trimmed + "\" (see --list-presets)";
    return choice;
}

BounceReport bouncePreset (const RenderOptions& options)
{
    const auto processor = createProcessor (options.edition);
    auto& p = *processor;

    const auto rows = presetRows (p);
    const auto choice = findPreset (rows, options.preset);
    if (choice.row < 0)
        return fail (choice.error, true);

    const bool toOutput = options.output != juce::File();
    // Checked before the preset is applied and rendered, so an unusable output fails at once.
    if (toOutput && (options.output.isDirectory() || SafeFileWrite::kindOf (options.output, false) == SafeFileWrite::PathKind::other))
        return fail ("cannot write " + options.output.getFullPathName() + ": not a regular file");

    // As picking the row in the preset bar does; the bounce is named after it.
    const auto& row = rows[(size_t) choice.row];
    if (! p.applyPreset (choice.row))
        return fail ("\"" + row.name + "\" cannot be loaded from " + row.file.getFullPathName());

    // After applying the preset, so --bars overrides the preset's length instead of being
    // overwritten by it.
    if (options.bars)
        if (auto* length = p.apvts.getParameter ("length"))
            length->setValueNotifyingHost (length->convertTo0to1 ((float) lengthIndexForBars (*options.bars)));

    actAsHost (p, options.sampleRate.value_or (defaultSampleRate), options.bpm);

    // With an output the bounce is made in its folder, then moved onto the target.
    const auto bounce = toOutput ? p.renderBuildInto (options.output.getParentDirectory()) : p.renderBuild();
    if (! bounce)
        return fail ("the bounce failed: " + bounce.reason);

    BounceReport report;
    report.file = bounce.file;
    if (toOutput)
    {
        // On a failed move the bounce is deleted, so no stray file is left beside the target.
        if (SafeFileWrite::move (bounce.file, options.output, SafeFileWrite::Commit::replaceRegular) != SafeFileWrite::Moved::done)
        {
            bounce.file.deleteFile();
            return fail ("cannot replace " + options.output.getFullPathName());
        }
        report.file = options.output;
    }

    report.row = choice.row;
    report.preset = row;
    // Bars and tempo are read from the processor after the bounce, so they are the ones it used.
    report.bars = p.makeSettings().bars;
    report.bpm = p.hostBpm.load();
    if (! readBack (report))
        return fail ("the bounce " + report.file.getFullPathName() + " cannot be read back");

    report.ok = true;
    return report;
}

BounceReport renderPresetOverTrack (const RenderOptions& options)
{
    // Always the effect edition, whatever options.edition says; main calls this only for the
    // effect edition.
    const auto processor = createProcessor (QuillonAudioProcessor::Edition::effect);
    auto& p = *processor;

    const auto rows = presetRows (p);
    const auto choice = findPreset (rows, options.preset);
    if (choice.row < 0)
        return fail (choice.error, true);

    const auto& row = rows[(size_t) choice.row];
    if (! p.applyPreset (choice.row))
        return fail ("\"" + row.name + "\" cannot be loaded from " + row.file.getFullPathName());

    // A copy, so choosing an output name leaves the caller's options as they were.
    auto hostOptions = options;
    if (hostOptions.output == juce::File())
    {
        // As the instrument's bounce: a new file in the library, never over an existing one.
        const auto folder = QuillonAudioProcessor::userFolder ("Bounces");
        if (! folder.createDirectory())
            return fail ("cannot write " + folder.getFullPathName() + ": the folder cannot be made");
        // (The framework would read a name starting with "~" as a home folder.)
        const auto base = juce::File::createLegalFileName (options.input.getFileNameWithoutExtension() + " - " + row.name)
                              .trimCharactersAtStart ("~");
        hostOptions.output = folder.getNonexistentChildFile (base, ".wav", false);
    }

    // renderToFile uses this processor as set up, with the preset applied; length and tempo come
    // from its parameters unless the options give them.
    const auto rendered = renderToFile (p, hostOptions);
    if (! rendered.ok)
        return fail (rendered.error);

    BounceReport report;
    report.file = hostOptions.output;
    report.row = choice.row;
    report.preset = row;
    report.bars = rendered.bars;
    report.bpm = rendered.bpm;
    if (! readBack (report))
        return fail ("the render " + report.file.getFullPathName() + " cannot be read back");

    report.ok = true;
    return report;
}

juce::String describe (const BounceReport& r)
{
    // A zero peak reads as silent instead of taking the log of zero; a peak of 0.5 gives -6.0
    // dBFS.
    const auto peakDb = r.peak > 0.0f ? juce::String (20.0 * std::log10 ((double) r.peak), 1) + " dBFS" : juce::String ("silent");

    return "wrote " + r.file.getFullPathName() + "\n  preset " + juce::String (r.row) + " \"" + r.preset.name + "\" ("
           + r.preset.category + "), " + juce::String (r.bars) + " bars at " + juce::String (r.bpm, 1) + " BPM\n  "
           + juce::String (r.length) + " samples (" + juce::String ((double) r.length / r.sampleRate, 2) + " s) at "
           + juce::String (r.sampleRate, 0) + " Hz, 24-bit stereo, peak " + peakDb + "\n";
}

} // namespace render
