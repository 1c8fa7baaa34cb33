// The MOD page: value texts, the preview's cycle count, a knob switching its slot on, the
// target list, the three columns and the preview wave.

#include "editor/ModPage.h"
#include "engine/Lfo.h"
#include "support/EditorKit.h"
#include "support/Pixels.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// Each test shows the MOD page in an instrument editor at 1280 x 800.
struct ModFixture : ::testing::Test
{
    editorkit::EditorFixture f { editorkit::Edition::instrument, 1280, 800 };
    QuillonAudioProcessor& processor = f.processor();
    ModPage& page = EditorTestAccess::modPage (f.editor());

    ModFixture() { f.editor().showPage (QuillonAudioProcessorEditor::pageMod); }

    // Reads the raw parameter, so it checks the processor's state rather than a control's.
    bool isOn (const char* id) { return processor.apvts.getRawParameterValue (id)->load() > 0.5f; }
    // Shows a slider's current value through its own text function.
    static juce::String text (juce::Slider& s) { return s.getTextFromValue (s.getValue()); }
};

TEST_F (ModFixture, DepthTextShowsTheSignAboveHalfAPercent)
{
    struct Case { double depth; const char* text; };
    // A sign is added only when the rounded percent is not zero: 0.004 and -0.004 both show "0%",
    // while 0.006 rounds up to "+1%".
    for (const auto c : { Case { 0.25, "+25%" }, Case { 0.0, "0%" }, Case { -0.4, "-40%" }, Case { 0.004, "0%" },
                          Case { 0.006, "+1%" }, Case { -0.004, "0%" }, Case { 1.0, "+100%" }, Case { -1.0, "-100%" } })
    {
        EXPECT_EQ (ModPage::depthText (c.depth), c.text) << c.depth;
        // Each slot's depth slider writes its text through depthText.
        EXPECT_EQ (page.slots[1].depth.slider.getTextFromValue (c.depth), c.text);
    }
}

TEST_F (ModFixture, RateTextFollowsSyncAtOnce)
{
    auto& slot = page.slots[0];
    f.setParameter ("mod1Rate", 3.0f / 9.0f);
    slot.syncToggle.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (text (slot.rate.slider), "1/8");

    // Switching sync off changes only how the rate is shown. The slider keeps its normalised 3/9
    // and shows the free rate in Hz for that same value.
    const double before = slot.rate.slider.getValue();
    slot.syncToggle.setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (isOn ("mod1Sync"));
    EXPECT_EQ (text (slot.rate.slider), ql::hzText (ql::lfoFreeHz (3.0f / 9.0f)));
    EXPECT_EQ (slot.rate.slider.getValue(), before);
}

TEST_F (ModFixture, PreviewCyclesFollowRateSyncAndTempo)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case { float rate; bool sync; double bpm, cycles; };
    // A synced rate gives a fixed number of cycles per bar: 0 gives 1 and 1 gives 64. A free rate
    // gives Hz times the bar's length, 2 seconds at 120 BPM: 0.4 gives 0.02 * 100000^0.4 = 2 Hz,
    // so 4 cycles. The result is held between 0.25 and 64, and a BPM of 0 or NaN counts as 1, so
    // the bar lasts 240 seconds: 0.2 gives 0.2 Hz * 240 = 48.
    for (const auto c : { Case { 0.0f, true, 120.0, 1.0 },    // "1 bar"
                          Case { 1.0f, true, 120.0, 64.0 },   // "1/64"
                          Case { 0.5f, true, 120.0, 12.0 },   // 4.5 to even: "1/8T"
                          Case { 0.0f, false, 120.0, 0.25 },  // 0.04 cycles, held to a quarter
                          Case { 0.4f, false, 120.0, 2.0 * 0.02 * std::pow (100000.0, 0.4) },
                          Case { 0.4f, false, 0.0, 64.0 },    // 0 BPM counts as 1
                          Case { 0.2f, false, nan, 48.0 },
                          Case { 1.0f, false, 120.0, 64.0 } })
        EXPECT_NEAR (ModPage::previewCycles (c.rate, c.sync, c.bpm), c.cycles, 1.0e-5) << c.rate << " " << c.bpm;
}

TEST_F (ModFixture, TurningAKnobOfASlotThatIsOffSwitchesItOn)
{
    auto& slot = page.slots[2];
    slot.onToggle.setToggleState (false, juce::sendNotificationSync);
    ASSERT_FALSE (isOn ("mod3On"));

    const auto centre = slot.depth.slider.getLocalBounds().getCentre().toFloat();
    // Pressing the knob alone, before any drag, must already switch the slot's On parameter and
    // toggle on.
    editorkit::Gesture g (slot.depth.slider, centre, editorkit::left);
    EXPECT_TRUE (isOn ("mod3On"));
    EXPECT_TRUE (slot.onToggle.getToggleState());
    g.dragTo (centre.translated (0.0f, -30.0f));
    g.release();
    // Only the touched slot is switched; slot 1's On stays off.
    EXPECT_FALSE (isOn ("mod1On"));

    // Depth returns to 0 on a double-click, not to its default.
    EXPECT_TRUE (slot.depth.slider.isDoubleClickReturnEnabled());
    EXPECT_EQ (slot.depth.slider.getDoubleClickReturnValue(), 0.0);
}

TEST_F (ModFixture, TargetListShowsGateButDisablesIt)
{
    auto& box = page.slots[0].target.box;
    ASSERT_EQ (box.getNumItems(), 13);
    const char* names[] { "HP Sweep", "LP (darker)", "Reverb", "Echo", "Width", "Pan", "Volume", "Pitch", "Gate", "Chop",
                          "BOMBER", "Echo Feedback", "Reverb Decay" };
    for (int i = 0; i < 13; ++i)
    {
        EXPECT_EQ (box.getItemText (i), names[i]);
        // isItemEnabled takes an item id, and ids run from 1, so item i has id i + 1. Gate, at
        // index 8, is listed but disabled.
        EXPECT_EQ (box.isItemEnabled (i + 1), i != 8) << names[i];
    }
    EXPECT_EQ (page.slots[0].shape.box.getNumItems(), 9);
}

TEST_F (ModFixture, ThreeColumnsFillThePage)
{
    page.setSize (1248, 716);
    // 409 + 10 + 409 + 10 + 410 = 1248: three columns with 10-pixel gaps, and the last one takes
    // the odd pixel.
    EXPECT_EQ (page.slots[0].area, juce::Rectangle<int> (0, 0, 409, 716));
    EXPECT_EQ (page.slots[1].area, juce::Rectangle<int> (419, 0, 409, 716));
    EXPECT_EQ (page.slots[2].area, juce::Rectangle<int> (838, 0, 410, 716));

    auto& slot = page.slots[1];
    // Controls are inset 14 pixels from the column's left: 419 + 14 = 433.
    EXPECT_EQ (slot.onToggle.getBounds(), juce::Rectangle<int> (433, 34, 70, 24));
    EXPECT_EQ (slot.syncToggle.getBounds(), juce::Rectangle<int> (503, 34, 80, 24));
    EXPECT_EQ (slot.target.box.getBounds(), juce::Rectangle<int> (435, 82, 186, 26));
    EXPECT_EQ (slot.shape.box.getBounds(), juce::Rectangle<int> (433 + 190 + 2, 82, 187, 26)); // the right half is 191 wide
    EXPECT_EQ (slot.rate.slider.getBounds(), juce::Rectangle<int> (433, 137, 190, 103));
    EXPECT_EQ (slot.depth.slider.getBounds(), juce::Rectangle<int> (623, 137, 191, 103));
    // The preview spans the width of the rate and depth knobs together, 190 + 191 = 381, below
    // them.
    EXPECT_EQ (slot.preview, juce::Rectangle<int> (433, 250, 381, 160));

    // A page far too small must not give the slot controls negative widths.
    page.setSize (30, 20); // nothing negative
    for (auto& s : page.slots)
        for (auto* c : std::initializer_list<juce::Component*> { &s.onToggle, &s.syncToggle, &s.target.box, &s.rate.slider })
            EXPECT_GE (c->getWidth(), 0);
}

TEST_F (ModFixture, PreviewDrawsOneBarOfTheWave)
{
    auto& slot = page.slots[0];
    f.setParameter ("mod1On", 1.0f);
    f.setParameter ("mod1Sync", 1.0f);
    // A synced rate of 0 is one cycle per bar, so the preview shows exactly one sine period.
    f.setParameter ("mod1Rate", 0.0f);  // one cycle a bar
    f.setParameter ("mod1Depth", 1.0f);
    f.setParameter ("mod1Shape", (float) ql::lfoSine);
    page.setSize (1248, 716);
    const auto image = page.createComponentSnapshot (page.getLocalBounds(), true, 1.0f);

    const auto r = slot.preview.toFloat();
    // The wave swings half the preview's height less 8 pixels about its centre, and screen y grows
    // downward, so the top of the sine is at my - swing.
    const float my = r.getCentreY(), swing = 0.5f * (r.getHeight() - 8.0f);
    const juce::Colour amber (0xfffbbf24);
    const auto amberNear = [&] (float x, float y) { return testpixels::distanceNear (image, (int) x, (int) y, amber); };
    EXPECT_LT (amberNear (r.getX() + r.getWidth() * 0.5f, my + swing), 40);  // the sine's low half way
    EXPECT_LT (amberNear (r.getX() + r.getWidth() * 0.02f, my - swing), 40); // high at the start
    // Half way through the bar the sine is at its low, so nothing amber may be near the top there.
    EXPECT_GT (amberNear (r.getX() + r.getWidth() * 0.5f, my - swing), 100);
}
} // namespace
