#pragma once

#include "editor/LfoScope.h"
#include "ui/Knob.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class QuillonAudioProcessor;

/**
    The LFO page: the selected lane's own LFO and the global modulation LFO with its scope.
    It takes the upper band of the BUILD page's place. For now a titled panel with its scope
    and the global LFO's three knobs, which the editor styles with the lane knobs.
*/
class LfoPage : public juce::Component
{
public:
    explicit LfoPage (QuillonAudioProcessor& processor);
    ~LfoPage() override;

    /** Called with a lane 0..14 when the page asks its owner to select that lane. */
    std::function<void (int)> onLane;

    /** Loads the selected lane's LFO into the page's controls. */
    void refresh();

    /** The scope the editor repaints while the build runs. */
    LfoScope& getScope() noexcept { return scope; }

    // The global LFO's depth (lane 10) and rate range (lane 11).
    ui::Knob modDepthKnob, modFromKnob, modToKnob;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    LfoScope scope;
    QuillonAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LfoPage)
};
