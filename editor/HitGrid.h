#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QuillonAudioProcessor;

/**
    The PATTERN page's hit grid; the editor repaints it when only the hits or the drop gap
    changed. For now a titled panel.
*/
class HitGrid : public juce::Component
{
public:
    explicit HitGrid (QuillonAudioProcessor& processor);
    ~HitGrid() override;

    void paint (juce::Graphics&) override;

private:
    QuillonAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HitGrid)
};
