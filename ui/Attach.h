#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace ui
{

/**
    Binds a widget to a host parameter: tags it with the parameter's ID in the component property
    "paramId" (MIDI learn and the knob menu find their parameter through it) and returns the
    framework attachment, for the pairs (ButtonAttachment, ToggleButton), (SliderAttachment,
    Slider) and (ComboBoxAttachment, ComboBox).

    An ID the state does not hold binds nothing (the result is empty) but still tags the widget,
    which then works as a free control. To re-target a widget, reset its earlier attachment
    first: while that one listens, the new parameter's value would be written into the old one.
*/
template <typename Attachment, typename Widget>
std::unique_ptr<Attachment> attach (juce::AudioProcessorValueTreeState& state, const juce::String& paramId, Widget& widget)
{
    widget.getProperties().set ("paramId", paramId);

    if (state.getParameter (paramId) == nullptr)
        return {};

    return std::make_unique<Attachment> (state, paramId, widget);
}

} // namespace ui
