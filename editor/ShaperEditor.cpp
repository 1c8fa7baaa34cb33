#include "editor/ShaperEditor.h"

#include "ui/Look.h"
#include "ui/Section.h"

ShaperEditor::ShaperEditor (QuillonAudioProcessor& p) : processor (p)
{
}

ShaperEditor::~ShaperEditor() = default;

void ShaperEditor::paint (juce::Graphics& g)
{
    const auto& theme = ui::themeOf (*this);
    ui::drawSection (g, theme, getLocalBounds(), "SHAPER", theme.accentColour(), {});
}
