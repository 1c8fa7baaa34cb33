#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class QuillonAudioProcessor;

namespace ui
{

/**
    The preset strip of the top bar. Undo and redo are asked of its owner through onUndo and
    onRedo. For now a titled panel with the keyboard's preset commands (step, save).
*/
class PresetBar : public juce::Component
{
public:
    explicit PresetBar (QuillonAudioProcessor& processor);
    ~PresetBar() override;

    std::function<void()> onUndo, onRedo;

    /** Re-reads the preset name, the modified mark and the locks from the processor. */
    void refresh();

    /** Moves to the neighbouring preset row (dir -1 or +1), wrapping around the list; from
        outside the list +1 goes to the first row and -1 to the last. Nothing moves while the
        state has unsaved changes, so no edit is lost without being asked first. */
    void step (int dir);

    /** Asks for a name and a category and writes a user preset; `then` runs after a
        successful write. */
    void savePreset (std::function<void()> then);

    /** The row step lands on from `current` in a list of `count` rows. */
    static int stepTarget (int current, int dir, int count);

    /** The save dialog's defaults and category choices for the current row. */
    struct SaveDefaults
    {
        juce::String name, category;
        juce::StringArray categories;
    };
    SaveDefaults saveDefaults() const;

    /** What the save dialog's answer does: writes the preset, then refresh and `then`. */
    void answerSave (const juce::String& name, const juce::String& category, const std::function<void()>& then);

    void paint (juce::Graphics&) override;

private:
    QuillonAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBar)
};

} // namespace ui
