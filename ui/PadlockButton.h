#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{

/** Paints a padlock 11 px wide and 14 high centred in `area`, closed or open, in the current
    colour. */
void drawPadlock (juce::Graphics& g, juce::Rectangle<float> area, bool locked);

/**
    A preset lock as one control: a padlock that is the switch. Closed in the accent colour while
    on, open in the dim text colour while off; a frame shows under the pointer. It toggles on a
    click and is a ToggleButton for its owner in every other way.
*/
class PadlockButton : public juce::ToggleButton
{
public:
    PadlockButton();

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
};

} // namespace ui
