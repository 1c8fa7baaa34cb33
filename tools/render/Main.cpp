// vellicor-render: runs the plug-in headlessly, the way a host would, and
// writes what it plays to a WAV file; or bounces a preset through the
// plug-in's own offline render. Exit codes: 0 done, 1 the render failed
// (unreadable input, unwritable output), 2 bad arguments.

#include "OfflineRender.h"
#include "PresetBounce.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    const auto parsed = render::parseArguments (args);
    if (parsed.kind == render::ParseResult::Kind::help)
    {
        std::cout << render::usageText();
        return 0;
    }
    if (parsed.kind == render::ParseResult::Kind::error)
    {
        std::cerr << "vellicor-render: " << parsed.error << " (see vellicor-render --help)\n";
        return 2;
    }

    // Parameters and timers expect a message manager; no window is ever opened.
    juce::ScopedJuceInitialiser_GUI juce;

    if (parsed.kind == render::ParseResult::Kind::listPresets)
    {
        const auto processor = render::createProcessor (QuillonAudioProcessor::Edition::instrument);
        std::cout << render::presetListText (render::presetRows (*processor), parsed.options.tsv);
        return 0;
    }

    if (parsed.options.preset.isNotEmpty())
    {
        const auto report = parsed.options.edition == QuillonAudioProcessor::Edition::effect
                                ? render::renderPresetOverTrack (parsed.options)
                                : render::bouncePreset (parsed.options);
        if (! report.ok)
        {
            std::cerr << "vellicor-render: " << report.error << "\n";
            return report.badPreset ? 2 : 1;
        }
        std::cout << render::describe (report);
        return 0;
    }

    const auto result = render::renderToFile (parsed.options);
    if (! result.ok)
    {
        std::cerr << "vellicor-render: " << result.error << "\n";
        return 1;
    }

    std::cout << "wrote " << parsed.options.output.getFullPathName() << ": " << result.bars << " bars at "
              << juce::String (result.bpm, 2) << " BPM, " << juce::String (result.sampleRate, 0) << " Hz, "
              << result.samplesWritten << " samples, 24-bit stereo\n";
    return 0;
}
