#pragma once

// Where the gallery puts its widgets inside each image, shared with the test that checks its pixels.

#include <juce_graphics/juce_graphics.h>

namespace gallery
{

/** The knob's slider: a 60 px square dial with its 16 px text box below. */
inline const juce::Rectangle<int> knobSlider { 10, 10, 60, 76 };
inline const juce::Rectangle<int> knobCaption { 10, 86, 60, 16 };
inline constexpr double knobValue = 0.5;        // the pointer points straight up
inline constexpr double knobLive = 0.75;        // "knob-live"
inline constexpr double knobLiveBipolar = 0.25; // "knob-bipolar", left of the middle

inline const juce::Rectangle<int> bar { 10, 10, 120, 20 };
inline constexpr double barValue = 0.25;

inline const juce::Rectangle<int> section { 10, 10, 240, 100 };
inline const juce::Rectangle<int> caption { 10, 10, 100, 16 };

} // namespace gallery
