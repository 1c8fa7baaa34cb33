#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{

/**
    Installs a slider's value text and its reading of typed text, then refreshes the text.

    With the unit "%": prefix + the value x 100 rounded to a whole number (halves to even) + "%",
    as in "Start 35%". Any other unit: prefix + the value x scale with one decimal + " " + unit,
    as in "12.0 st". Zero never shows a minus sign.

    Typed text is read after the first occurrence of the prefix (a text without it reads 0),
    from its leading number, and divided by 100 for "%", else by scale. Text that gives no
    finite number reads 0.
*/
void percentText (juce::Slider& slider, float scale, const juce::String& unit, const juce::String& prefix);

} // namespace ui
