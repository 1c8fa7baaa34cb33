#include "editor/SetupPage.h"

#include "ui/Look.h"
#include "ui/Section.h"

SetupPage::SetupPage (QuillonAudioProcessor& p) : processor (p)
{
}

SetupPage::~SetupPage() = default;

void SetupPage::paint (juce::Graphics& g)
{
    const auto& theme = ui::themeOf (*this);
    ui::drawSection (g, theme, getLocalBounds(), "SETUP", theme.accentColour(), {});
}
