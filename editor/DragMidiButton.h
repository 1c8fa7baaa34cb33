#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class QuillonAudioProcessor;

/**
    Writes the build's pattern (pattern mode) or the sequence as a MIDI clip file into the
    library's "MIDI" folder when the user drags out of it, and drags that file onto a host track.
    One file per gesture; the file is written before the drag starts, so a host that refuses the
    drop still leaves it in the library.
*/
class DragMidiButton : public juce::Component, public juce::SettableTooltipClient
{
public:
    DragMidiButton (QuillonAudioProcessor& processor, bool patternMode, const juce::String& label);
    ~DragMidiButton() override;

    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    const juce::String& getLabel() const noexcept { return label; }
    bool isPatternMode() const noexcept { return patternMode; }

    /** Starts the system's drag of one file (the desktop's file drag, a copy only, by default;
        tests put a recorder here, since a real drag needs a real press on a window). */
    std::function<void (const juce::File&, juce::Component&)> startFileDrag;

    /** Pixels a press must travel before it counts as a drag. */
    static constexpr int dragThreshold = 6;

private:
    QuillonAudioProcessor& processor;
    bool dragStarted = false;
    const bool patternMode;
    const juce::String label;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DragMidiButton)
};
