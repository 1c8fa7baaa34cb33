// What a host may hand every parameter: normalised values that are not numbers or lie outside
// 0..1, and texts that are not values. None of it may leave a parameter (or the plain value the
// audio side reads) holding NaN or a value outside its range.

#include "support/JuceEnvironment.h"

#include "processor/HostParameters.h"
#include "processor/ParameterLayout.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

/** The framework's parameter classes keep setValue private; a host reaches it through the base. */
void hostSets (juce::AudioProcessorParameter& p, float normalised)
{
    p.setValue (normalised);
    p.sendValueChangedMessageToListeners (normalised);
}

/** A value inside the range that is not the default, so "kept" and "reset" differ. */
float offDefault (const juce::RangedAudioParameter& p)
{
    return p.getDefaultValue() < 0.5f ? 1.0f : 0.0f;
}

class HostInput : public ::testing::TestWithParam<bool>
{
};

TEST_P (HostInput, NotANumberIsIgnoredAndOutOfRangeClamped)
{
    for (const auto& param : ql::paramLayout::makeParameters (GetParam()))
    {
        auto& p = *param;
        SCOPED_TRACE (p.paramID.toStdString());

        hostSets (p, offDefault (p));
        const auto kept = p.getValue();

        hostSets (p, nan);
        EXPECT_EQ (p.getValue(), kept);

        hostSets (p, 1.5f);
        EXPECT_EQ (p.getValue(), 1.0f);
        hostSets (p, -inf);
        EXPECT_EQ (p.getValue(), 0.0f);
        hostSets (p, 7.0f);
        EXPECT_EQ (p.getValue(), 1.0f);
        hostSets (p, -0.25f);
        EXPECT_EQ (p.getValue(), 0.0f);
    }
}

TEST_P (HostInput, TextThatIsNoValueKeepsTheCurrentOne)
{
    for (const auto& param : ql::paramLayout::makeParameters (GetParam()))
    {
        auto& p = *param;
        SCOPED_TRACE (p.paramID.toStdString());

        hostSets (p, offDefault (p));
        const auto current = p.getValue();

        for (const char* text : { "nan", "NaN", "inf", "-inf", "", "   ", "abc", "1e999", "-", "." })
            EXPECT_EQ (p.getValueForText (text), current) << '"' << text << '"';

        // A text the parameter wrote itself still reads back.
        const auto shown = p.getText (p.getDefaultValue(), 64);
        EXPECT_NEAR (p.getValueForText (shown), p.getDefaultValue(), 1.0e-3f) << shown;
    }
}

TEST (HostInput, NumbersAndWordsStillRead)
{
    EXPECT_EQ (ql::paramLayout::numberFromText ("1.5 s"), 1.5f);
    EXPECT_EQ (ql::paramLayout::numberFromText ("  -.25"), -0.25f);
    EXPECT_EQ (ql::paramLayout::numberFromText ("+3"), 3.0f);
    EXPECT_EQ (ql::paramLayout::numberFromText ("1e3"), 1000.0f);
    EXPECT_EQ (ql::paramLayout::numberFromText ("1e300"), std::numeric_limits<float>::max());
    EXPECT_FALSE (ql::paramLayout::numberFromText ("Off"));
    EXPECT_FALSE (ql::paramLayout::numberFromText ("nan"));

    const auto params = ql::paramLayout::makeParameters (false);
    const auto find = [&params] (const char* id) -> juce::RangedAudioParameter&
    {
        for (const auto& p : params)
            if (p->paramID == id)
                return *p;
        ADD_FAILURE() << "no parameter " << id;
        return *params.front();
    };

    auto& glide = find ("glide");
    hostSets (glide, 0.0f);
    EXPECT_EQ (glide.getValueForText ("ON"), 1.0f);
    EXPECT_EQ (glide.getValueForText ("yes"), 1.0f);
    EXPECT_EQ (glide.getValueForText ("1"), 1.0f);
    hostSets (glide, 1.0f);
    EXPECT_EQ (glide.getValueForText ("false"), 0.0f);
    EXPECT_EQ (glide.getValueForText ("0"), 0.0f);

    auto& length = find ("length");
    hostSets (length, length.convertTo0to1 (2.0f));
    EXPECT_EQ (length.getValueForText ("32 Bars"), 1.0f);
    EXPECT_EQ (length.getValueForText ("32 bars"), length.convertTo0to1 (2.0f)); // choice names are exact

    auto& seqLen = find ("seqLen");
    EXPECT_EQ (seqLen.convertFrom0to1 (seqLen.getValueForText ("9")), 9.0f);
    EXPECT_EQ (seqLen.convertFrom0to1 (seqLen.getValueForText ("40")), 16.0f); // a number is clamped

    auto& decay = find ("s1Dec");
    hostSets (decay, 0.5f);
    EXPECT_EQ (decay.getValueForText ("off"), 1.0f);
    EXPECT_EQ (decay.getValueForText ("soon"), decay.getValue());
    EXPECT_NEAR (decay.convertFrom0to1 (decay.getValueForText ("2.5 s")), 2.5f, 1.0e-4f);
}

TEST (HostInput, AudioSideNeverSeesNotANumber)
{
    QuillonAudioProcessor processor (QuillonAudioProcessor::Edition::instrument);

    for (auto* p : processor.getParameters())
    {
        const auto id = dynamic_cast<juce::AudioProcessorParameterWithID*> (p)->paramID;
        auto* raw = processor.apvts.getRawParameterValue (id);
        const auto before = raw->load();

        hostSets (*p, nan);
        EXPECT_EQ (raw->load(), before) << id;
    }

    const auto s = processor.makeSettings();
    EXPECT_TRUE (std::isfinite (s.hp) && std::isfinite (s.volStart) && std::isfinite (s.gateA));
}

INSTANTIATE_TEST_SUITE_P (Editions, HostInput, ::testing::Values (false, true),
                          [] (const auto& info) { return info.param ? "Effect" : "Instrument"; });
} // namespace
