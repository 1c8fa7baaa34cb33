// vellicor-hosttest: renders our plug-ins in Ardour (headless) and compares
// their hit onsets with the headless host's render, or lists what Ardour
// knows of their parameters. The CTest label "hosttest" runs the same cases.

#include "tools/hosttest/OnsetCase.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
void usage()
{
    std::cout << "Usage: vellicor-hosttest [--work DIR] [--case NAME]... | --list | --parameters FORMAT EDITION\n\n"
                 "Renders our plug-ins in Ardour (ardour7-lua, dummy backend) and compares the hit\n"
                 "onsets with vellicor-render's render of the same build, same tempo, same start.\n"
                 "  --list                 the case names (format.edition.start.block)\n"
                 "  --case NAME            run this case (repeatable; default: all sixteen)\n"
                 "  --parameters F E       print what Ardour reads of each parameter (F: lv2|vst3, E: instrument|fx)\n"
                 "  --work DIR             keep the sessions and renders here (default: a temporary folder)\n";
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    // --help and --list are answered before the setup is checked, so they work even where Ardour
    // or the plug-ins are absent.
    if (args.contains ("--help"))
    {
        usage();
        return 0;
    }
    if (args.contains ("--list"))
    {
        for (const auto& c : hosttest::OnsetCase::all())
            std::cout << c.name() << "\n";
        return 0;
    }

    juce::String missing;
    auto setup = hosttest::HostSetup::fromBuild (missing);
    if (missing.isNotEmpty())
    {
        std::cerr << "vellicor-hosttest: " << missing << "\n";
        // Status 77 sets a missing setup apart from a failed case (1) and from bad usage (2).
        return 77;
    }

    // The default is a temporary child folder that does not exist yet. A relative --work path is
    // taken from the current directory, and --work with nothing after it is ignored.
    auto work = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("vellicor-hosttest", "");
    if (const auto at = args.indexOf ("--work"); at >= 0 && at + 1 < args.size())
        work = juce::File::getCurrentWorkingDirectory().getChildFile (args[at + 1]);

    // Once the host hangs, the cases after it fail at once.
    setup.hangMarker = work.getChildFile ("ardour-hung.txt");
    // Deleting the marker first keeps a hang from an earlier invocation in the same folder from
    // blocking this one. Within this invocation the marker is kept, so every later case fails at
    // once.
    setup.hangMarker.deleteFile();

    if (const auto at = args.indexOf ("--parameters"); at >= 0)
    {
        if (at + 2 >= args.size())
        {
            usage();
            return 2;
        }
        hosttest::HostRun run;
        // Any other text falls back silently: "--parameters VST3 fx" gives the LV2 effect, since
        // the comparison is case-sensitive.
        run.format = args[at + 1] == "vst3" ? hosttest::Format::vst3 : hosttest::Format::lv2;
        run.edition = args[at + 2] == "fx" ? hosttest::Edition::effect : hosttest::Edition::instrument;
        run.exportAudio = false;
        run.reportParameters = true;
        const auto result = hosttest::runInArdour (setup, run, work);
        if (! result.ok)
        {
            std::cerr << result.error << "\n";
            return 1;
        }
        std::cout << result.report.loadFileAsString();
        return 0;
    }

    juce::StringArray wanted;
    // Each name after --case is consumed with ++i, so it is never read as an option. With no
    // --case given, every case runs.
    for (int i = 0; i < args.size(); ++i)
        if (args[i] == "--case" && i + 1 < args.size())
            wanted.add (args[++i]);

    int failures = 0;
    for (const auto& c : hosttest::OnsetCase::all())
    {
        if (! wanted.isEmpty() && ! wanted.contains (c.name()))
            continue;
        const auto result = hosttest::runOnsetCase (setup, c, work.getChildFile (c.name()));
        // A case passes only when it ran and its onsets matched. A case that did not run prints
        // its error in place of a comparison.
        const bool ok = result.ran && result.comparison.matches();
        failures += ok ? 0 : 1;
        std::cout << (ok ? "match   " : "MISMATCH") << "  " << c.name() << "  "
                  << (result.ran ? result.comparison.describe() : result.error) << "\n";
    }
    std::cout << "work folder: " << work.getFullPathName() << "\n";
    // Fails when any case failed. When no case was selected, it returns 0.
    return failures == 0 ? 0 : 1;
}
