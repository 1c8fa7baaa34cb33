#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QuillonAudioProcessor;

/**
    The SIDECHAIN page's curve editor; the editor repaints it while the build runs. For now a
    titled panel.
*/
class ShaperEditor : public juce::Component
{
public:
    explicit ShaperEditor (QuillonAudioProcessor& processor);
    ~ShaperEditor() override;

    void paint (juce::Graphics&) override;

private:
    QuillonAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShaperEditor)
};
