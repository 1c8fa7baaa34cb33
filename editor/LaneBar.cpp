#include "editor/LaneBar.h"

#include "ui/Look.h"
#include "ui/Section.h"

LaneBar::LaneBar (QuillonAudioProcessor& p) : processor (p)
{
}

LaneBar::~LaneBar() = default;

void LaneBar::paint (juce::Graphics& g)
{
    const auto& theme = ui::themeOf (*this);
    ui::drawSection (g, theme, getLocalBounds(), "LANES", theme.accentColour(), {});
}
