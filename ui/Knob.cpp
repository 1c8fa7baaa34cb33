#include "ui/Knob.h"

#include "ui/Attach.h"
#include "ui/Caption.h"
#include "ui/ColourTables.h"
#include "ui/FineDrag.h"

namespace ui
{

void setupKnob (juce::Component& parent, Knob& knob, juce::AudioProcessorValueTreeState& state,
                const char* paramId, const juce::String& caption, int lane)
{
    knob.lane = lane;
    knob.name = caption;

    auto& slider = knob.slider;
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 72, 16);
    enableFineDrag (slider, 200);
    styleCaption (knob.caption, caption);

    parent.addAndMakeVisible (slider);
    parent.addAndMakeVisible (knob.caption);

    // The old binding goes first: while it listens, the new parameter's value that the new
    // attachment puts on the slider would be written into the old parameter.
    knob.attachment.reset();
    knob.attachment = attach<juce::AudioProcessorValueTreeState::SliderAttachment> (state, paramId, slider);

    if (lane >= 0)
        slider.setColour (juce::Slider::rotarySliderFillColourId, laneColour (lane));
}

} // namespace ui
