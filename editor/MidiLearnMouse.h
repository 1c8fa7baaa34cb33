#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QuillonAudioProcessor;

/**
    Listens to every mouse press inside the editor for the right click that offers MIDI learn
    on a parameter-bound control. For now it only holds the processor.
*/
class MidiLearnMouse : public juce::MouseListener
{
public:
    explicit MidiLearnMouse (QuillonAudioProcessor& processor);
    ~MidiLearnMouse() override;

private:
    QuillonAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiLearnMouse)
};
