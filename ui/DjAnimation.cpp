#include "ui/DjAnimation.h"

#include "ui/Look.h"
#include "ui/Section.h"

namespace ui
{

DjAnimation::DjAnimation ()
{
}

DjAnimation::~DjAnimation() = default;

void DjAnimation::paint (juce::Graphics& g)
{
    const auto& theme = ui::themeOf (*this);
    ui::drawSection (g, theme, getLocalBounds(), "ENERGY", theme.accentColour(), {});
}

} // namespace ui
