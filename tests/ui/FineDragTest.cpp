// The kit's knobs and bars: Shift drags at a quarter of the speed, also when pressed or let go
// during a drag, and a double-click returns to the parameter's default.

#include "processor/PluginProcessor.h"
#include "support/JuceEnvironment.h"
#include "ui/Attach.h"
#include "ui/Bar.h"
#include "ui/FineDrag.h"
#include "ui/Knob.h"

#include <gtest/gtest.h>

namespace
{
using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;

const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
const juce::ModifierKeys shiftLeft { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier };

/** A knob from setupKnob or a bar from makeBar, bound to a 0..1 parameter. */
struct KitSlider
{
    QuillonAudioProcessor processor { QuillonAudioProcessor::Edition::instrument };
    juce::Component parent;
    ui::Knob knob;
    juce::Slider plain;
    std::unique_ptr<SliderAttachment> barAttachment;
    juce::Slider* slider = nullptr;
    bool isBar = false;
    juce::Time downTime = juce::Time (1000);
    juce::Point<float> downAt { 30.0f, 100.0f };

    explicit KitSlider (bool bar) : isBar (bar)
    {
        if (bar)
        {
            ui::makeBar (plain, juce::Colours::orange);
            barAttachment = ui::attach<SliderAttachment> (processor.apvts, "tk_hi_hp", plain);
            slider = &plain;
        }
        else
        {
            ui::setupKnob (parent, knob, processor.apvts, "delay", "Echo", 5);
            slider = &knob.slider;
        }
        slider->setBounds (0, 0, 60, 76);
    }

    ~KitSlider() { parent.removeAllChildren(); }

    juce::MouseEvent event (juce::Point<float> at, juce::ModifierKeys mods, bool dragged, int clicks = 1) const
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 slider, slider, downTime, downAt, downTime, clicks, dragged);
    }

    // The framework calls the slider's handler, then its mouse listeners.
    void down (juce::ModifierKeys mods)
    {
        const auto e = event (downAt, mods, false);
        slider->mouseDown (e);
        if (isBar)
            ui::fineDragListener().mouseDown (e);
    }
    void dragTo (float y, juce::ModifierKeys mods)
    {
        const auto e = event ({ downAt.x, y }, mods, true);
        slider->mouseDrag (e);
        if (isBar)
            ui::fineDragListener().mouseDrag (e);
    }
    void up (float y)
    {
        const auto e = event ({ downAt.x, y }, {}, true);
        slider->mouseUp (e);
        if (isBar)
            ui::fineDragListener().mouseUp (e);
    }

    /** Proportion of the usual full-range drag per pixel. */
    double usualPixels() const { return isBar ? 160.0 : 200.0; }
};

TEST (FineDrag, ShiftDragsAtAQuarterOfTheSpeedWithoutJumps)
{
    for (bool bar : { false, true })
    {
        SCOPED_TRACE (bar ? "bar" : "knob");
        KitSlider k (bar);
        const double px = k.usualPixels();

        struct Step
        {
            float y;
            juce::ModifierKeys mods;
            double expected; // value after this drag step
        };
        // From 0.2: 32 px plain; then Shift is pressed, and the movement after the first
        // event that carries it is slow; then Shift is let go, likewise.
        const double a = 0.2 + 64.0 / px;
        const double b = a + 32.0 / (px * ui::fineDragFactor);
        const Step steps[] = {
            { 68.0f, leftButton, 0.2 + 32.0 / px },
            { 36.0f, shiftLeft, a }, // the first event with Shift: from here on slow
            { 20.0f, shiftLeft, a + 16.0 / (px * ui::fineDragFactor) },
            { 4.0f, shiftLeft, b },
            { -12.0f, leftButton, b + 16.0 / (px * ui::fineDragFactor) }, // the first event without it
            { -28.0f, leftButton, b + 16.0 / (px * ui::fineDragFactor) + 16.0 / px },
        };

        k.slider->setValue (0.2, juce::sendNotificationSync);
        k.down (leftButton);
        for (const auto& step : steps)
        {
            k.dragTo (step.y, step.mods);
            EXPECT_NEAR (k.slider->getValue(), step.expected, 1.0e-4) << step.y;
        }
        k.up (-28.0f);
        EXPECT_EQ (k.slider->getMouseDragSensitivity(), (int) px);

        // Shift held from the press on.
        k.slider->setValue (0.5, juce::sendNotificationSync);
        k.down (shiftLeft);
        k.dragTo (60.0f, shiftLeft);
        EXPECT_NEAR (k.slider->getValue(), 0.5 + 40.0 / (px * ui::fineDragFactor), 1.0e-4);
        k.up (60.0f);
        EXPECT_EQ (k.slider->getMouseDragSensitivity(), (int) px);
    }
}

TEST (FineDrag, DoubleClickReturnsToTheDefault)
{
    for (bool bar : { false, true })
    {
        SCOPED_TRACE (bar ? "bar" : "knob");
        KitSlider k (bar);
        auto* parameter = k.processor.apvts.getParameter (bar ? "tk_hi_hp" : "delay");
        const double defaultValue = parameter->convertFrom0to1 (parameter->getDefaultValue());

        k.slider->setValue (defaultValue > 0.5 ? 0.1 : 0.9, juce::sendNotificationSync);
        k.slider->mouseDoubleClick (k.event (k.downAt, {}, false, 2));
        EXPECT_NEAR (k.slider->getValue(), defaultValue, 1.0e-6);
        EXPECT_NEAR (parameter->getValue(), parameter->getDefaultValue(), 1.0e-6);
    }
}

TEST (FineDrag, ADoubleRightClickOnAKnobWithAMenuKeepsTheValue)
{
    KitSlider k (false);
    int menus = 0;
    k.knob.slider.onRightClick = [&] { ++menus; };
    k.slider->setValue (0.9, juce::sendNotificationSync);

    const juce::ModifierKeys right { juce::ModifierKeys::rightButtonModifier };
    k.slider->mouseDown (k.event (k.downAt, right, false, 2));
    k.slider->mouseDoubleClick (k.event (k.downAt, right, false, 2));
    EXPECT_EQ (menus, 1);
    EXPECT_NEAR (k.slider->getValue(), 0.9, 1.0e-6);
}
} // namespace
