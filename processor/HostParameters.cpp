/*
 * Keeps what a host hands the four parameter kinds from leaving NaN or nonsense in them. The
 * float, choice and int parameters each give the framework a copy of their range whose mapping
 * from a proportion turns NaN into the current plain value, so a set stores what was held. The
 * bool parameter keeps the framework's range and mends its value in valueChanged instead. Typed
 * text is read by numberFromText or the choice list, and text that names no value gives back the
 * current normalised value.
 */
#include "processor/HostParameters.h"

#include <cmath>
#include <limits>

namespace ql::paramLayout
{
namespace
{
using Range = juce::NormalisableRange<float>;

/** The same mapping as `plain`, except that a proportion that is not a number maps to the
    parameter's current plain value: the framework's setValue then stores what it held. */
Range guardedCopy (const Range& plain, std::function<float()> current)
{
    // The lambdas capture `plain` by value and ignore the start and end handed to them, so a
    // proportion such as 0.5 maps exactly as in `plain`; only a NaN proportion differs.
    Range guarded { plain.start, plain.end,
                    [plain, current] (float, float, float proportion)
                    { return std::isnan (proportion) ? current() : plain.convertFrom0to1 (proportion); },
                    [plain] (float, float, float value) { return plain.convertTo0to1 (value); },
                    [plain] (float, float, float value) { return plain.snapToLegalValue (value); } };

    // Shown to editors and checked by tests as they were.
    guarded.interval = plain.interval;
    // Conversion goes through the lambdas, so these fields change no mapping.
    guarded.skew = plain.skew;
    guarded.symmetricSkew = plain.symmetricSkew;
    return guarded;
}

/** The framework's classes keep getValue and setValue private; their public base reaches them. */
float normalisedValue (const juce::AudioProcessorParameter& p) { return p.getValue(); }
} // namespace

std::optional<float> numberFromText (const juce::String& text)
{
    const auto trimmed = text.trimStart();
    auto p = trimmed.getCharPointer();

    // Only a sign, then a full stop, then a digit may open the text: " -.5" passes, while "nan",
    // "inf", "abc" and "" stop here.
    if (*p == '+' || *p == '-')
        ++p;
    if (*p == '.')
        ++p;
    if (! juce::CharacterFunctions::isDigit (*p))
        return std::nullopt;

    // Reads the leading number and ignores what follows, so "1.5 s" gives 1.5.
    const auto value = trimmed.getDoubleValue(); // locale-independent
    if (! std::isfinite (value))
        return std::nullopt;

    // Clamped before the cast so that, say, 1e40 becomes the largest float rather than infinity.
    constexpr auto largest = (double) std::numeric_limits<float>::max();
    return (float) juce::jlimit (-largest, largest, value);
}

//==============================================================================
FloatParameter::FloatParameter (const juce::ParameterID& id, const juce::String& name, juce::NormalisableRange<float> r,
                                float defaultValue, const juce::AudioParameterFloatAttributes& attributes,
                                TextToValue toValue)
    : juce::AudioParameterFloat (id, name, r, defaultValue, attributes),
      guardedRange (guardedCopy (range, [this] { return get(); })),
      textToValue (std::move (toValue))
{
}

float FloatParameter::getValueForText (const juce::String& text) const
{
    // A text that reads as no number leaves the parameter's current normalised value, so the
    // host's change does nothing.
    if (const auto value = textToValue (text))
        return convertTo0to1 (*value);

    return normalisedValue (*this);
}

//==============================================================================
ChoiceParameter::ChoiceParameter (const juce::ParameterID& id, const juce::String& name, const juce::StringArray& items,
                                  int defaultIndex)
    : juce::AudioParameterChoice (id, name, items, defaultIndex),
      guardedRange (guardedCopy (juce::AudioParameterChoice::getNormalisableRange(), [this] { return (float) getIndex(); }))
{
}

float ChoiceParameter::getValueForText (const juce::String& text) const
{
    // Only an item's own text matches, compared with case; anything else keeps the current choice.
    const auto index = choices.indexOf (text);
    return index >= 0 ? convertTo0to1 ((float) index) : normalisedValue (*this);
}

//==============================================================================
IntParameter::IntParameter (const juce::ParameterID& id, const juce::String& name, int minValue, int maxValue,
                            int defaultValue)
    : juce::AudioParameterInt (id, name, minValue, maxValue, defaultValue),
      guardedRange (guardedCopy (juce::AudioParameterInt::getNormalisableRange(), [this] { return (float) get(); }))
{
}

float IntParameter::getValueForText (const juce::String& text) const
{
    // A typed number is rounded to the nearest whole step, so "2.6" selects 3.
    if (const auto value = numberFromText (text))
        return convertTo0to1 ((float) juce::roundToInt (*value));

    return normalisedValue (*this);
}

//==============================================================================
BoolParameter::BoolParameter (const juce::ParameterID& id, const juce::String& name, bool defaultValue)
    : juce::AudioParameterBool (id, name, defaultValue),
      lastValue (defaultValue ? 1.0f : 0.0f)
{
}

void BoolParameter::valueChanged (bool)
{
    // The framework stores a bool's normalised value unchecked; put back a number in range.
    // Its setValue calls here again with that number, which then passes.
    auto& parameter = static_cast<juce::AudioProcessorParameter&> (*this);
    const auto value = parameter.getValue();

    if (value >= 0.0f && value <= 1.0f)
    {
        lastValue = value;
        return;
    }

    // A value of 1.7 is set back as 1.0, and NaN restores the last value that was in range.
    parameter.setValue (std::isnan (value) ? lastValue.load() : juce::jlimit (0.0f, 1.0f, value));
}

float BoolParameter::getValueForText (const juce::String& text) const
{
    const auto word = text.trim().toLowerCase();

    if (word == "on" || word == "yes" || word == "true")
        return 1.0f;
    if (word == "off" || word == "no" || word == "false")
        return 0.0f;
    // Any other text that starts with a number counts as on unless it is zero: "2" gives 1, and
    // "0.0" gives 0.
    if (const auto number = numberFromText (word))
        return *number != 0.0f ? 1.0f : 0.0f;

    return normalisedValue (*this);
}

} // namespace ql::paramLayout
