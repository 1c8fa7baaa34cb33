// Number helpers shared by every layer.

#include "engine/Numbers.h"

#include <charconv>

namespace ql
{

// Formats through std::to_chars, which ignores the locale; decimals outside 0..12 are clamped, so
// 20 requested gives 12.
juce::String fixedText (double value, int decimals)
{
    // -0.0 compares equal to 0.0, so this swaps it for positive zero.
    if (value == 0.0)
        value = 0.0; // no "-0"

    char buffer[64];
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::fixed,
                                       juce::jlimit (0, 12, decimals));

    // A value whose fixed form overflows the buffer yields an empty string.
    if (result.ec != std::errc())
        return {};

    return juce::String (buffer, (size_t) (result.ptr - buffer));
}

} // namespace ql
