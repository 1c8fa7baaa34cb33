#include "editor/LfoScope.h"

#include "ui/Look.h"
#include "ui/Section.h"

LfoScope::LfoScope (QuillonAudioProcessor& p) : processor (p)
{
}

LfoScope::~LfoScope() = default;

void LfoScope::paint (juce::Graphics& g)
{
    const auto& theme = ui::themeOf (*this);
    ui::drawSection (g, theme, getLocalBounds(), "LFO SCOPE", theme.accentColour(), {});
}
