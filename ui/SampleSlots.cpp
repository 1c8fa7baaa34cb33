#include "ui/SampleSlots.h"

#include "ui/Look.h"
#include "ui/Section.h"

namespace ui
{

SampleSlots::SampleSlots (QuillonAudioProcessor& p) : processor (p)
{
}

SampleSlots::~SampleSlots() = default;

void SampleSlots::paint (juce::Graphics& g)
{
    const auto& theme = ui::themeOf (*this);
    ui::drawSection (g, theme, getLocalBounds(), "ONE-SHOTS", theme.accentColour(), {});
}

void SampleSlots::refresh()
{
    repaint();
}

} // namespace ui
