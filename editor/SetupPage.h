#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QuillonAudioProcessor;

/**
    The SETUP page: BOMBER target ranges and the settings of where and how the build runs.
    For now a titled panel.
*/
class SetupPage : public juce::Component
{
public:
    explicit SetupPage (QuillonAudioProcessor& processor);
    ~SetupPage() override;

    void paint (juce::Graphics&) override;

private:
    QuillonAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SetupPage)
};
