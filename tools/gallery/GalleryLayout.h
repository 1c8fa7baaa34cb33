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

// The lane views at their reference sizes: the lane editor as the BUILD page shows it at
// 1280 x 800, on the Pitch lane, and the chips of a 1144 px row with Pitch selected.
inline const juce::Point<int> laneEditorSize { 1248, 320 };
inline constexpr int laneEditorLane = 1;
inline const juce::Point<int> laneChipsSize { 1144, 40 };
inline constexpr int laneChipsLane = 1;

} // namespace gallery
