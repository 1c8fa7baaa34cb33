#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QuillonAudioProcessor;

/**
    The row of lane chips above the lane editor: selects, switches and resets lanes by itself
    and then tells its owner through onChange. For now a titled panel.
*/
class LaneBar : public juce::Component
{
public:
    explicit LaneBar (QuillonAudioProcessor& processor);
    ~LaneBar() override;

    /** Called at the end of every mouse release on the row. */
    std::function<void()> onChange;

    void paint (juce::Graphics&) override;

private:
    QuillonAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LaneBar)
};
