/*
 * Makes a slider a value bar: vertical-drag rotary style with no text box, marked with the "bar"
 * property for the look, coloured through trackColourId, with fine drag over 160 px.
 */
#include "ui/Bar.h"

#include "ui/FineDrag.h"

namespace ui
{

void makeBar (juce::Slider& slider, juce::Colour colour)
{
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.getProperties().set ("bar", true);
    slider.setColour (juce::Slider::trackColourId, colour);
    slider.setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    enableFineDrag (slider, 160);
}

} // namespace ui
