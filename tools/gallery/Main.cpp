// vellicor-gallery: renders the editor's widgets in every theme and state, and the whole window
// of each edition on each page, to PNG files, without a display. Exit codes: 0 done, 1 a file could not be written, 2 bad arguments.

#include "EditorGallery.h"
#include "Gallery.h"

#include "processor/PluginProcessor.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char* argv[])
{
    const juce::String usage = "usage: vellicor-gallery FOLDER\n"
                               "  writes <theme>-<widget>.png for every theme and widget state, and\n"
                               "  editor-<edition>-<page>[-<size>]-<theme>.png for the whole window, into FOLDER\n";

    if (argc == 2 && (juce::String (argv[1]) == "--help" || juce::String (argv[1]) == "-h"))
    {
        std::cout << usage;
        return 0;
    }

    if (argc != 2 || juce::String (argv[1]).isEmpty())
    {
        std::cerr << usage;
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));

    QuillonAudioProcessor processor (QuillonAudioProcessor::Edition::instrument);
    QuillonAudioProcessor effect (QuillonAudioProcessor::Edition::effect);
    gallery::Context context { processor.apvts, processor };

    juce::String error;
    auto files = gallery::writeAll (folder, gallery::widgetExhibits(), context, error);
    if (! files.isEmpty())
    {
        const auto windows = gallery::writeEditorExhibits (folder, gallery::editorExhibits(), processor, effect, error);
        if (windows.isEmpty())
            files.clear();
        else
            files.addArray (windows);
    }

    if (files.isEmpty())
    {
        std::cerr << "vellicor-gallery: " << error << "\n";
        return 1;
    }

    for (const auto& file : files)
        std::cout << file.getFullPathName() << "\n";

    return 0;
}
