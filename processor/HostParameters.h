#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <optional>

/** JUCE's four parameter kinds with what a host hands in made safe.

    A normalised value that is not a number is ignored and one outside 0..1 is clamped, so no
    parameter ever holds NaN or a value outside its range. A text that names no value of the
    parameter ("nan", "inf", "", "abc", an unknown choice) gives back the current value.
    Everything else behaves as the framework's class it derives from.
*/
namespace ql::paramLayout
{

/** The plain number a text starts with ("1.5 s" gives 1.5); nothing when it does not start with
    a finite number. Reads a full stop as the decimal mark whatever the locale. */
std::optional<float> numberFromText (const juce::String& text);

class FloatParameter : public juce::AudioParameterFloat
{
public:
    /** Reads a typed text as a plain value; nothing when the text is not one. */
    using TextToValue = std::function<std::optional<float> (const juce::String&)>;

    FloatParameter (const juce::ParameterID& id, const juce::String& name, juce::NormalisableRange<float> range,
                    float defaultValue, const juce::AudioParameterFloatAttributes& attributes,
                    TextToValue textToValue = numberFromText);

    const juce::NormalisableRange<float>& getNormalisableRange() const override { return guardedRange; }

private:
    float getValueForText (const juce::String& text) const override;

    juce::NormalisableRange<float> guardedRange;
    TextToValue textToValue;
};

class ChoiceParameter : public juce::AudioParameterChoice
{
public:
    ChoiceParameter (const juce::ParameterID& id, const juce::String& name, const juce::StringArray& items,
                     int defaultIndex);

    const juce::NormalisableRange<float>& getNormalisableRange() const override { return guardedRange; }

private:
    float getValueForText (const juce::String& text) const override;

    juce::NormalisableRange<float> guardedRange;
};

class IntParameter : public juce::AudioParameterInt
{
public:
    IntParameter (const juce::ParameterID& id, const juce::String& name, int minValue, int maxValue, int defaultValue);

    const juce::NormalisableRange<float>& getNormalisableRange() const override { return guardedRange; }

private:
    float getValueForText (const juce::String& text) const override;

    juce::NormalisableRange<float> guardedRange;
};

class BoolParameter : public juce::AudioParameterBool
{
public:
    BoolParameter (const juce::ParameterID& id, const juce::String& name, bool defaultValue);

protected:
    void valueChanged (bool newValue) override;

private:
    float getValueForText (const juce::String& text) const override;

    std::atomic<float> lastValue; // the last normalised value that was a number in 0..1
};

} // namespace ql::paramLayout
