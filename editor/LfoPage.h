#pragma once

#include "editor/LfoScope.h"
#include "editor/LfoTiles.h"
#include "engine/Settings.h"
#include "ui/Combo.h"
#include "ui/Knob.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

class QuillonAudioProcessor;

/**
    The LFO page. Left, LANE LFO: the own LFO of the lane selected in the lane editor (on, sync,
    shape, rate, depth, and the From > To glide with its target rate and curve), with COPY, PASTE,
    BAKE and a strip of presets; it is written only through the processor's setLaneLfo. Right,
    MOD LFO: the global modulation LFO's parameters bound to their controls, its presets, DEPTH
    LANE and RATE LANE, and a scope of one bar of its output.

    Message thread only. The page keeps no model: refresh() loads the selected lane's LFO.
*/
class LfoPage : public juce::Component
{
public:
    explicit LfoPage (QuillonAudioProcessor& processor);
    ~LfoPage() override;

    /** Called with a lane 0..14 when the page asks its owner to select that lane. */
    std::function<void (int)> onLane;

private:
    LfoScope scope;
    QuillonAudioProcessor& processor;

public:
    /** Loads the selected lane's LFO into the LANE LFO controls without writing anything back. */
    void refresh();

    /** Writes the LANE LFO controls to the selected lane (a synced rate snaps to a division). */
    void pushLaneLfo();

    /** COPY, PASTE and BAKE. */
    void copyLaneLfo();
    void pasteLaneLfo();
    void bakeLaneLfo();

    /** The scope the editor repaints while the build runs. */
    LfoScope& getScope() noexcept { return scope; }

    void paint (juce::Graphics&) override;
    void resized() override;

    // Public for tests and the gallery: the controls as the user sees them.
    LfoTiles laneTiles, modTiles;

    juce::ToggleButton onToggle { "On" }, syncToggle { "Sync" }, rampToggle { "From > To" };
    juce::ComboBox shapeBox, laneBox;
    juce::Slider rateKnob, toKnob, depthKnob, curveKnob;
    juce::TextButton copyButton { "COPY" }, pasteButton { "PASTE" }, bakeButton { "BAKE" };

    // The global LFO's depth (lane 10) and rate range (lane 11).
    ui::Knob modDepthKnob, modFromKnob, modToKnob;
    ui::Combo modShapeCombo, modTargetCombo;
    juce::ToggleButton modSyncToggle { "Sync" };
    juce::TextButton depthLaneButton { "DEPTH LANE" }, rateLaneButton { "RATE LANE" };
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> modSyncAttachment;

    juce::Rectangle<int> laneArea, modArea;

    /** The lane LFO clipboard, shared by every window of the loaded plug-in. */
    struct Clipboard
    {
        ql::LaneLfo lfo;
        bool full = false;
    };
    static Clipboard& clipboard();

private:
    ql::LaneLfo laneLfo (int lane) const;
    void buildLaneControls();
    void buildModControls();
    void showRampControls (bool ramp);
    void updateLaneTexts();
    void updateModTexts();
    void layoutLaneSection();
    void layoutModSection();

    bool loading = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LfoPage)
};
