#pragma once

#include "processor/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class QuillonAudioProcessorEditor;

namespace gallery
{

/**
    One picture of the whole plug-in window: an edition at a size, set up by `prepare` (which
    page shows, what the processor holds) and painted in every theme as
    "editor-<name>-<theme>.png". To add a picture of a new view in its window, add a row to
    editorExhibits(); for a view on its own at its reference size, add a widget exhibit
    (Gallery.h), whose Context carries the processor.
*/
struct EditorExhibit
{
    juce::String name; // e.g. "instrument-build" or "instrument-build-1200x760"
    QuillonAudioProcessor::Edition edition;
    int width, height;
    std::function<void (QuillonAudioProcessor&, QuillonAudioProcessorEditor&)> prepare;
};

/** Every edition x page at the starting size, and the BUILD page at both size limits. */
std::vector<EditorExhibit> editorExhibits();

/** The window of `processor` (theme set on the processor first) painted by the software
    renderer after one timer tick. */
juce::Image renderEditor (const EditorExhibit& exhibit, QuillonAudioProcessor& processor, int themeIndex);

/** Renders every exhibit in every theme into `folder`, each with the processor of its edition.
    Returns the files written, or an empty list with `error` set. */
juce::Array<juce::File> writeEditorExhibits (const juce::File& folder, const std::vector<EditorExhibit>& exhibits,
                                             QuillonAudioProcessor& instrument, QuillonAudioProcessor& effect,
                                             juce::String& error);

} // namespace gallery
