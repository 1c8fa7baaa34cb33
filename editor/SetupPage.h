#pragma once

#include "ui/Combo.h"
#include "ui/Knob.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

class QuillonAudioProcessor;

/**
    The SETUP page. Left: the BOMBER macro's targets, each with its switch and the values it
    reaches with the BOMBER knob at 0% and at 100%. Right: where and how the build runs (host
    build amount, tempo without a host, audio trigger threshold, trigger mode, the dry/wet line's
    source, the grid offset) and a help text. Every control is bound to its parameter; the page
    keeps nothing else.

    Message thread only.
*/
class SetupPage : public juce::Component
{
public:
    explicit SetupPage (QuillonAudioProcessor& processor);
    ~SetupPage() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** One BOMBER target: its switch, its bars at knob 0% and 100%, then their attachments. */
    struct Row
    {
        juce::ToggleButton toggle;
        juce::Slider low, high;
        std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> toggleAttachment;
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> lowAttachment, highAttachment;
    };

    static constexpr int numRows = 8;

    // Public for tests and the gallery: the controls as the user sees them.
    std::array<Row, numRows> rows;
    ui::Knob hostBuildKnob, tempoKnob;
    ui::Combo lineSourceCombo, offsetCombo, triggerCombo;
    ui::Knob thresholdKnob;
    juce::Label help { {}, {} };

    /** The help text's paragraphs, separated by blank lines. */
    static juce::String helpText();

    /** The left column's width for a page width. */
    static int leftColumnWidth (int width) noexcept;

private:
    void buildRows (juce::AudioProcessorValueTreeState& state);
    void buildSettings (juce::AudioProcessorValueTreeState& state);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SetupPage)
};
