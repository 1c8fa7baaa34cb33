#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{

/**
    The BUILD page's energy picture. It draws only; the editor's timer writes the four values
    below before it repaints. For now a titled panel.
*/
class DjAnimation : public juce::Component
{
public:
    DjAnimation();
    ~DjAnimation() override;

    float energy = 0.0f;     // eased intensity 0..1
    double clock = 0.0;      // seconds of animation time
    double beatPhase = 0.0;  // position within the beat, 0..1
    bool running = false;    // the build is playing

    void paint (juce::Graphics&) override;

private:

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DjAnimation)
};

} // namespace ui
