#pragma once

#include <juce_core/juce_core.h>

namespace ui
{
/** A number with one decimal, exactly as juce::String (value, 1) writes it ("12.5", "0.0",
    "-0.1"), without building a stream for it: a meter writes one at every tick. */
juce::String oneDecimal (double value);
} // namespace ui
