#include "editor/SidechainPage.h"

#include "ui/Look.h"
#include "ui/Section.h"

SidechainPage::SidechainPage (QuillonAudioProcessor& p) : processor (p), editor (p)
{
    addAndMakeVisible (editor);
}

SidechainPage::~SidechainPage() = default;

void SidechainPage::refresh()
{
    repaint();
}

void SidechainPage::paint (juce::Graphics& g)
{
    const auto& theme = ui::themeOf (*this);
    ui::drawSection (g, theme, getLocalBounds(), "SIDECHAIN", theme.accentColour(), {});
}

void SidechainPage::resized()
{
    editor.setBounds (getLocalBounds().reduced (12).withTrimmedTop (24).withTrimmedRight (getWidth() / 3));
}
