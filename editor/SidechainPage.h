#pragma once

#include "editor/ShaperEditor.h"
#include "editor/ShaperList.h"
#include "ui/Combo.h"
#include "ui/Knob.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

class QuillonAudioProcessor;

/**
    The SIDECHAIN page: the three-band sidechain volume shaper. The curve editor with its band
    tabs, tools, shape grid, INVERT, COPY TO BANDS and SAVE; the list of classic and saved shapes;
    the on, multiband and follow switches; the cycle length and drawing grid; the depths and the
    band splits. The page keeps no model of its own: switches, combos and knobs are bound to
    parameters, the curves live in the processor.

    Message thread only.
*/
class SidechainPage : public juce::Component
{
public:
    explicit SidechainPage (QuillonAudioProcessor& processor);
    ~SidechainPage() override;

    /** Brings the multiband-dependent controls up to date and lays the page out again. */
    void refresh();

    /** The curve editor the editor repaints while the build runs. */
    ShaperEditor& getShaperEditor() noexcept { return editor; }
    ShaperList& getShaperList() noexcept { return list; }

    /** Every sample v of the edit band becomes 1 - v. */
    void invert();
    /** The other two bands take copies of the edit band. */
    void copyToBands();
    /** Saves the shape under a name; the list shows it when the save worked. */
    bool saveShape (const juce::String& name);
    /** Asks for a name, then saves. */
    void showSaveDialog();

    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr int bandRadioGroup = 41, toolRadioGroup = 42;

private:
    ShaperEditor editor;
    QuillonAudioProcessor& processor;
    ShaperList list;

public:
    // Public for tests and the gallery: the controls as the user sees them.
    juce::ToggleButton enableToggle { "Sidechain On" };
    juce::ToggleButton multiToggle { "Multiband (Low / Mid / High)" };
    juce::ToggleButton followToggle { "Follows the master line" };
    std::array<juce::TextButton, 3> bandTabs;
    std::array<juce::TextButton, ShaperEditor::numTools> toolButtons;
    juce::TextButton shapesButton { "SHAPES" };
    juce::TextButton invertButton { "INVERT" };
    juce::TextButton copyButton { "COPY TO BANDS" };
    juce::TextButton saveButton { "SAVE" };
    ui::Combo lengthCombo;
    ui::Combo gridCombo;
    std::array<ui::Knob, 3> depthKnobs;
    ui::Knob lowKnob;
    ui::Knob highKnob;
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>, 3> toggleAttachments;
    juce::Rectangle<int> sidechainArea, shapeArea, amountArea;

private:
    void edited();
    void setUpButtons();
    void setUpCombos();
    void setUpKnobs();
    void layOutToolRow (juce::Rectangle<int> row);
    /** What a tool-row button needs for its caption in a row that high. */
    static int captionWidth (juce::TextButton&, int rowHeight);
    void layOutAmounts (juce::Rectangle<int> area);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SidechainPage)
};
