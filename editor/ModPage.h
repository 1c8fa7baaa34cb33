#pragma once

#include "ui/Combo.h"
#include "ui/Knob.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

class QuillonAudioProcessor;

/**
    The MOD page: three modulation LFO slots side by side, each pushing one target on top of the
    lanes. The page binds each slot's on and sync switches, target, shape, rate and depth to their
    parameters and draws a one-bar preview of the slot's wave; the engine does the modulating.

    Message thread only.
*/
class ModPage : public juce::Component
{
public:
    explicit ModPage (QuillonAudioProcessor& processor);
    ~ModPage() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** One slot's controls, then the attachments of its two switches, then its areas. */
    struct Slot
    {
        Slot();

        juce::ToggleButton onToggle { "On" };
        juce::ToggleButton syncToggle { "Sync" };
        ui::Combo target;
        ui::Combo shape;
        ui::Knob rate;
        ui::Knob depth;
        std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> onAttachment, syncAttachment;
        juce::Rectangle<int> area, preview;
    };

    /** Cycles of the wave a bar shows: the division's cycles per beat x 4 when synced, else the
        free rate's cycles in a bar at the tempo (below 1 BPM counts as 1), held to 0.25 .. 64. */
    static double previewCycles (float rate, bool sync, double bpm);

    /** "+25%", "0%", "-40%". */
    static juce::String depthText (double depth);

private:
    QuillonAudioProcessor& processor;

public:
    std::array<Slot, 3> slots;

private:
    void buildSlot (int index);
    void paintSlot (juce::Graphics&, const Slot&, int index) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModPage)
};
