// Value texts of knobs and bars and the reading of typed text, through a real slider.

#include "ui/PercentText.h"

#include <gtest/gtest.h>


namespace
{
struct Format
{
    float scale;
    const char* unit;
    const char* prefix;
};

constexpr Format percent { 1.0f, "%", "" };
constexpr Format start { 1.0f, "%", "Start " };
constexpr Format semitones { 24.0f, "st", "" };

juce::String show (const Format& f, double value)
{
    juce::Slider slider;
    ui::percentText (slider, f.scale, f.unit, f.prefix);
    return slider.getTextFromValue (value);
}

double read (const Format& f, const juce::String& typed)
{
    juce::Slider slider;
    ui::percentText (slider, f.scale, f.unit, f.prefix);
    return slider.getValueFromText (typed);
}

TEST (PercentText, ValueTexts)
{
    const struct { Format format; double value; const char* text; } cases[] = {
        { percent, 0.356, "36%" },
        { percent, 0.125, "12%" },   // a tie goes to the even number
        { percent, 0.135, "14%" },
        { percent, 0.25, "25%" },
        { percent, -0.004, "0%" },   // never "-0%"
        { percent, -0.0, "0%" },
        { percent, -0.5, "-50%" },
        { percent, 1.0, "100%" },
        { start, 0.35, "Start 35%" },
        { semitones, 0.5, "12.0 st" },
        { semitones, -1.0, "-24.0 st" },
        { semitones, 0.26, "6.2 st" },
        { semitones, -0.002, "0.0 st" }, // never "-0.0 st"
        { semitones, -0.0021, "-0.1 st" },
        { { 1.0f, "dB", "Gain " }, -0.04, "Gain 0.0 dB" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (show (c.format, c.value), c.text) << c.value;
}

TEST (PercentText, TypedTextIsReadAfterThePrefix)
{
    const struct { Format format; const char* typed; double value; } cases[] = {
        { start, "Start 42%", 0.42 },
        { start, "42", 0.0 },             // no prefix in the text
        { start, "Length Start 7", 0.07 },
        { percent, "  55 %", 0.55 },
        { percent, "-20", -0.2 },
        { percent, "abc", 0.0 },
        { percent, "", 0.0 },
        { semitones, "6 st", 0.25 },
        { semitones, "-12", -0.5 },
        { semitones, "1e400", 0.0 },      // no finite number
        { percent, "nan", 0.0 },
        { percent, "inf", 0.0 },
        { { 0.0f, "st", "" }, "3", 0.0 }, // no scale to divide by
    };

    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (read (c.format, c.typed), c.value) << c.typed;
}

TEST (PercentText, InstallingRefreshesTheShownText)
{
    juce::Slider slider;
    slider.setRange (0.0, 1.0);
    slider.setValue (0.35, juce::dontSendNotification);
    ui::percentText (slider, 1.0f, "%", "Level ");
    EXPECT_EQ (slider.getTextFromValue (slider.getValue()), "Level 35%");

    // The text box shows it too: its label is the slider's only child.
    ASSERT_GT (slider.getNumChildComponents(), 0);
    auto* box = dynamic_cast<juce::Label*> (slider.getChildComponent (0));
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getText(), "Level 35%");
}
} // namespace
