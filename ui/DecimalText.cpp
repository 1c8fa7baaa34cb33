#include "ui/DecimalText.h"

#include <charconv>
#include <cmath>

namespace ui
{
juce::String oneDecimal (double value)
{
    // The framework's own text for what is not a number, and for values so large that it cuts
    // their digits short.
    if (! std::isfinite (value) || std::abs (value) >= 1.0e15)
        return juce::String (value, 1);

    // Rounded from the exact value, as the classic locale's fixed notation rounds it.
    char text[32];
    const auto result = std::to_chars (text, text + sizeof text, value, std::chars_format::fixed, 1);
    if (result.ec != std::errc())
        return juce::String (value, 1);
    return juce::String (text, (size_t) (result.ptr - text));
}
} // namespace ui
