#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QuillonAudioProcessor;

/**
    The LFO page's scope; the editor repaints it while the build runs. For now a titled panel.
*/
class LfoScope : public juce::Component
{
public:
    explicit LfoScope (QuillonAudioProcessor& processor);
    ~LfoScope() override;

    void paint (juce::Graphics&) override;

private:
    QuillonAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LfoScope)
};
