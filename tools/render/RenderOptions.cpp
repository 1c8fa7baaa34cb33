/*
 * Parses the render tool's command line into a ParseResult. Each argument is checked in order, as
 * "--name value" or "--name=value", and its value is checked against that option's range. The
 * first problem returns an error result at once. Once every argument is read, mode rules settle
 * the outcome: --list-presets stands alone (with --tsv at most), a preset needs --in with the fx
 * edition and refuses host-only options with the instrument, and a plain render needs --out.
 * Numbers go through std::from_chars, so the decimal point does not depend on the locale.
 */
#include "RenderOptions.h"

#include "engine/Settings.h"

#include <charconv>
#include <cmath>

namespace render
{
namespace
{
// Locale-independent, whole-string number parsing.
std::optional<double> parseNumber (const juce::String& text)
{
    // Surrounding spaces are trimmed, but the rest must parse whole: " 120 " gives 120, while
    // "120bpm" fails because ptr stops short of end. "inf" and "nan" parse but fail the isfinite
    // test, and a leading '+' is not accepted by from_chars.
    const auto utf8 = text.trim().toStdString();
    if (utf8.empty())
        return std::nullopt;

    double value = 0.0;
    const auto* end = utf8.data() + utf8.size();
    const auto [ptr, ec] = std::from_chars (utf8.data(), end, value);
    if (ec != std::errc() || ptr != end || ! std::isfinite (value))
        return std::nullopt;
    return value;
}

std::optional<int> parseInteger (const juce::String& text)
{
    const auto value = parseNumber (text);
    // Whole values only, within ±1e9 so the cast to int cannot overflow: "4" and "4.0" give 4,
    // "1e3" gives 1000, "4.5" fails.
    if (! value || *value != std::floor (*value) || std::abs (*value) > 1.0e9)
        return std::nullopt;
    return (int) *value;
}

ParseResult fail (const juce::String& message)
{
    // kind defaults to error already, but setting it here keeps the result correct whatever the
    // default is.
    ParseResult result;
    result.kind = ParseResult::Kind::error;
    result.error = message;
    return result;
}

juce::File fileFromArgument (const juce::String& path)
{
    // The path is resolved against the working directory at parse time, so a later change of
    // directory does not move the file.
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

} // namespace

int lengthIndexForBars (int bars)
{
    // Linear search of the plug-in's length choices; the position found is the choice index. A
    // value it does not offer, such as 3, gives -1, and parseArguments rejects it.
    for (size_t i = 0; i < ql::lengthBars.size(); ++i)
        if (ql::lengthBars[i] == bars)
            return (int) i;
    return -1;
}

juce::String usageText()
{
    return "Usage: vellicor-render --out FILE.wav [options]\n"
           "       vellicor-render --preset ROW|NAME [--out FILE.wav] [--bars N] [--bpm X] [--rate HZ]\n"
           "       vellicor-render --edition fx --in FILE --preset ROW|NAME [--out FILE.wav] [options]\n"
           "       vellicor-render --list-presets [--tsv]\n"
           "\n"
           "Renders the plug-in headlessly, as a host would, to a 24-bit stereo WAV file.\n"
           "With --preset the instrument applies a preset and renders the whole build with its\n"
           "effect tail through the plug-in's own bounce, as its drag-out button does; the effect\n"
           "edition applies it and plays the whole input through it from song start, as a host\n"
           "would, then its tail. The file goes into the user library's Bounces folder, or to\n"
           "--out; the tool prints the file, its length and peak.\n"
           "\n"
           "Options:\n"
           "  --preset ROW|NAME         the row of --list-presets (0 Init, 1 the first factory\n"
           "                            preset) or a preset's name\n"
           "  --list-presets            print the preset list: row, category, name\n"
           "  --tsv                     with --list-presets: tab-separated, no padding\n"
           "  --edition instrument|fx   which plug-in to run (default instrument)\n"
           "  --in FILE                 input audio: the track for fx (required there),\n"
           "                            the sidechain for instrument\n"
           "  --out FILE.wav            the WAV file to write (required, except with --preset)\n"
           "  --midi FILE               a MIDI file sent to the MIDI input; its beats are song beats\n"
           "  --bars N                  build length: 1, 2, 4, 8, 16 or 32 (default: the plug-in's)\n"
           "  --bpm X                   host tempo, 20 to 999 (default: the plug-in's tempo)\n"
           "  --rate HZ                 sample rate, 8000 to 384000 (default: input's, else 48000)\n"
           "  --block N                 block size in samples, 1 to 16384 (default 512)\n"
           "  --tail SECONDS            extra time after the build, 0 to 60 (default: the plug-in's tail)\n"
           "  --start-beat X            song position of the first sample in beats (default 0)\n"
           "  --stopped                 render with the host transport stopped\n"
           "  --help                    show this text\n";
}

ParseResult parseArguments (const juce::StringArray& args)
{
    ParseResult result;
    result.kind = ParseResult::Kind::options;
    auto& options = result.options;
    bool haveOutput = false;
    // Option names met so far, used both to refuse repeats and for the mode rules after the loop.
    juce::StringArray seen;

    for (int i = 0; i < args.size(); ++i)
    {
        auto name = args[i];
        juce::String value;
        bool hasInlineValue = false;

        if (! name.startsWith ("--"))
            return fail ("unexpected argument '" + name + "' (options start with --)");

        // Only the first '=' splits: "--out=a=b.wav" gives the name "--out" and the value
        // "a=b.wav".
        if (name.contains ("="))
        {
            value = name.fromFirstOccurrenceOf ("=", false, false);
            name = name.upToFirstOccurrenceOf ("=", false, false);
            hasInlineValue = true;
        }

        // --help wins as soon as it is reached, before the repeat check: options before it must
        // already have parsed, and those after it are never looked at.
        if (name == "--help")
        {
            if (hasInlineValue)
                return fail ("option --help takes no value");
            result.kind = ParseResult::Kind::help;
            return result;
        }

        // The check runs on the name after splitting, so "--bpm 120 --bpm=130" is refused as a
        // repeat.
        if (seen.contains (name))
            return fail ("option " + name + " given more than once");
        seen.add (name);

        if (name == "--stopped" || name == "--list-presets" || name == "--tsv")
        {
            if (hasInlineValue)
                return fail ("option " + name + " takes no value");
            // A flag can only clear playing or set tsv, never undo them, and each flag appears at
            // most once, so their order does not matter.
            options.playing = options.playing && name != "--stopped";
            options.tsv = options.tsv || name == "--tsv";
            continue;
        }

        static const juce::StringArray valued { "--edition", "--in", "--out", "--midi", "--bars", "--bpm",
                                                "--rate", "--block", "--tail", "--start-beat",
                                                "--preset" };
        if (! valued.contains (name))
            return fail ("unknown option " + name);

        if (! hasInlineValue)
        {
            // The next argument becomes the value whatever it looks like, even one starting with
            // "--", and the loop skips past it.
            if (i + 1 >= args.size())
                return fail ("option " + name + " needs a value");
            value = args[++i];
        }

        if (name == "--edition")
        {
            // "effect" is taken as another spelling of "fx".
            if (value == "instrument")
                options.edition = QuillonAudioProcessor::Edition::instrument;
            else if (value == "fx" || value == "effect")
                options.edition = QuillonAudioProcessor::Edition::effect;
            else
                return fail ("--edition must be 'instrument' or 'fx', not '" + value + "'");
        }
        else if (name == "--in" || name == "--out" || name == "--midi")
        {
            if (value.trim().isEmpty())
                return fail ("option " + name + " needs a file name");
            // Binds to whichever of the three File fields this option fills, so the shared checks
            // below apply to all three.
            auto& file = name == "--in" ? options.input : name == "--out" ? options.output : options.midi;
            file = fileFromArgument (value);

            // What is written is always WAV: a file named otherwise would lie about its content.
            if (name == "--out" && ! file.hasFileExtension ("wav"))
                return fail ("--out must name a .wav file, not '" + value + "' (only WAV is written)");
            // Only --out counts towards the requirement checked after the loop; --in and --midi
            // pass through this branch too.
            haveOutput = haveOutput || name == "--out";
        }
        else if (name == "--bars")
        {
            const auto bars = parseInteger (value);
            // Checked against the plug-in's own list of lengths, so the value is always a valid
            // choice index later.
            if (! bars || lengthIndexForBars (*bars) < 0)
                return fail ("--bars must be one of 1, 2, 4, 8, 16, 32, not '" + value + "'");
            options.bars = *bars;
        }
        else if (name == "--bpm")
        {
            const auto bpm = parseNumber (value);
            if (! bpm || *bpm < 20.0 || *bpm > 999.0)
                return fail ("--bpm must be a number from 20 to 999, not '" + value + "'");
            options.bpm = *bpm;
        }
        else if (name == "--rate")
        {
            const auto rate = parseNumber (value);
            if (! rate || *rate < 8000.0 || *rate > 384000.0)
                return fail ("--rate must be a number from 8000 to 384000, not '" + value + "'");
            options.sampleRate = *rate;
        }
        else if (name == "--block")
        {
            const auto block = parseInteger (value);
            if (! block || *block < 1 || *block > 16384)
                return fail ("--block must be a whole number from 1 to 16384, not '" + value + "'");
            options.blockSize = *block;
        }
        else if (name == "--tail")
        {
            const auto tail = parseNumber (value);
            if (! tail || *tail < 0.0 || *tail > 60.0)
                return fail ("--tail must be a number of seconds from 0 to 60, not '" + value + "'");
            options.tailSeconds = *tail;
        }
        else if (name == "--preset")
        {
            if (value.trim().isEmpty())
                return fail ("option --preset needs a row number or a preset name");
            // Stored trimmed, so " 12 " and "12" pick the same row.
            options.preset = value.trim();
        }
        else if (name == "--start-beat")
        {
            const auto beat = parseNumber (value);
            // Besides the lower bound of 0 the position is capped at 1e6 beats, though the message
            // names only the lower bound.
            if (! beat || *beat < 0.0 || *beat > 1.0e6)
                return fail ("--start-beat must be a number of beats from 0, not '" + value + "'");
            options.startBeat = *beat;
        }
    }

    if (seen.contains ("--list-presets"))
    {
        // seen includes --list-presets itself, so one name is allowed, or two when --tsv is set:
        // "--list-presets --tsv --bpm 120" has three and fails.
        if (seen.size() > (options.tsv ? 2 : 1))
            return fail ("--list-presets takes no other option than --tsv");
        result.kind = ParseResult::Kind::listPresets;
        return result;
    }
    // tsv can only have been set by --tsv, which means nothing without a listing.
    if (options.tsv)
        return fail ("--tsv is used with --list-presets only");

    const bool effect = options.edition == QuillonAudioProcessor::Edition::effect;
    // This branch returns before the --out check, so with a preset --out is optional and the
    // bounce picks its own file.
    if (options.preset.isNotEmpty() && effect)
    {
        // The effect plays the preset over a track, as a host does from song start.
        if (options.input == juce::File())
            return fail ("the fx edition plays a preset over a track: give it with --in FILE");
        for (const auto* hostOnly : { "--start-beat", "--stopped" })
            if (seen.contains (hostOnly))
                return fail (juce::String ("option ") + hostOnly + " is not used with --preset");
        return result;
    }

    // The instrument bounce ignores host input and timing, so these options are refused rather
    // than silently dropped.
    if (options.preset.isNotEmpty())
    {
        // The bounce plays the build from its start with nothing coming in, and has its own tail.
        for (const auto* hostOnly : { "--in", "--midi", "--block", "--tail", "--start-beat", "--stopped" })
            if (seen.contains (hostOnly))
                return fail (juce::String ("option ") + hostOnly + " is not used with --preset with the instrument");
        return result;
    }

    // Without a preset there is no default output location, so --out is the only way to name the
    // file.
    if (! haveOutput)
        return fail ("--out FILE.wav is required");

    // The fx edition without a preset still processes a track, so --in is required here too.
    if (effect && options.input == juce::File())
        return fail ("the fx edition needs an input file: --in FILE");

    return result;
}

} // namespace render
