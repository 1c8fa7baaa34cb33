#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QuillonAudioProcessor;

/**
    Writes the build's pattern (pattern mode) or the sequence as a Standard MIDI File and drags
    it out. For now a labelled button face.
*/
class DragMidiButton : public juce::Component, public juce::SettableTooltipClient
{
public:
    DragMidiButton (QuillonAudioProcessor& processor, bool patternMode, const juce::String& label);
    ~DragMidiButton() override;

    void paint (juce::Graphics&) override;

    const juce::String& getLabel() const noexcept { return label; }
    bool isPatternMode() const noexcept { return patternMode; }

private:
    QuillonAudioProcessor& processor;
    const bool patternMode;
    const juce::String label;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DragMidiButton)
};
