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
    if (! value || *value != std::floor (*value) || std::abs (*value) > 1.0e9)
        return std::nullopt;
    return (int) *value;
}

ParseResult fail (const juce::String& message)
{
    ParseResult result;
    result.kind = ParseResult::Kind::error;
    result.error = message;
    return result;
}

juce::File fileFromArgument (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

} // namespace

int lengthIndexForBars (int bars)
{
    for (size_t i = 0; i < ql::lengthBars.size(); ++i)
        if (ql::lengthBars[i] == bars)
            return (int) i;
    return -1;
}

juce::String usageText()
{
    return "Usage: vellicor-render --out FILE.wav [options]\n"
           "       vellicor-render --preset ROW|NAME [--out FILE.wav] [--bars N] [--bpm X] [--rate HZ]\n"
           "       vellicor-render --list-presets\n"
           "\n"
           "Renders the plug-in headlessly, as a host would, to a 24-bit stereo WAV file.\n"
           "With --preset it applies a preset and renders the whole build with its effect tail\n"
           "through the plug-in's own bounce, as its drag-out button does: into the user\n"
           "library's Bounces folder, or moved to --out; it prints the file, its length and peak.\n"
           "\n"
           "Options:\n"
           "  --preset ROW|NAME         the row of --list-presets (0 Init, 1 the first factory\n"
           "                            preset) or a preset's name\n"
           "  --list-presets            print the preset list: row, category, name\n"
           "  --edition instrument|fx   which plug-in to run (default instrument)\n"
           "  --in FILE                 input audio: the track for fx (required there),\n"
           "                            the sidechain for instrument\n"
           "  --out FILE                the WAV file to write (required, except with --preset)\n"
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
    juce::StringArray seen;

    for (int i = 0; i < args.size(); ++i)
    {
        auto name = args[i];
        juce::String value;
        bool hasInlineValue = false;

        if (! name.startsWith ("--"))
            return fail ("unexpected argument '" + name + "' (options start with --)");

        if (name.contains ("="))
        {
            value = name.fromFirstOccurrenceOf ("=", false, false);
            name = name.upToFirstOccurrenceOf ("=", false, false);
            hasInlineValue = true;
        }

        if (name == "--help" || name == "--list-presets")
        {
            if (hasInlineValue)
                return fail ("option " + name + " takes no value");
            result.kind = name == "--help" ? ParseResult::Kind::help : ParseResult::Kind::listPresets;
            return result;
        }

        if (seen.contains (name))
            return fail ("option " + name + " given more than once");
        seen.add (name);

        if (name == "--stopped")
        {
            if (hasInlineValue)
                return fail ("option --stopped takes no value");
            options.playing = false;
            continue;
        }

        static const juce::StringArray valued { "--edition", "--in", "--out", "--midi", "--bars", "--bpm",
                                                "--rate", "--block", "--tail", "--start-beat",
                                                "--preset" };
        if (! valued.contains (name))
            return fail ("unknown option " + name);

        if (! hasInlineValue)
        {
            if (i + 1 >= args.size())
                return fail ("option " + name + " needs a value");
            value = args[++i];
        }

        if (name == "--edition")
        {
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
            auto& file = name == "--in" ? options.input : name == "--out" ? options.output : options.midi;
            file = fileFromArgument (value);
            haveOutput = haveOutput || name == "--out";
        }
        else if (name == "--bars")
        {
            const auto bars = parseInteger (value);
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
            options.preset = value.trim();
        }
        else if (name == "--start-beat")
        {
            const auto beat = parseNumber (value);
            if (! beat || *beat < 0.0 || *beat > 1.0e6)
                return fail ("--start-beat must be a number of beats from 0, not '" + value + "'");
            options.startBeat = *beat;
        }
    }

    if (options.preset.isNotEmpty())
    {
        // The bounce plays the build from its start with nothing coming in, and has its own tail.
        for (const auto* hostOnly : { "--in", "--midi", "--block", "--tail", "--start-beat", "--stopped" })
            if (seen.contains (hostOnly))
                return fail (juce::String ("option ") + hostOnly + " is not used with --preset");
        return result;
    }

    if (! haveOutput)
        return fail ("--out FILE.wav is required");

    if (options.edition == QuillonAudioProcessor::Edition::effect && options.input == juce::File())
        return fail ("the fx edition needs an input file: --in FILE");

    return result;
}

} // namespace render
