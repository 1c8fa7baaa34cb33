#pragma once

#include "ui/Themes.h"

#include <juce_graphics/juce_graphics.h>

namespace ui
{

/**
    Paints a titled panel in `theme`: a rounded panel with its outline, the title in `colour`
    at the top left and, when not empty, the subtitle in dim text at the right end of the title
    line, never over the title. Pass the theme of the component that paints (themeOf).
*/
void drawSection (juce::Graphics& g, const Theme& theme, juce::Rectangle<int> area, const juce::String& title,
                  juce::Colour colour, const juce::String& subtitle);

} // namespace ui
