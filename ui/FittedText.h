#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ui
{
/**
    A text a view draws as Graphics::drawFittedText draws it, for a view that a playhead's strip
    repaints many times a second: the layout is kept until the font, the text, the area or the
    fitting changes, and only the letters that can reach the clip are drawn (a strip a few pixels
    wide crosses one or two of them). The same pixels, in the Graphics' colour.
*/
class FittedText
{
public:
    void draw (juce::Graphics& g, const juce::Font& font, const juce::String& text, juce::Rectangle<int> area,
               juce::Justification justification, int maximumLines, float minimumHorizontalScale);

private:
    juce::GlyphArrangement glyphs;
    juce::Font laidFont;
    juce::String laidText;
    juce::Rectangle<int> laidArea;
    int laidJustification = -1, laidLines = -1;
    float laidScale = -1.0f;
    bool laid = false;
};
} // namespace ui
