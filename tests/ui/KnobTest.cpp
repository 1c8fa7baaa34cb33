// The knob set-up, parameter binding by ID, and the knob slider's handling of the secondary click.

#include "processor/PluginProcessor.h"
#include "support/JuceEnvironment.h"
#include "ui/Attach.h"
#include "ui/Bar.h"
#include "ui/ColourTables.h"
#include "ui/Knob.h"
#include "ui/Look.h"

#include <gtest/gtest.h>

namespace
{
using Edition = QuillonAudioProcessor::Edition;

// The processor's apvts supplies the parameters, and the look set on `parent` is what knobs added
// under it resolve their colours through.
struct KnobFixture : ::testing::Test
{
    QuillonAudioProcessor processor { Edition::instrument };
    juce::AudioProcessorValueTreeState& state = processor.apvts;
    ui::Look look { 3 };
    juce::Component parent;

    KnobFixture() { parent.setLookAndFeel (&look); }
    // Children are removed and the look is cleared, so `parent` holds no reference to `look` when
    // the members are torn down.
    ~KnobFixture() override
    {
        parent.removeAllChildren();
        parent.setLookAndFeel (nullptr);
    }

    // Reads the normalised 0..1 value; the parameter pointer is not checked, so the id must be one
    // the processor defines.
    float param (const char* id) { return state.getParameter (id)->getValue(); }
    // setValueNotifyingHost lets attached controls hear the change, as a host edit would.
    void setParam (const char* id, float normalised) { state.getParameter (id)->setValueNotifyingHost (normalised); }
};

TEST_F (KnobFixture, SetupKnobGivesTheStandardKnob)
{
    ui::Knob knob;
    ui::setupKnob (parent, knob, state, "delay", "Echo", 5);

    EXPECT_EQ (knob.lane, 5);
    EXPECT_EQ (knob.name, "Echo");

    auto& s = knob.slider;
    EXPECT_EQ (s.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (s.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_EQ (s.getTextBoxWidth(), 72);
    EXPECT_EQ (s.getTextBoxHeight(), 16);
    EXPECT_TRUE (s.isTextBoxEditable());
    // Mouse drag sensitivity is the number of pixels for the whole range.
    EXPECT_EQ (s.getMouseDragSensitivity(), 200);
    EXPECT_EQ (s.getProperties()["paramId"].toString(), "delay");
    EXPECT_EQ (s.findColour (juce::Slider::rotarySliderFillColourId).getARGB(), 0xFF2DD4BFu);

    EXPECT_EQ (knob.caption.getText(), "Echo");
    EXPECT_EQ (knob.caption.getJustificationType(), juce::Justification::centred);
    EXPECT_FLOAT_EQ (knob.caption.getFont().getHeight(), 12.0f);
    EXPECT_TRUE (knob.caption.getFont().isBold());
    // Both flags start true, so the test fails if the call does not write them.
    bool clicksSelf = true, clicksChildren = true;
    knob.caption.getInterceptsMouseClicks (clicksSelf, clicksChildren);
    EXPECT_FALSE (clicksSelf);
    EXPECT_FALSE (clicksChildren);

    EXPECT_EQ (s.getParentComponent(), &parent);
    EXPECT_EQ (knob.caption.getParentComponent(), &parent);
    EXPECT_TRUE (s.isVisible());
    EXPECT_TRUE (knob.caption.isVisible());

    // Bound both ways.
    setParam ("delay", 0.3f);
    // The test expects the slider value to equal the normalised parameter value for this
    // parameter.
    EXPECT_NEAR (s.getValue(), 0.3, 1e-6);
    // Synchronous notification makes the attachment push the value into the parameter before the
    // check.
    s.setValue (0.8, juce::sendNotificationSync);
    EXPECT_NEAR (param ("delay"), 0.8f, 1e-6f);
}

TEST_F (KnobFixture, LaneColoursTheKnobElseItKeepsTheAccent)
{
    const std::pair<int, juce::uint32> cases[] = {
        { 14, 0xFF3FD1FF }, // Bomber
        { 20, 0xFF3FD1FF }, // past the last lane
        { 0, 0xFFE2E8F0 },
        { -1, 0xFFA78BFA }, // the look's accent (Violet)
    };

    // A fresh knob is made per case, so no colour carries over from the case before.
    for (auto [lane, colour] : cases)
    {
        ui::Knob knob;
        ui::setupKnob (parent, knob, state, "transition", "", lane);
        EXPECT_EQ (knob.slider.findColour (juce::Slider::rotarySliderFillColourId).getARGB(), colour) << lane;
        // Only a lane of 0 or more sets the fill colour on the slider; -1 leaves it unset, so
        // findColour falls back to the look.
        EXPECT_EQ (knob.slider.isColourSpecified (juce::Slider::rotarySliderFillColourId), lane >= 0) << lane;
    }
}

TEST_F (KnobFixture, RetargetingLeavesTheOldParameterAlone)
{
    setParam ("reverb", 0.2f);
    setParam ("delay", 0.7f);

    ui::Knob knob;
    ui::setupKnob (parent, knob, state, "reverb", "Reverb", 4);
    // A second setup on the same knob must drop the binding made by the first one.
    ui::setupKnob (parent, knob, state, "delay", "Echo", 5);

    EXPECT_EQ (knob.slider.getProperties()["paramId"].toString(), "delay");
    EXPECT_NEAR (knob.slider.getValue(), 0.7, 1e-6);
    // Rebinding pulls delay's 0.7 into the slider without writing anything to reverb.
    EXPECT_NEAR (param ("reverb"), 0.2f, 1e-6f);

    knob.slider.setValue (0.1, juce::sendNotificationSync);
    EXPECT_NEAR (param ("delay"), 0.1f, 1e-6f);
    EXPECT_NEAR (param ("reverb"), 0.2f, 1e-6f);
}

TEST_F (KnobFixture, AttachTagsTheWidgetAndBindsOnlyKnownIds)
{
    juce::ToggleButton toggle;
    auto button = ui::attach<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, "preview", toggle);
    ASSERT_NE (button, nullptr);
    EXPECT_EQ (toggle.getProperties()["paramId"].toString(), "preview");
    toggle.setToggleState (true, juce::sendNotificationSync);
    EXPECT_GT (param ("preview"), 0.5f);

    juce::ComboBox box;
    // Item ids start at 1, and index 2 is "Plate"; the attachment stores the choice index, so the
    // raw value is 2.
    box.addItemList ({ "Room", "Hall", "Plate", "Dark Hall", "Bright Hall", "Huge Space", "Slap Room" }, 1);
    auto combo = ui::attach<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (state, "revType", box);
    ASSERT_NE (combo, nullptr);
    box.setSelectedItemIndex (2, juce::sendNotificationSync);
    EXPECT_EQ (state.getRawParameterValue ("revType")->load(), 2.0f);

    juce::Slider free;
    free.setValue (0.25, juce::dontSendNotification);
    // An unknown id gives no attachment, but the widget is still tagged with the id.
    auto none = ui::attach<juce::AudioProcessorValueTreeState::SliderAttachment> (state, "noSuchParameter", free);
    EXPECT_EQ (none, nullptr);
    EXPECT_EQ (free.getProperties()["paramId"].toString(), "noSuchParameter");
    free.setValue (0.75, juce::sendNotificationSync); // still a working free control
    EXPECT_EQ (free.getValue(), 0.75);
}

TEST_F (KnobFixture, MakeBarGivesAValueBar)
{
    juce::Slider bar;
    // The colour's alpha of 0x73 must survive into the track colour unchanged.
    ui::makeBar (bar, juce::Colour (0x733FD1FF));

    EXPECT_EQ (bar.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (bar.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_TRUE (bar.getProperties().contains ("bar"));
    EXPECT_EQ (bar.findColour (juce::Slider::trackColourId).getARGB(), 0x733FD1FFu);
    EXPECT_EQ (bar.getMouseDragSensitivity(), 160);
    EXPECT_EQ (bar.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::UpDownResizeCursor));
}

/** Presses at the knob's centre and drags 80 px upwards with the given modifiers. */
void pressAndDrag (ui::KnobSlider& knob, juce::ModifierKeys mods)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::Point<float> from (30.0f, 30.0f), to (30.0f, -50.0f);
    const auto now = juce::Time::getCurrentTime();

    // Every event shares the modifiers, the timestamp and the mouse-down position `from`, with a
    // click count of 1.
    const auto event = [&] (juce::Point<float> at, bool dragged)
    {
        return juce::MouseEvent (source, at, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &knob, &knob, now, from, now, 1, dragged);
    };

    knob.mouseDown (event (from, false));
    knob.mouseDrag (event ({ 30.0f, 0.0f }, true));
    // The drag goes through y = 0 to y = -50, above the component, for 80 px upwards in all.
    knob.mouseDrag (event (to, true));
    knob.mouseUp (event (to, true));
}

TEST_F (KnobFixture, SecondaryClickCallsTheMenuAndLeavesTheValue)
{
    ui::Knob knob;
    ui::setupKnob (parent, knob, state, "reverb", "Reverb", 4);
    // Gives the slider a size, so the drag positions fall on a component with real bounds.
    knob.slider.setBounds (0, 0, 60, 76);

    int calls = 0;
    knob.slider.onRightClick = [&] { ++calls; };

    // A left drag moves it (and leaves the slider with a gesture behind it).
    knob.slider.setValue (0.5, juce::sendNotificationSync);
    // At sensitivity 200, an 80 px drag is about 0.4 of the range, so 0.5 should rise well past
    // 0.6.
    pressAndDrag (knob.slider, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    EXPECT_GT (knob.slider.getValue(), 0.6);
    EXPECT_EQ (calls, 0);

    // The value is reset to 0.5 first, so the unchanged check after the right drag is meaningful.
    knob.slider.setValue (0.5, juce::sendNotificationSync);
    // With onRightClick set, the right press calls the handler once, and the drag leaves both the
    // slider and the parameter untouched.
    pressAndDrag (knob.slider, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (knob.slider.getValue(), 0.5);
    EXPECT_NEAR (param ("reverb"), 0.5f, 1e-6f);

    // Ctrl is the command key here, not a secondary click: a Ctrl drag reaches the slider.
    pressAndDrag (knob.slider, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
    EXPECT_NE (knob.slider.getValue(), 0.5);
    EXPECT_EQ (calls, 1);
}

// No onRightClick is set here, so a right-button drag is handled as an ordinary drag.
TEST_F (KnobFixture, WithoutAMenuARightDragReachesTheSlider)
{
    ui::Knob knob;
    ui::setupKnob (parent, knob, state, "reverb", "Reverb", 4);
    knob.slider.setBounds (0, 0, 60, 76);
    knob.slider.setValue (0.5, juce::sendNotificationSync);

    pressAndDrag (knob.slider, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    EXPECT_GT (knob.slider.getValue(), 0.6);
}
} // namespace
