// One decimal written as the framework writes it, for every kind of value a meter may be given.

#include "ui/DecimalText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
TEST (DecimalText, WritesWhatTheFrameworkWrites)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double values[] { 0.0, -0.0, 0.04, 0.05, 0.15, 0.25, 0.35, 0.45, 1.05, 1.25, 2.55, 9.95, 11.999, 12.0, 199.95, 200.0,
                            -0.05, -3.25, 1.0e-300, 1.0e20, 1.0e300, std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                            inf, -inf, std::nan (""), (double) 0.05f, (double) 8.35f, (double) 199.95f };
    for (const double v : values)
        EXPECT_EQ (ui::oneDecimal (v), juce::String (v, 1)) << v;

    // Every reading a meter can show, as the float it comes from.
    for (int i = 0; i <= 200000; ++i)
    {
        const double v = (double) (i * 0.001f);
        ASSERT_EQ (ui::oneDecimal (v), juce::String (v, 1)) << v;
    }
}
} // namespace
