#include "editor/ModPage.h"

#include "ui/Look.h"
#include "ui/Section.h"

ModPage::ModPage (QuillonAudioProcessor& p) : processor (p)
{
}

ModPage::~ModPage() = default;

void ModPage::paint (juce::Graphics& g)
{
    const auto& theme = ui::themeOf (*this);
    ui::drawSection (g, theme, getLocalBounds(), "MOD", theme.accentColour(), {});
}
