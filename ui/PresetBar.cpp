#include "ui/PresetBar.h"

#include "ui/Look.h"
#include "ui/Section.h"

namespace ui
{

PresetBar::PresetBar (QuillonAudioProcessor& p) : processor (p)
{
}

PresetBar::~PresetBar() = default;

void PresetBar::paint (juce::Graphics& g)
{
    const auto& theme = ui::themeOf (*this);
    ui::drawSection (g, theme, getLocalBounds(), "PRESETS", theme.accentColour(), {});
}

void PresetBar::refresh()
{
    repaint();
}

} // namespace ui
