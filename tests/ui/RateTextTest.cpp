// Typed rates read back into rate-knob values on both rate scales, and text that is no rate.

#include "engine/Lfo.h"
#include "ui/RateText.h"

#include <gtest/gtest.h>

namespace
{
TEST (RateText, DivisionNamesGiveTheirStep)
{
    // Each division name gives step k / 9, whichever Hz scale is passed. The -1 fallback never
    // appears, because every name is read.
    for (int k = 0; k < ql::numDivisions; ++k)
        EXPECT_DOUBLE_EQ (ui::rateFromText (ql::divisionNames[(size_t) k], ql::laneLfoFreeHz, -1.0), k / 9.0);
    // Surrounding spaces and a lower-case letter are accepted here, giving step 4 / 9.
    EXPECT_DOUBLE_EQ (ui::rateFromText ("  1/8t ", ql::lfoFreeHz, -1.0), 4.0 / 9.0);
}

TEST (RateText, FrequenciesComeBackThroughTheKnobsOwnScale)
{
    struct Case { const char* typed; double (*hzOf) (float); double hz; };
    for (const auto c : { Case { "1.41 Hz", ql::laneLfoFreeHz, 1.41 }, Case { "7", ql::laneLfoFreeHz, 7.0 },
                          Case { "1.41 Hz", ql::lfoFreeHz, 1.41 }, Case { "1.5 kHz", ql::lfoFreeHz, 1500.0 },
                          Case { "0.3hz", ql::lfoFreeHz, 0.3 } })
    {
        SCOPED_TRACE (c.typed);
        // The typed frequency is turned into a knob value. Feeding that value back through the
        // same scale must give the frequency again, within a relative 1e-5. "kHz" multiplies by
        // 1000.
        const double rate = ui::rateFromText (c.typed, c.hzOf, -1.0);
        ASSERT_GE (rate, 0.0);
        EXPECT_NEAR (c.hzOf ((float) rate), c.hz, c.hz * 1.0e-5);
    }

    // Beyond a scale's ends the value stops at them.
    EXPECT_EQ (ui::rateFromText ("100 Hz", ql::laneLfoFreeHz, -1.0), 1.0);
    // Frequencies beyond a scale's range give its end value, 1 or 0, rather than the fallback.
    EXPECT_EQ (ui::rateFromText ("0.001 Hz", ql::lfoFreeHz, -1.0), 0.0);
}

TEST (RateText, AnythingElseKeepsTheKnobWhereItWas)
{
    // Empty, non-numeric, non-finite, zero, negative and non-division text all return the third
    // argument, 0.25, unchanged.
    for (const char* typed : { "", "fast", "nan", "inf Hz", "-3 Hz", "0", "0 kHz", "1e999 Hz", "1/3" })
        EXPECT_EQ (ui::rateFromText (typed, ql::lfoFreeHz, 0.25), 0.25) << typed;
}
} // namespace
