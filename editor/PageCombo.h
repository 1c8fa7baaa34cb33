#pragma once

#include "ui/Combo.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The items of a choice parameter, in order; none for an ID that is not a choice. */
juce::StringArray choicesOf (juce::AudioProcessorValueTreeState& state, const char* paramId);

/**
    Fills a captioned combo of a page: the items with IDs 1, 2, 3 ..., the caption styled and
    left-aligned, both made visible children of `page`, and the box bound to `paramId` (none when
    it is empty).
*/
void addPageCombo (juce::Component& page, ui::Combo& combo, const juce::String& caption, const juce::StringArray& items,
                   juce::AudioProcessorValueTreeState& state, const juce::String& paramId);
