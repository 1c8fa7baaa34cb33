#include "ui/KnobSlider.h"

#include "ui/Modifiers.h"

namespace ui
{

KnobSlider::KnobSlider() : juce::Slider (RotaryVerticalDrag, TextBoxBelow) {}

KnobSlider::~KnobSlider() = default;

bool KnobSlider::isMenuGesture (const juce::MouseEvent& e) const
{
    return onRightClick != nullptr && isSecondaryClick (e.mods);
}

void KnobSlider::mouseDown (const juce::MouseEvent& e)
{
    if (isMenuGesture (e))
        onRightClick();
    else
        juce::Slider::mouseDown (e);
}

void KnobSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (! isMenuGesture (e))
        juce::Slider::mouseDrag (e);
}

void KnobSlider::mouseUp (const juce::MouseEvent& e)
{
    if (! isMenuGesture (e))
        juce::Slider::mouseUp (e);
}

} // namespace ui
