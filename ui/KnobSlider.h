#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ui
{

/**
    The slider of a knob: a rotary, vertically dragged slider with its text box below.

    When onRightClick is set, a secondary click (see isSecondaryClick) calls it instead of
    grabbing the knob, and the drag and release that follow leave the value alone. Without it
    every click reaches the slider as usual.

    Shift slows a drag to a quarter of its speed (see FineDrag.h); a double-click returns the
    value to the one the binding gives (the parameter's default).
*/
class KnobSlider : public juce::Slider
{
public:
    KnobSlider();
    ~KnobSlider() override;

    std::function<void()> onRightClick;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

private:
    bool isMenuGesture (const juce::MouseEvent&) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobSlider)
};

} // namespace ui
