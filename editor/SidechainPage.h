#pragma once

#include "editor/ShaperEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

class QuillonAudioProcessor;

/**
    The SIDECHAIN page: the three-band sidechain volume shaper. For now a titled panel holding
    its shaper editor.
*/
class SidechainPage : public juce::Component
{
public:
    explicit SidechainPage (QuillonAudioProcessor& processor);
    ~SidechainPage() override;

    /** Updates the band controls and captions from the processor. */
    void refresh();

    /** The curve editor the editor repaints while the build runs. */
    ShaperEditor& getShaperEditor() noexcept { return editor; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    QuillonAudioProcessor& processor;
    ShaperEditor editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SidechainPage)
};
