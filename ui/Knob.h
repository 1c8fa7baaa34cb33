#pragma once

#include "ui/KnobSlider.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace ui
{

/**
    A knob with its caption and parameter binding. Not a component: its owner adds the slider
    and caption (setupKnob does) and lays them out. The attachment is declared after the slider,
    so it goes first.
*/
struct Knob
{
    KnobSlider slider;
    juce::Label caption;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    int lane = -1;      // the lane the knob rides, or -1
    juce::String name;  // the caption as set up, without any status mark
};

/**
    The standard knob: remembers lane and caption, gives the slider an editable 72 x 16 text box
    below and 200 px of drag for the full range (800 px with Shift held), styles the caption, makes slider and caption
    visible children of `parent`, binds the slider to `paramId` (tagging it, see attach) and,
    for a lane of 0 or more, colours it with that lane's colour; otherwise it keeps the look's
    accent. The binding makes a double-click return the knob to the parameter's default.
    Calling it again re-targets the knob.
*/
void setupKnob (juce::Component& parent, Knob& knob, juce::AudioProcessorValueTreeState& state,
                const char* paramId, const juce::String& caption, int lane);

} // namespace ui
