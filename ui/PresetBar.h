#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QuillonAudioProcessor;

namespace ui
{

/**
    The preset strip of the top bar. Undo and redo are asked of its owner through onUndo and
    onRedo. For now a titled panel.
*/
class PresetBar : public juce::Component
{
public:
    explicit PresetBar (QuillonAudioProcessor& processor);
    ~PresetBar() override;

    std::function<void()> onUndo, onRedo;

    /** Re-reads the preset name, the modified mark and the locks from the processor. */
    void refresh();

    void paint (juce::Graphics&) override;

private:
    QuillonAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBar)
};

} // namespace ui
