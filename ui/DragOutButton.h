#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QuillonAudioProcessor;

namespace ui
{

/**
    Renders the build to a WAV file and drags it out (or saves it on a click). For now a
    titled panel.
*/
class DragOutButton : public juce::Component
{
public:
    explicit DragOutButton (QuillonAudioProcessor& processor);
    ~DragOutButton() override;

    void paint (juce::Graphics&) override;

private:
    QuillonAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DragOutButton)
};

} // namespace ui
