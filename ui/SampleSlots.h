#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QuillonAudioProcessor;

namespace ui
{

/**
    The strip of one-shot sample slots on the BUILD page. For now a titled panel.
*/
class SampleSlots : public juce::Component
{
public:
    explicit SampleSlots (QuillonAudioProcessor& processor);
    ~SampleSlots() override;

    /** Re-reads the slots from the processor and repaints. */
    void refresh();

    void paint (juce::Graphics&) override;

private:
    QuillonAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleSlots)
};

} // namespace ui
