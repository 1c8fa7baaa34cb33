#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ui
{

/**
    Draws a plot's label (an axis value, a bar number, a mark) as drawText would, in the current
    font, on a small backing of the plot's colour that hugs the glyphs: lines, points and frames
    drawn before it never run through its letters, and what lies beside it stays visible.

    The text is cut with an ellipsis when it does not fit `area`. Returns the backing (empty for
    an empty text or area).
*/
juce::Rectangle<float> drawPlotLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                                      juce::Justification justification, juce::Colour textColour,
                                      juce::Colour backing);

/** The backing drawPlotLabel would give `text` in `font`, without drawing anything: for labels
    that must keep out of each other's way. */
juce::Rectangle<float> plotLabelBox (const juce::Font& font, const juce::String& text, juce::Rectangle<float> area,
                                     juce::Justification justification);

/** Where a label `height` high belongs when it is centred on `y` but must stay inside the span
    from `top` to `bottom`: a scale's end labels move inward instead of crossing the plot's edge. */
float labelTopWithin (float y, float height, float top, float bottom) noexcept;

} // namespace ui
