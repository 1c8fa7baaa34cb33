#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{

/**
    The caption under a control: the text centred, in bold 12 px text, letting clicks fall
    through to what lies below. It carries no text colour of its own, so the look paints it in
    its theme's dim text and it follows theme changes; a colour set on it later (a selected
    lane's colour) wins until removed.
*/
void styleCaption (juce::Label& label, const juce::String& text);

} // namespace ui
