// vellicor-render: runs the plug-in headlessly, the way a host would, and
// writes what it plays to a WAV file. Exit codes: 0 done, 1 the render
// failed (unreadable input, unwritable output), 2 bad arguments.

#include "OfflineRender.h"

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
