#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QuillonAudioProcessor;

/**
    The MOD page: the three modulation LFO slots. For now a titled panel.
*/
class ModPage : public juce::Component
{
public:
    explicit ModPage (QuillonAudioProcessor& processor);
    ~ModPage() override;

    void paint (juce::Graphics&) override;

private:
    QuillonAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModPage)
};
