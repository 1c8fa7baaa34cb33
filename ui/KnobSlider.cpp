/*
 * Sends a menu gesture to onRightClick and keeps that gesture's drag, release and double-click
 * away from the slider. Every other gesture reaches juce::Slider, with the fine-drag helpers
 * around it.
 */
#include "ui/KnobSlider.h"

#include "ui/FineDrag.h"
#include "ui/Modifiers.h"

namespace ui
{

KnobSlider::KnobSlider() : juce::Slider (RotaryVerticalDrag, TextBoxBelow) {}

KnobSlider::~KnobSlider() = default;

bool KnobSlider::isMenuGesture (const juce::MouseEvent& e) const
{
    // False whenever onRightClick is unset, so a secondary click then drags the knob like any
    // other click.
    return onRightClick != nullptr && isSecondaryClick (e.mods);
}

void KnobSlider::mouseDown (const juce::MouseEvent& e)
{
    if (isMenuGesture (e))
    {
        onRightClick();
        return;
    }
    followShift (*this, e, false);
    juce::Slider::mouseDown (e);
}

void KnobSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (isMenuGesture (e))
        return;
    juce::Slider::mouseDrag (e);
    // The order differs from mouseDown: here followShift runs after the base drag step, while in
    // mouseDown it runs before the base press.
    followShift (*this, e, true);
}

void KnobSlider::mouseUp (const juce::MouseEvent& e)
{
    if (isMenuGesture (e))
        return;
    juce::Slider::mouseUp (e);
    endFineDrag (*this);
}

void KnobSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    // The second press of a double right click belongs to the menu, not to the reset.
    if (! isMenuGesture (e))
        juce::Slider::mouseDoubleClick (e);
}

} // namespace ui
