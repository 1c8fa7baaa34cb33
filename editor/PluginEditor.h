#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class QuillonAudioProcessor;

/**
    The plug-in window. It paints only in paint(), never touches the desktop
    in its constructor, so hosts and tools may create it without a display.
*/
class QuillonAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit QuillonAudioProcessorEditor (QuillonAudioProcessor& processor);
    ~QuillonAudioProcessorEditor() override;

    static constexpr int defaultWidth = 1000;
    static constexpr int defaultHeight = 640;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    QuillonAudioProcessor& quillon;
    juce::Label title;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillonAudioProcessorEditor)
};
