#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{

/**
    Fine dragging for the kit's knobs and bars: a drag made with Shift held moves the value at a
    quarter of the usual speed. Pressing or letting go of Shift during a drag carries on from
    where the value is, at the new speed, without a jump.

    enableFineDrag gives the slider its usual drag distance for the full range and remembers
    it. Knob sliders (KnobSlider) follow Shift themselves; any other slider gets one shared
    mouse listener, which the framework calls after the slider's own handler of each event.
    Message thread only.
*/
void enableFineDrag (juce::Slider& slider, int pixelsForFullRange);

/** Sets the drag speed that the event's Shift asks for; during a drag a change of speed
    starts the drag again from the current value and mouse position. */
void followShift (juce::Slider& slider, const juce::MouseEvent& event, bool dragging);

/** Back to the usual speed once the button is released. */
void endFineDrag (juce::Slider& slider);

/** The listener that plain sliders share (tests replay the framework's order with it). */
juce::MouseListener& fineDragListener();

/** How much slower a Shift drag is. */
constexpr int fineDragFactor = 4;

} // namespace ui
