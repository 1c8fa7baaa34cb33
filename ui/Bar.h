#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{

/** Turns a slider into a horizontal value bar, painted by the look in `colour` with its value
    text inside: dragged up and down over 160 px for the full range (640 px with Shift held),
    no text box. Bound with attach, a double-click returns it to the parameter's default. */
void makeBar (juce::Slider& slider, juce::Colour colour);

} // namespace ui
