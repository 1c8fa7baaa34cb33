#include "editor/HitGrid.h"

#include "ui/Look.h"
#include "ui/Section.h"

HitGrid::HitGrid (QuillonAudioProcessor& p) : processor (p)
{
}

HitGrid::~HitGrid() = default;

void HitGrid::paint (juce::Graphics& g)
{
    const auto& theme = ui::themeOf (*this);
    ui::drawSection (g, theme, getLocalBounds(), "HIT GRID", theme.accentColour(), {});
}
