#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

/** Number helpers every layer shares: the one clamp to 0..1 and number text that ignores the
    locale. */
namespace ql
{

/** A value made fit for 0..1: NaN reads 0, everything else (infinities too) is clamped. */
constexpr float clampUnit (float value) noexcept
{
    return value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f; // NaN fails the first test
}

/** A number with exactly `decimals` decimals (0..12) and a full stop as decimal mark, whatever the
    C or C++ locale (juce::String (double, int) follows a changed global C++ locale). Never "-0". */
juce::String fixedText (double value, int decimals);

} // namespace ql
