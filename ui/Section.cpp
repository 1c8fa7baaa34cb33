#include "ui/Section.h"

#include "ui/Fonts.h"

namespace ui
{

void drawSection (juce::Graphics& g, const Theme& theme, juce::Rectangle<int> area, const juce::String& titleText,
                  juce::Colour colour, const juce::String& subtitle)
{
    // A repaint of a few strips asks for the panel behind them: drawn clipped close around
    // itself, its shapes cost the strips inside it rather than the whole repainted area's
    // bounds. The margin keeps the shapes' edges off the clip's edge, where the renderer would
    // shade the last column differently.
    if (! g.clipRegionIntersects (area))
        return;
    const juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (area.expanded (2));

    const auto x = (float) area.getX(), y = (float) area.getY();
    const auto w = (float) area.getWidth(), h = (float) area.getHeight();

    g.setColour (theme.panelColour());
    g.fillRoundedRectangle (x, y, w, h, 8.0f);
    g.setColour (theme.outlineColour());
    g.drawRoundedRectangle (x + 0.5f, y + 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), 8.0f, 1.0f);

    const auto titleFont = title (15.0f);
    const auto lineWidth = juce::jmax (area.getWidth() - 24, 0);
    const auto lineHeight = juce::jmin (juce::jmax (area.getHeight() - 12, 0), 18);

    g.setColour (colour);
    g.setFont (titleFont);
    g.drawText (titleText, area.getX() + 12, area.getY() + 6, lineWidth, lineHeight, juce::Justification::centredLeft, true);

    if (subtitle.isEmpty())
        return;

    const auto titleWidth = juce::roundToInt (titleFont.getStringWidthFloat (titleText));
    g.setColour (theme.dimTextColour());
    g.setFont (text (10.0f, true));
    g.drawFittedText (subtitle, area.getX() + 12 + titleWidth + 16, area.getY() + 6,
                      juce::jmax (lineWidth - (titleWidth + 16), 0), lineHeight,
                      juce::Justification::centredRight, 1, 0.8f);
}

} // namespace ui
