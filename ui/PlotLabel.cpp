// Plot labels on a backing of the plot's colour.
#include "ui/PlotLabel.h"

#include <algorithm>

namespace ui
{

namespace
{
/** The glyphs as Graphics::drawText lays out one line, so they land where drawText puts them
    and a backing can follow their real extent. */
juce::GlyphArrangement layOut (const juce::Font& font, const juce::String& text, juce::Rectangle<float> area,
                               juce::Justification justification)
{
    juce::GlyphArrangement glyphs;
    // With an empty text or area there are no glyphs, so drawPlotLabel draws nothing and returns
    // an empty box.
    if (text.isEmpty() || area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return glyphs;
    // The text is laid out at the origin, with an ellipsis where it is wider than the area, and
    // then justified into the area.
    glyphs.addCurtailedLineOfText (font, text, 0.0f, 0.0f, area.getWidth(), true);
    glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                          justification);
    return glyphs;
}

juce::Rectangle<float> backingOf (const juce::GlyphArrangement& glyphs)
{
    if (glyphs.getNumGlyphs() == 0)
        return {};
    const auto inked = glyphs.getBoundingBox (0, -1, true);
    // The backing reaches 2 px beyond the glyphs at each side and 1.5 px above and below them.
    return inked.isEmpty() ? juce::Rectangle<float>() : inked.expanded (2.0f, 1.5f);
}
} // namespace

juce::Rectangle<float> plotLabelBox (const juce::Font& font, const juce::String& text, juce::Rectangle<float> area,
                                     juce::Justification justification)
{
    return backingOf (layOut (font, text, area, justification));
}

juce::Rectangle<float> drawPlotLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                                      juce::Justification justification, juce::Colour textColour,
                                      juce::Colour backing)
{
    // Laid out in the current font, so plotLabelBox, given that same font, predicts this very box.
    const auto glyphs = layOut (g.getCurrentFont(), text, area, justification);
    const auto box = backingOf (glyphs);
    if (! box.isEmpty())
    {
        g.setColour (backing);
        g.fillRoundedRectangle (box, 2.0f);
    }

    g.setColour (textColour);
    glyphs.draw (g);
    return box;
}

float labelTopWithin (float y, float height, float top, float bottom) noexcept
{
    const float wanted = y - 0.5f * height;
    // std::clamp needs its lower bound at most its upper one, so a span shorter than the label
    // returns top first. Otherwise, y 5, height 12, top 0, bottom 100 wants −1 and gets 0.
    if (bottom - top < height)
        return top;
    return std::clamp (wanted, top, bottom - height);
}

} // namespace ui
