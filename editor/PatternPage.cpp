#include "editor/PatternPage.h"

#include "ui/Look.h"
#include "ui/Section.h"

PatternPage::PatternPage (QuillonAudioProcessor& p) : grid (p), processor (p)
{
    addAndMakeVisible (grid);
}

PatternPage::~PatternPage() = default;

void PatternPage::refresh()
{
    repaint();
}

void PatternPage::showPatternMenu() {}

void PatternPage::paint (juce::Graphics& g)
{
    const auto& theme = ui::themeOf (*this);
    ui::drawSection (g, theme, getLocalBounds(), "PATTERN", theme.accentColour(), {});
}

void PatternPage::resized()
{
    grid.setBounds (getLocalBounds().reduced (12).withTrimmedTop (24).withHeight (juce::jmax (0, getHeight() / 2)));
}
