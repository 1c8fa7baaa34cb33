#pragma once

#include "processor/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ui
{

/**
    The "DRAG BUILD TO DAW" panel: dragging it renders the whole build to a new WAV file in the
    library's "Bounces" folder and hands that file to the desktop's drag and drop, so it can be
    dropped on a host track; clicking it renders the same way and shows the file in the file
    manager. The file is written before the drag starts, so a refused drop still leaves it there.

    The render runs synchronously on the message thread (the audio thread keeps playing). The
    lower half shows the instructions until the first render, then its outcome.
*/
class DragOutButton : public juce::Component
{
public:
    explicit DragOutButton (QuillonAudioProcessor& processor);
    ~DragOutButton() override;

    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    /** Below this distance (rounded to whole pixels) from the press a drag is still a click. */
    static constexpr int dragThreshold = 6;

    static constexpr const char* instructions = "drag onto an audio track\nclick = save WAV";
    static constexpr const char* noSoundText = "load a one-shot into a slot";

    /** What a drag past the threshold does: renders, then drags the file out. */
    void renderAndDrag();

    /** What a click does: renders, then shows the file in the file manager, or without one
        says in the status where the file is. */
    void renderAndReveal();

    /** What the lower half shows: empty until the first render. */
    const juce::String& getStatus() const noexcept { return status; }

    /** True from the drag that rendered until the release of that press. */
    bool isDragging() const noexcept { return dragging; }

    // Seams, so the gestures can be exercised without a real drag or file manager. By default:
    // the processor's renderBuild, the desktop's file drag with this button as the source (a
    // copy only), and the desktop's file manager (false when there is none).
    std::function<QuillonAudioProcessor::BounceResult()> render;
    std::function<bool (const juce::StringArray& files, juce::Component& source)> dragFiles;
    std::function<bool (const juce::File&)> reveal;

private:
    /** Renders once; the written file, or none with the status set to the reason. */
    juce::File renderFile();

    QuillonAudioProcessor& processor;
    bool dragging = false;
    juce::String status;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DragOutButton)
};

} // namespace ui
