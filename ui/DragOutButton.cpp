#include "ui/DragOutButton.h"

#include "ui/Look.h"
#include "ui/Section.h"

namespace ui
{

DragOutButton::DragOutButton (QuillonAudioProcessor& p) : processor (p)
{
}

DragOutButton::~DragOutButton() = default;

void DragOutButton::paint (juce::Graphics& g)
{
    const auto& theme = ui::themeOf (*this);
    ui::drawSection (g, theme, getLocalBounds(), "RENDER", theme.accentColour(), {});
}

} // namespace ui
