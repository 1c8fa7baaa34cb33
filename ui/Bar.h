#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{

/** Turns a slider into a horizontal value bar, painted by the look in `colour` with its value
    text inside: dragged up and down over 160 px for the full range, no text box. */
void makeBar (juce::Slider& slider, juce::Colour colour);

} // namespace ui
