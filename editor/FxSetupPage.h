#pragma once

#include "ui/Combo.h"
#include "ui/Knob.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QuillonAudioProcessor;

/**
    The FX page: the effect chain's controls that the BUILD page does not hold (reverb type and
    shape, echo type, time and filters, the three-band split with its per-band sends, stereo
    width, tape stop, the Pitch line's bend range, compressor and limiter with their meters) and
    the colour theme. In the effect edition its last section also decides how the build runs
    over the track (input gain, start bar, run mode, Build On); the instrument keeps those
    controls hidden but bound.

    Every control but the theme choice is bound to its parameter; the page keeps no model. The
    meters show what the editor's timer hands over. Message thread only.
*/
class FxSetupPage : public juce::Component
{
public:
    explicit FxSetupPage (QuillonAudioProcessor& processor);
    ~FxSetupPage() override;

    /** Called after the user picked a theme (already stored in the processor). */
    std::function<void()> onLook;

    /** Gain reduction in dB (0 and up) as the editor's timer holds it. */
    float compMeter = 0.0f;
    float limMeter = 0.0f;

    /** Takes the held meter values and repaints a meter only when what it shows changes. */
    void showMeters (float compDb, float limitDb);

    /** Whether the meters would show anything else at these values. */
    bool metersMove (float compDb, float limitDb) const;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The bar colour of a gain-reduction meter (here and in the top bar): green below 1 dB,
        the accent below `redAtDb`, red from there on. */
    static juce::Colour meterColour (float db, float redAtDb, juce::Colour accent);

    /** Where the COMP and LIMIT meters turn red, here and in the top bar. */
    static constexpr float compRedDb = 8.0f, limitRedDb = 3.0f;

    // Public for tests and the gallery: the controls as the user sees them.
    ui::Knob reverbAmount, reverbDecay, reverbTone, reverbPreDelay;
    ui::Knob echoAmount, echoFeedback, echoTone, echoLowCut, echoHighCut;
    ui::Knob bandSplitLow, bandSplitHigh, widthKnob;
    ui::Knob compThreshold, compRatio, limiterCeiling;
    ui::Knob inputKnob, startBarKnob;
    ui::Combo reverbType, echoType, echoTime, tapeStop, themeCombo, runMode, widthType;
    ui::Knob bendRange;
    std::array<juce::ToggleButton, 3> reverbSends, echoSends, widthBands;
    juce::ToggleButton compToggle { "Compressor" }, limToggle { "Limiter" }, buildOnToggle { "Build On" };

    /** Section areas in paint order: REVERB, ECHO, BANDS & WIDTH, TAPE STOP + PITCH, DYNAMICS and
        the last one (LOOK, or ON YOUR TRACK in the effect edition). */
    enum Section
    {
        reverbSection,
        echoSection,
        bandsSection,
        tapeSection,
        dynamicsSection,
        lastSection,
        numSections
    };
    juce::Rectangle<int> sectionArea (int section) const { return sections[(size_t) section]; }
    juce::Rectangle<int> getMeterStrip() const noexcept { return meterStrip; }
    juce::Rectangle<int> getCompMeterArea() const noexcept { return compMeterArea; }
    juce::Rectangle<int> getLimitMeterArea() const noexcept { return limMeterArea; }

private:
    QuillonAudioProcessor& processor;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> toggleAttachments;
    std::array<juce::Rectangle<int>, numSections> sections;
    juce::Rectangle<int> meterStrip, compMeterArea, limMeterArea;

    void buildKnobs();
    void buildCombos();
    void buildToggles();
    void addToggle (juce::ToggleButton& button, const juce::String& paramId);
    void themeChosen();

    /** What a meter in `area` shows at a reduction: its reading, colour and bar length. */
    static juce::String meterFace (juce::Rectangle<int> area, float db, float redAtDb);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxSetupPage)
};
