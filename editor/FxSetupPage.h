#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class QuillonAudioProcessor;

/**
    The FX page: the effect chain's controls, the two gain-reduction meters and the colour
    theme. For now a titled panel with its meter strip.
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

    /** Takes the held meter values and repaints the meter strip. */
    void showMeters (float compDb, float limitDb);

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    QuillonAudioProcessor& processor;
    juce::Rectangle<int> meterStrip;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxSetupPage)
};
