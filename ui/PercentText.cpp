/*
 * Formats a slider's value either as a whole percent or as a scaled unit with one decimal, and
 * reads typed text back by the inverse steps. percentText binds both as lambdas that capture
 * scale, unit and prefix by value.
 */
#include "ui/PercentText.h"

#include "engine/Numbers.h"

#include <cmath>

namespace ui
{
namespace
{
// 2.5 gives 2 and 3.5 gives 4. For −0.5, the floor is −1, which is odd, so it gives 0.
double roundHalfToEven (double x)
{
    const auto down = std::floor (x);
    const auto fraction = x - down;

    if (fraction > 0.5 || (fraction == 0.5 && std::fmod (down, 2.0) != 0.0))
        return down + 1.0;

    return down;
}

juce::String valueText (double value, float scale, const juce::String& unit, const juce::String& prefix)
{
    if (unit == "%")
    {
        // fixedText writes a negative zero as "0".
        return prefix + ql::fixedText (roundHalfToEven (value * 100.0), 0) + "%";
    }

    auto scaled = value * (double) scale;
    if (std::abs (scaled) < 0.05)
        scaled = 0.0; // everything that would show as "-0.0"

    return prefix + ql::fixedText (scaled, 1) + " " + unit;
}

double valueFromText (const juce::String& typed, float scale, const juce::String& unit, const juce::String& prefix)
{
    juce::String number = typed;

    if (prefix.isNotEmpty())
    {
        const auto at = typed.indexOf (prefix);
        if (at < 0)
            return 0.0;

        number = typed.substring (at + prefix.length());
    }

    // Divides by the factor valueText multiplied by, so "35%" reads 0.35. A zero scale gives a
    // non-finite quotient, which the next line turns into 0.
    const auto value = number.getDoubleValue() / (unit == "%" ? 100.0 : (double) scale);
    return std::isfinite (value) ? value : 0.0;
}
} // namespace

void percentText (juce::Slider& slider, float scale, const juce::String& unit, const juce::String& prefix)
{
    slider.textFromValueFunction = [scale, unit, prefix] (double value) { return valueText (value, scale, unit, prefix); };
    slider.valueFromTextFunction = [scale, unit, prefix] (const juce::String& typed) { return valueFromText (typed, scale, unit, prefix); };
    slider.updateText();
}

} // namespace ui
