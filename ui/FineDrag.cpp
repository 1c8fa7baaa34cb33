/*
 * Lets a drag with Shift held move a slider at a quarter of its usual speed. enableFineDrag stores
 * the usual full-range pixel count in the slider's properties. Plain sliders get one shared
 * listener: its press and drag handlers call followShift, and its release calls endFineDrag, and
 * both read that stored count back.
 */
#include "ui/FineDrag.h"

#include "ui/KnobSlider.h"

namespace ui
{
namespace
{
// An absent or zero value means fine drag was never enabled, so followShift and endFineDrag leave
// such a slider alone.
const juce::Identifier dragPixels ("dragPixels");

int usualPixels (const juce::Slider& slider)
{
    return (int) slider.getProperties().getWithDefault (dragPixels, 0);
}

struct FineDragListener final : juce::MouseListener
{
    static juce::Slider* sliderOf (const juce::MouseEvent& e) { return dynamic_cast<juce::Slider*> (e.eventComponent); }

    // The slider's own handler has already begun the drag on this press, so here only the speed is
    // set, with no restart.
    void mouseDown (const juce::MouseEvent& e) override
    {
        if (auto* slider = sliderOf (e))
            followShift (*slider, e, false);
    }

    void mouseDrag (const juce::MouseEvent& e) override
    {
        if (auto* slider = sliderOf (e))
            followShift (*slider, e, true);
    }

    void mouseUp (const juce::MouseEvent& e) override
    {
        if (auto* slider = sliderOf (e))
            endFineDrag (*slider);
    }
};
} // namespace

juce::MouseListener& fineDragListener()
{
    static FineDragListener listener;
    return listener;
}

void enableFineDrag (juce::Slider& slider, int pixelsForFullRange)
{
    const int pixels = juce::jmax (1, pixelsForFullRange);
    slider.getProperties().set (dragPixels, pixels);
    slider.setMouseDragSensitivity (pixels);

    // Removing it first keeps a second call from registering the same listener twice.
    if (dynamic_cast<KnobSlider*> (&slider) == nullptr)
    {
        slider.removeMouseListener (&fineDragListener());
        slider.addMouseListener (&fineDragListener(), false);
    }
}

void followShift (juce::Slider& slider, const juce::MouseEvent& event, bool dragging)
{
    const int usual = usualPixels (slider);
    if (usual <= 0)
        return;

    // For example, a usual 200 px becomes 800 px for the full range while Shift is held.
    const int wanted = event.mods.isShiftDown() ? usual * fineDragFactor : usual;
    // An unchanged speed returns here, so the drag is not restarted on every mouse move.
    if (slider.getMouseDragSensitivity() == wanted)
        return;

    slider.setMouseDragSensitivity (wanted);

    // The slider measures a drag from where it began: begin again here, so the new speed
    // applies only to the movement from now on.
    if (dragging && event.mods.isAnyMouseButtonDown())
        slider.mouseDown (event);
}

void endFineDrag (juce::Slider& slider)
{
    if (const int usual = usualPixels (slider); usual > 0)
        slider.setMouseDragSensitivity (usual);
}

} // namespace ui
