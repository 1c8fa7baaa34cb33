#include "ui/FittedText.h"

namespace ui
{
void FittedText::draw (juce::Graphics& g, const juce::Font& font, const juce::String& text, juce::Rectangle<int> area,
                       juce::Justification justification, int maximumLines, float minimumHorizontalScale)
{
    // What drawFittedText leaves out, left out alike.
    if (text.isEmpty() || area.isEmpty() || ! g.clipRegionIntersects (area))
        return;

    if (! laid || font != laidFont || text != laidText || area != laidArea || justification.getFlags() != laidJustification
        || maximumLines != laidLines || minimumHorizontalScale != laidScale)
    {
        glyphs.clear();
        glyphs.addFittedText (font, text, (float) area.getX(), (float) area.getY(), (float) area.getWidth(), (float) area.getHeight(),
                              justification, maximumLines, minimumHorizontalScale);
        laidFont = font;
        laidText = text;
        laidArea = area;
        laidJustification = justification.getFlags();
        laidLines = maximumLines;
        laidScale = minimumHorizontalScale;
        laid = true;
    }

    // A letter's shape may run past its advance (and its smoothing a pixel further): a letter
    // is left out only when it lies a whole font height clear of the clip.
    const auto clip = g.getClipBounds().toFloat();
    const juce::Graphics::ScopedSaveState state (g);
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
    {
        const auto& glyph = glyphs.getGlyph (i);
        const auto bounds = glyph.getBounds();
        if (bounds.expanded (bounds.getHeight()).intersects (clip))
            glyph.draw (g);
    }
}
} // namespace ui
