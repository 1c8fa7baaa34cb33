#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/**
    The PATTERN page's hit envelope panel: the shape of the envelope laid over every hit, drawn
    from the current attack, decay, sustain and release, and the value text of its time knobs.
*/
struct HitEnvelope
{
    /** The drawn sustain stage lasts this long, whatever the hits' lengths. */
    static constexpr float sustainDrawnMs = 120.0f;

    /** "5.0 ms" below 10 ms, "250 ms" below a second, "1.50 s" from a second on. */
    static juce::String timeText (double ms);

    /** The corners of the shape inside `area`: the start at the bottom left, the attack's peak,
        the sustain level after the decay, the end of the sustain stage and the release's end at
        the bottom right. Times that are not positive numbers count as 0, the level is held to
        0..1. */
    static std::array<juce::Point<float>, 5> corners (juce::Rectangle<float> area, float attackMs, float decayMs,
                                                      float sustain, float releaseMs);

    /** The panel's title over `titleStrip` and the shape in `area` (rounded background, filled
        shape, its line). Nothing when the area is empty. */
    static void paint (juce::Graphics& g, juce::Rectangle<int> area, juce::Rectangle<int> titleStrip,
                       juce::Colour window, float attackMs, float decayMs, float sustain, float releaseMs);
};
