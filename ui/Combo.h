#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace ui
{

/** A combo box with its caption and parameter binding; the attachment goes first. */
struct Combo
{
    juce::ComboBox box;
    juce::Label caption;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> attachment;
};

} // namespace ui
