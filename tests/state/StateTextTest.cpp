/*
 * Tests the text form of the saved state: number writing and reading, float lists, hit lists,
 * custom, chop and note patterns, lane LFO items and sequencer steps. Writers print fixed decimals
 * with a full stop and never an exponent, and the float lists use the shortest text that reads
 * back to the same bits. Readers never fail on bad text: they skip malformed items, turn
 * non-finite or out-of-range numbers into 0, saturate integers, clamp counts and cut long lists at
 * fixed maxima. Many checks compare against std::strtod, std::to_chars and std::from_chars over
 * inputs made by seeded linear congruential loops, so every run sees the same values.
 */
#include "engine/ChopPatterns.h"
#include "engine/Melodies.h"
#include "state/StateText.h"

#include "support/CommaLocale.h"

#include <gtest/gtest.h>

#include <charconv>
#include <climits>
#include <cstring>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace st = ql::stateText;

namespace
{
/** `item` repeated `count` times, joined by `separator`. */
juce::String repeated (const std::string& item, int count, char separator = ',')
{
    // The text is built in a std::string and converted once at the end. A separator goes before
    // every item but the first, so a count of 0 gives an empty string, and repeated ("1", 3) gives
    // "1,1,1".
    std::string text;
    for (int i = 0; i < count; ++i)
    {
        if (i > 0)
            text += separator;
        text += item;
    }
    return juce::String (text);
}

// Only time and duration are set; every other field keeps its default initialiser.
ql::Hit hitAt (double time, double duration = 0.0)
{
    ql::Hit hit;
    hit.time = time;
    hit.duration = duration;
    return hit;
}

// Steps are sized bars * 16, the same count the chop reader builds, so a pattern made here and one
// read back can be compared step by step. The size_t cast makes the multiply happen outside int.
ql::ChopPattern emptyChops (int bars, int style, std::uint32_t seed)
{
    ql::ChopPattern pattern;
    pattern.bars = bars;
    pattern.style = style;
    pattern.seed = seed;
    pattern.steps.assign ((size_t) bars * 16, ql::ChopStep {});
    return pattern;
}
} // namespace

//==============================================================================
TEST (StateNumbers, DecimalTextIsFixedAndCorrectlyRounded)
{
    // Each case gives the expected text for a value written with a given number of decimals.
    struct Case { double value; int decimals; const char* text; };
    // Tiny negatives that round to zero and -0.0 both print without a sign, 0 decimals prints no
    // point, and NaN and both infinities print as zero with the decimals asked for.
    const Case cases[] = {
        { 0.5, 3, "0.500" },         { -0.125, 3, "-0.125" },      { 1.0 / 3.0, 4, "0.3333" },
        { 2.0 / 3.0, 3, "0.667" },   { 12.0, 3, "12.000" },        { -5.0, 3, "-5.000" },
        { 0.0005, 3, "0.001" },      { 1.0005, 3, "1.000" },       // the doubles just above and below the half
        { 0.03125, 4, "0.0312" },    { 0.09375, 4, "0.0938" },     // exact ties go to the even digit, as printf
        { 1.0e20, 3, "100000000000000000000.000" },                 // no exponent, no grouping
        { -0.0001, 3, "0.000" },     { -0.0, 3, "0.000" },         { -0.4, 0, "0" },
        { std::nan (""), 3, "0.000" },
        { std::numeric_limits<double>::infinity(), 4, "0.0000" },
        { -std::numeric_limits<double>::infinity(), 4, "0.0000" },
    };
    // Streaming the value after the check names the failing case in the test output.
    for (const auto& c : cases)
        EXPECT_EQ (st::decimalText (c.value, c.decimals), juce::String (c.text)) << c.value;

    EXPECT_EQ (st::decimalText (std::numeric_limits<double>::max(), 3).length(), 313); // 309 digits + ".000"
}

TEST (StateNumbers, DecimalReadingStopsAtTheFirstForeignCharacterAndRejectsNonFinite)
{
    // Each case gives the double that readDecimal must return for a text.
    struct Case { const char* text; double value; };
    // The reader skips leading whitespace and stops at the first character it cannot use. "1e"
    // reads 1 because an exponent with no digits is not taken, and "1,5" reads 1 because a comma
    // is not a decimal mark. Hex, NaN, infinity, overflow and underflow all read as 0.
    const Case cases[] = {
        { "1.5", 1.5 },     { " \t\n1.5", 1.5 }, { "+2", 2.0 },     { "-3.25e1", -32.5 }, { ".5", 0.5 },
        { "5.", 5.0 },      { "1.5abc", 1.5 },   { "1e", 1.0 },     { "1,5", 1.0 },       { "7:3", 7.0 },
        { "", 0.0 },        { "abc", 0.0 },      { "-", 0.0 },      { ".", 0.0 },         { "+-1", 0.0 },
        { "--1", 0.0 },     { "0x10", 0.0 },     { "nan", 0.0 },    { "-nan", 0.0 },      { "inf", 0.0 },
        { "-infinity", 0.0 }, { "1e400", 0.0 }, { "-1e400", 0.0 }, { "1e-400", 0.0 },    { "1e308", 1e308 },
    };
    // EXPECT_EQ on doubles demands the exact value, not a near one.
    for (const auto& c : cases)
        EXPECT_EQ (st::readDecimal (c.text), c.value) << c.text;

    // Narrowed to float, a value beyond the float range is as unreadable as an infinite one.
    EXPECT_EQ (st::readFloat ("1e39"), 0.0f);
    // readFloat narrows to float: 1e39 and -1e39 lie past the float limit of about 3.4e38, so they
    // read as 0 rather than as infinity.
    EXPECT_EQ (st::readFloat ("-1e39"), 0.0f);
    // 3e38 is still inside the float range, so it survives the narrowing.
    EXPECT_EQ (st::readFloat ("3e38"), 3e38f);
    EXPECT_EQ (st::readFloat ("0.25"), 0.25f);
}

TEST (StateNumbers, ShortDecimalsReadAsTheGeneralReaderReadsThem)
{
    // Plain "d.ddd" items take a shorter way than other numbers: both give the same double.
    std::vector<std::string> texts { "0.500", "-0.000", "7.", "123456789.12345678", "1234567890.5", "0.123456789",
                                     "1.5e3", "2E-2", "1.2.3", "12x", "00000000001.25", "3.14159265",
                                     "-999999999.99999999", "0.1", "0.7", "5.000000005" };
    // A fixed seed of 99 gives the same 20000 texts on every run.
    std::uint32_t x = 99;
    for (int i = 0; i < 20000; ++i)
    {
        // A linear congruential step; it wraps modulo 2^32 because x is unsigned.
        x = x * 1664525u + 1013904223u;
        char buffer[64];
        // The decimals run from 0 to 8 (x % 9), so some texts have no point at all. x / 977
        // reaches about 4.4 million, so after subtracting 2000000 the values run from about -2e6
        // to +2.4e6.
        std::snprintf (buffer, sizeof (buffer), "%.*f", (int) (x % 9), (double) x / 977.0 - 2000000.0);
        texts.emplace_back (buffer);
    }

    // ASSERT_EQ against strtod holds the fast path to the same double, bit for bit, for every
    // text, including malformed ones such as "1.2.3", which strtod reads as 1.2.
    for (const auto& t : texts)
        ASSERT_EQ (st::readDecimal (juce::String (t)), std::strtod (t.c_str(), nullptr)) << t;
}

TEST (StateNumbers, IntegerReadingSaturates)
{
    // Each case gives the int readInteger must return.
    struct Case { const char* text; int value; };
    // Fractions are cut toward zero ("-12.7" gives -12), an exponent is not read ("1e3" gives 1),
    // and anything beyond the int range saturates at INT_MAX or INT_MIN instead of wrapping.
    const Case cases[] = {
        { "12", 12 },   { " -7", -7 },   { "+5", 5 },     { "12.7", 12 },  { "-12.7", -12 }, { "12.000", 12 },
        { "1e3", 1 },   { "x5", 0 },     { "", 0 },       { "- 5", 0 },    { "--5", 0 },     { "nan", 0 },
        { "2147483647", INT_MAX },       { "2147483648", INT_MAX },        { "-2147483648", INT_MIN },
        { "-2147483649", INT_MIN },      { "99999999999999999999999999", INT_MAX },
        { "-99999999999999999999999999", INT_MIN },
    };
    for (const auto& c : cases)
        EXPECT_EQ (st::readInteger (c.text), c.value) << c.text;

    // The 64-bit reader saturates at the int64 limits in the same way.
    constexpr auto most = std::numeric_limits<std::int64_t>::max();
    constexpr auto least = std::numeric_limits<std::int64_t>::min();
    EXPECT_EQ (st::readInteger64 ("9223372036854775807"), most);
    EXPECT_EQ (st::readInteger64 ("9223372036854775808"), most);
    EXPECT_EQ (st::readInteger64 ("-9223372036854775808"), least);
    EXPECT_EQ (st::readInteger64 ("-9223372036854775809"), least);
    // 4294967296 is 2^32, so this shows the 64-bit reader does not wrap at 32 bits.
    EXPECT_EQ (st::readInteger64 ("4294967296"), 4294967296LL);
}

//==============================================================================
TEST (FloatList, WritesAtLeastThreeDecimalsAndReadsBackExactly)
{
    // 0.12345f and 0.9996f need more than three decimals, while the others are padded to three.
    const float values[] = { 0.5f, -0.125f, 1.0f, 0.0f, 0.12345f, -7.0f, 0.9996f };
    // The writer takes an index-to-value callback and a count, so it needs no array of its own.
    const auto text = st::floatsToText ([&values] (int i) { return values[i]; }, 7);
    EXPECT_EQ (text, "0.500,-0.125,1.000,0.000,0.12345,-7.000,0.9996");

    const auto read = st::textToFloats (text);
    ASSERT_EQ (read.size(), 7u);
    // Exact float equality: the shortest text must read back to the same float.
    for (size_t i = 0; i < read.size(); ++i)
        EXPECT_EQ (read[i], values[i]) << i;

    // Written again from what was read, the text is the same.
    EXPECT_EQ (st::floatsToText ([&read] (int i) { return read[(size_t) i]; }, 7), text);

    // A full lane of 1024 values comes back in order.
    const auto lane = st::textToFloats (st::floatsToText ([] (int i) { return (float) i / 1023.0f; }, 1024));
    // The lane points i / 1023 are the same positions the preset conversion uses.
    ASSERT_EQ (lane.size(), 1024u);
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ (lane[(size_t) i], (float) i / 1023.0f) << i;

    // With a count of 0 the callback is never used and the text is empty.
    EXPECT_EQ (st::floatsToText ([] (int) { return 1.0f; }, 0), juce::String());
}

TEST (FloatList, EveryFiniteValueComesBackBitForBit)
{
    // Halves, values just beside them, tiny, huge and negative values, and the non-finite ones
    // (written as 0).
    std::vector<float> values { 0.0625f, -0.0625f, 0.0005f, -0.0004f, 0.9995f, 2.5e-4f, 123456.789f, 3.0e9f, -1.0e20f,
                                std::numeric_limits<float>::infinity(), std::nanf (""), -0.0f, 1.0e-30f };
    // A fixed seed keeps the 60000 generated values the same on every run.
    std::uint32_t x = 12345;
    for (int i = 0; i < 20000; ++i)
    {
        x = x * 1664525u + 1013904223u;
        // Maps the 32-bit state into [-2, 2).
        const float f = (float) ((double) x / 4294967296.0 * 4.0 - 2.0);
        values.push_back (f);
        // The next float above f, so values one step apart must still come back distinct.
        values.push_back (std::nextafter (f, 10.0f));
        // Values on a 1/2000 grid sit on or next to the three-decimal rounding steps, where a
        // fixed three-decimal writer would lose bits.
        values.push_back ((float) std::round (f * 2000.0f) / 2000.0f);
    }

    for (const float v : values)
    {
        // Each value is written as a one-item list.
        const auto text = st::floatsToText ([v] (int) { return v; }, 1);
        const auto read = st::textToFloats (text);
        ASSERT_EQ (read.size(), 1u) << text;
        // NaN and infinities are written as 0, so they read back as 0.
        const float expected = std::isfinite (v) ? v : 0.0f;
        ASSERT_EQ (read[0], expected) << text;
        // -0.0f must be written as "0.000". A text starting "-0.000" may still be a tiny negative
        // such as -0.0004, so the check only fails when the value read is zero.
        ASSERT_FALSE (text.startsWith ("-0.000") && read[0] == 0.0f) << text; // no signed zero
        // Counts the digits after the point; every item has at least three.
        ASSERT_GE (text.length() - text.indexOfChar ('.') - 1, 3) << text;
    }
}

TEST (FloatList, EmptyItemsAndHostileValuesReadAsZero)
{
    // Each case gives the floats a list text must read to.
    struct Case { const char* text; std::vector<float> values; };
    // An empty text is an empty list, but "," is two empty items, and each empty item reads as 0.
    // Only commas separate items: "1;2 3" is one item, and reading stops at ';'. Values beyond the
    // float range read as 0.
    const Case cases[] = {
        { "", {} },
        { "1,,2", { 1.0f, 0.0f, 2.0f } },
        { "1,2,", { 1.0f, 2.0f, 0.0f } },
        { ",", { 0.0f, 0.0f } },
        { " 0.5 ,abc,0.25x", { 0.5f, 0.0f, 0.25f } },
        { "nan,inf,-inf,1e400,1e39,-1e39", { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } },
        { "1;2 3", { 1.0f } }, // only commas separate
        { "2.5e-1,-1e2", { 0.25f, -100.0f } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (st::textToFloats (c.text), c.values) << c.text;
}

TEST (FloatList, HugeListsAreCut)
{
    // maxFloats + 10 items are cut down to exactly maxFloats.
    const auto values = st::textToFloats (repeated ("1", st::maxFloats + 10));
    EXPECT_EQ (values.size(), (size_t) st::maxFloats);

    // Commas alone are items too.
    EXPECT_EQ (st::textToFloats (juce::String::repeatedString (",", 3 * st::maxFloats)).size(), (size_t) st::maxFloats);
}

//==============================================================================
TEST (HitList, WritesDurationsOnlyForLongHits)
{
    // A duration of 0.000001 is left out while 0.0000011 is written, so the cut lies between them;
    // negative and NaN durations are left out too. Times get four decimals, or more when needed,
    // as with 2.00004.
    const std::vector<ql::Hit> hits { hitAt (0.0), hitAt (0.5, 0.25), hitAt (1.0, 0.000001), hitAt (1.25, 0.0000011),
                                      hitAt (2.00004, -1.0), hitAt (3.0, std::nan ("")) };
    EXPECT_EQ (st::hitsToText (hits), "0.0000,0.5000:0.2500,1.0000,1.2500:0.0000011,2.00004,3.0000");
    EXPECT_EQ (st::hitsToText ({}), juce::String());
}

TEST (HitList, RoundTripKeepsTimeAndDurationToFourDecimals)
{
    // The 0.00012 offset sits below the fourth decimal, so every time is rounded when written.
    std::vector<ql::Hit> hits;
    for (int i = 0; i < 40; ++i)
        hits.push_back (hitAt (i * 0.37 + 0.00012, i % 3 == 0 ? 0.123456 * i : 0.0));

    const auto read = st::textToHits (st::hitsToText (hits));
    ASSERT_EQ (read.size(), hits.size());
    for (size_t i = 0; i < hits.size(); ++i)
    {
        // 0.00005 is half a unit in the fourth decimal: the round trip may lose only what rounding
        // to four decimals loses.
        EXPECT_NEAR (read[i].time, hits[i].time, 0.00005) << i;
        EXPECT_NEAR (read[i].duration, hits[i].duration, 0.00005) << i;
        // Text hits carry no pitch, so every hit read back has hasPitch false.
        EXPECT_FALSE (read[i].hasPitch);
    }
}

TEST (HitList, ItemsAreReadLooselyAndNeverFail)
{
    // Each case gives the (time, duration) pairs the hit reader must return.
    struct Case { const char* text; std::vector<std::pair<double, double>> hits; };
    // Non-finite and overflowing numbers read as 0, but a negative duration is kept as read. "x,"
    // is two items that both read as zero hits.
    const Case cases[] = {
        { "", {} },
        { "2", { { 2.0, 0.0 } } },
        { "2:", { { 2.0, 0.0 } } },
        { "1:2:3", { { 1.0, 2.0 } } },   // the duration is the number after the first colon
        { ":0.5", { { 0.0, 0.5 } } },
        { "3,1,2", { { 3.0, 0.0 }, { 1.0, 0.0 }, { 2.0, 0.0 } } }, // text order, unsorted
        { "1,1", { { 1.0, 0.0 }, { 1.0, 0.0 } } },                 // duplicates kept
        { "nan:inf,1e400:-1e400,-2:-3", { { 0.0, 0.0 }, { 0.0, 0.0 }, { -2.0, -3.0 } } },
        { "x,", { { 0.0, 0.0 }, { 0.0, 0.0 } } },
    };
    for (const auto& c : cases)
    {
        const auto read = st::textToHits (c.text);
        ASSERT_EQ (read.size(), c.hits.size()) << c.text;
        for (size_t i = 0; i < read.size(); ++i)
        {
            EXPECT_EQ (read[i].time, c.hits[i].first) << c.text << " " << i;
            EXPECT_EQ (read[i].duration, c.hits[i].second) << c.text << " " << i;
        }
    }

    // Hits beyond maxHits are dropped, so the list holds exactly maxHits.
    EXPECT_EQ (st::textToHits (repeated ("1.5:0.5", st::maxHits + 1000)).size(), (size_t) st::maxHits);
}

TEST (CustomPatternText, ThreeFieldsOrNothing)
{
    ql::CustomPattern pattern;
    pattern.pattern = 3;
    pattern.bars = 8;
    pattern.hits = { hitAt (0.0), hitAt (0.5, 0.25) };
    // The text is "pattern;bars;hits", with the hits in hit-list form.
    EXPECT_EQ (st::customPatternToText (pattern), "3;8;0.0000,0.5000:0.2500");

    pattern.hits.clear();
    EXPECT_EQ (st::customPatternToText (pattern), "3;8;"); // a pattern without hits still has its text

    // Reading returns an optional, empty only when the field count is wrong.
    const auto read = st::textToCustomPattern ("22;16;0.0000,0.5000:0.2500");
    ASSERT_TRUE (read.has_value());
    EXPECT_EQ (read->pattern, 22);
    EXPECT_EQ (read->bars, 16);
    ASSERT_EQ (read->hits.size(), 2u);
    EXPECT_EQ (read->hits[1].duration, 0.25);

    // Only three ';'-separated fields are accepted; ";;;" has four, so it fails like the short
    // ones.
    for (const char* text : { "", "3", "3;8", "3;8;1;2", ";;;" })
        EXPECT_FALSE (st::textToCustomPattern (text).has_value()) << text;

    // Each case gives the pattern number, bars and hit count read from a three-field text.
    struct Case { const char* text; int pattern; int bars; size_t hits; };
    // Empty or non-numeric fields read as 0. Bars below 1 become 1, a negative pattern number is
    // kept, huge values saturate at INT_MAX, and a hit list "nan" is still one hit.
    const Case cases[] = {
        { ";;", 0, 1, 0 },            { "3;0;", 3, 1, 0 },           { "3;-5;1", 3, 1, 1 },
        { "-4;2;", -4, 2, 0 },        { "99999999999;99999999999;", INT_MAX, INT_MAX, 0 },
        { "nan;inf;nan", 0, 1, 1 },
    };
    for (const auto& c : cases)
    {
        const auto p = st::textToCustomPattern (c.text);
        ASSERT_TRUE (p.has_value()) << c.text;
        EXPECT_EQ (p->pattern, c.pattern) << c.text;
        EXPECT_EQ (p->bars, c.bars) << c.text;
        EXPECT_EQ (p->hits.size(), c.hits) << c.text;
    }
}

//==============================================================================
TEST (ChopText, EmptyPatternIsItsHeaderAndReadsBackEmpty)
{
    // Header "bars;style;seed;" and no items, because every row of every step is 0.
    EXPECT_EQ (st::chopsToText (emptyChops (2, 5, 1234)), "2;5;1234;");

    // The chop reader returns a pointer; null means the text could not be read.
    const auto read = st::textToChops ("2;5;1234;");
    ASSERT_NE (read, nullptr);
    EXPECT_EQ (read->bars, 2);
    EXPECT_EQ (read->style, 5);
    EXPECT_EQ (read->seed, 1234u);
    // 2 bars give 2 * 16 = 32 steps, all empty.
    ASSERT_EQ (read->steps.size(), 32u);
    for (const auto& step : read->steps)
    {
        EXPECT_EQ (step.rows, (std::array<std::uint8_t, 5> {}));
        EXPECT_EQ (step.threshold, 0.0f);
    }
}

// Each item is "step:code:threshold". A step writes one item per non-zero row, and each of those
// items repeats the step's threshold.
TEST (ChopText, StepWithSeveralRowsGivesOneItemPerRow)
{
    auto pattern = emptyChops (1, 0, 7);
    pattern.steps[3].rows = { 2, 0, 0, 9, 0 };
    pattern.steps[3].threshold = 0.25f;
    // Step 15 keeps the default threshold, so its items write 0.000.
    pattern.steps[15].rows = { 0, 6, 7, 0, 10 };

    const auto text = st::chopsToText (pattern);
    EXPECT_EQ (text, "1;0;7;3:2:0.250,3:9:0.250,15:6:0.000,15:7:0.000,15:10:0.000");

    // The row is not written. The reader puts each code back into a row chosen from the code
    // itself: here 2 goes to row 0, 9 to row 3, 6 to row 1, 7 to row 2 and 10 to row 4.
    const auto read = st::textToChops (text);
    ASSERT_NE (read, nullptr);
    ASSERT_EQ (read->steps.size(), 16u);
    for (size_t i = 0; i < 16; ++i)
    {
        EXPECT_EQ (read->steps[i].rows, pattern.steps[i].rows) << i;
        EXPECT_EQ (read->steps[i].threshold, pattern.steps[i].threshold) << i;
    }
}

TEST (ChopText, GeneratedPatternsSurviveARoundTrip)
{
    // A few styles across the range are enough to cover differently shaped generated patterns.
    for (const int style : { 1, 5, 13, 20 })
    {
        ql::ChopPattern pattern;
        ql::generateChops (style, 4, 987654321u + (unsigned) style, pattern);

        const auto read = st::textToChops (st::chopsToText (pattern));
        ASSERT_NE (read, nullptr);
        EXPECT_EQ (read->style, style);
        EXPECT_EQ (read->seed, pattern.seed);
        ASSERT_EQ (read->steps.size(), pattern.steps.size());

        for (size_t i = 0; i < pattern.steps.size(); ++i)
        {
            const auto& step = pattern.steps[i];
            // A step with all rows zero writes no item, so its threshold is not saved and reads
            // back as 0.
            const bool active = step.rows != std::array<std::uint8_t, 5> {};
            EXPECT_EQ (read->steps[i].rows, step.rows) << style << " " << i;
            // Only active steps carry their threshold into the text.
            EXPECT_NEAR (read->steps[i].threshold, active ? step.threshold : 0.0f, 0.0005f) << style << " " << i;
        }
    }
}

TEST (ChopText, ReaderClampsBarsAndCodesAndSkipsBadItems)
{
    // Each case gives the bar count a header must clamp to.
    struct Case { const char* text; int bars; };
    // Bars are cut toward zero and clamped to 1..32; NaN gives 1 and a huge number gives 32. The
    // step count always follows as bars * 16.
    const Case barCases[] = {
        { "0;0;0;", 1 },  { "-3;0;0", 1 },  { "40;0;0;", 32 }, { "32;0;0;", 32 }, { "3;0;0;", 3 },
        { "99999999999999999999;0;0;", 32 }, { "nan;0;0;", 1 }, { "2.9;0;0;", 2 },
    };
    for (const auto& c : barCases)
    {
        const auto read = st::textToChops (c.text);
        ASSERT_NE (read, nullptr) << c.text;
        EXPECT_EQ (read->bars, c.bars) << c.text;
        EXPECT_EQ (read->steps.size(), (size_t) c.bars * 16) << c.text;
    }

    // Fewer than three fields: no pattern; further fields after the items are ignored.
    for (const char* text : { "", "1", "1;2" })
        EXPECT_EQ (st::textToChops (text), nullptr) << text;
    // A field after the items is ignored, and the item before it is still read.
    ASSERT_NE (st::textToChops ("1;2;3;0:1:0.5;junk"), nullptr);
    EXPECT_EQ (st::textToChops ("1;2;3;0:1:0.5;junk")->steps[0].rows[0], 1);

    const auto read = st::textToChops ("1;0;0;"
                                       "0:13:0.5,"      // above 12: swell, envelope row
                                       "1:1:0.1,1:0:0.7," // code 0 keeps the rows, sets the value
                                       "2:-4:0.3,"      // negative: code 0
                                       "16:1:0.9,-1:1:0.9,99999999999:1:0.9," // outside the steps
                                       "3:1,4:1:0.5:9,5,:::,"                 // not three parts
                                       "6:5:nan,7:6:1e400,8:7:-0.5,"
                                       "9:1:0.2,9:3:0.4,"   // same row: the later code and value win
                                       "10:x:0.6");
    ASSERT_NE (read, nullptr);
    const auto rows = [&read] (size_t i) { return read->steps[i].rows; };
    using Rows = std::array<std::uint8_t, 5>;

    // Code 13 is clamped to 12, which lands in row 3.
    EXPECT_EQ (rows (0), (Rows { 0, 0, 0, 12, 0 }));
    EXPECT_EQ (read->steps[0].threshold, 0.5f);
    // 1:1:0.1 sets row 0 and threshold 0.1; the later 1:0:0.7 leaves the rows alone and replaces
    // the threshold.
    EXPECT_EQ (rows (1), (Rows { 1, 0, 0, 0, 0 }));
    EXPECT_EQ (read->steps[1].threshold, 0.7f);
    EXPECT_EQ (rows (2), Rows {});
    // A negative code counts as 0, so only the threshold is set.
    EXPECT_EQ (read->steps[2].threshold, 0.3f);
    for (size_t i : { 3, 4, 5 })
    {
        EXPECT_EQ (rows (i), Rows {}) << i;
        EXPECT_EQ (read->steps[i].threshold, 0.0f) << i;
    }
    // A NaN threshold reads as 0, but the code is still placed.
    EXPECT_EQ (rows (6), (Rows { 0, 5, 0, 0, 0 }));
    EXPECT_EQ (read->steps[6].threshold, 0.0f);
    EXPECT_EQ (rows (7), (Rows { 0, 6, 0, 0, 0 }));
    EXPECT_EQ (read->steps[7].threshold, 0.0f);
    // A negative threshold is kept as read.
    EXPECT_EQ (rows (8), (Rows { 0, 0, 7, 0, 0 }));
    EXPECT_EQ (read->steps[8].threshold, -0.5f);
    // Codes 1 and 3 share row 0, so the later item's code and threshold win.
    EXPECT_EQ (rows (9), (Rows { 3, 0, 0, 0, 0 }));
    EXPECT_EQ (read->steps[9].threshold, 0.4f);
    // A code "x" reads as 0, so only the threshold 0.6 is taken.
    EXPECT_EQ (rows (10), Rows {});
    EXPECT_EQ (read->steps[10].threshold, 0.6f);
    EXPECT_EQ (rows (15), Rows {}); // step 16 and the others out of range touched nothing
}

TEST (ChopText, EverySeedSurvives)
{
    // 0, 2^31 - 1, 2^31 and 2^32 - 1 cover both sides of the signed 32-bit limit.
    for (const std::uint32_t seed : { 0u, 1u, 2147483647u, 2147483648u, 4294967295u })
    {
        const auto read = st::textToChops (st::chopsToText (emptyChops (1, 0, seed)));
        ASSERT_NE (read, nullptr);
        EXPECT_EQ (read->seed, seed);
    }

    // A seed is read as 64 bits and keeps the low 32: negative and huge texts wrap or saturate.
    EXPECT_EQ (st::textToChops ("1;0;-1;")->seed, 4294967295u);
    // 4294967296 is 2^32, whose low 32 bits are all zero, so the seed wraps to 0. "-1" gives
    // 4294967295 the same way.
    EXPECT_EQ (st::textToChops ("1;0;4294967296;")->seed, 0u);
    // A huge text saturates at the int64 maximum, whose low 32 bits are all ones.
    EXPECT_EQ (st::textToChops ("1;0;99999999999999999999999;")->seed, 4294967295u);
}

//==============================================================================
TEST (NoteText, WritesBarsThenStartLengthAndSemitones)
{
    ql::NotePattern pattern;
    pattern.bars = 2;
    // Each note is { start, length, semitones }.
    pattern.notes = { { 0.0, 0.5, 3 }, { 1.5, 0.25, -5 }, { 7.12345, 0.03125, 24 } };
    // The text is "bars;start:length:note,...". Start and length get four decimals, or more when
    // needed, as in 7.12345 and 0.03125.
    EXPECT_EQ (st::notesToText (pattern), "2;0.0000:0.5000:3,1.5000:0.2500:-5,7.12345:0.03125:24");

    pattern.notes.clear();
    EXPECT_EQ (st::notesToText (pattern), "2;");
}

TEST (NoteText, RoundTripOfEveryBuiltInMelody)
{
    for (int index = 0; index < ql::numMelodies; ++index)
    {
        const auto melody = ql::midiMelody (index);
        const auto read = st::textToNotes (st::notesToText (melody));
        ASSERT_NE (read, nullptr);
        EXPECT_EQ (read->bars, melody.bars) << index;
        ASSERT_EQ (read->notes.size(), melody.notes.size()) << index;
        for (size_t i = 0; i < melody.notes.size(); ++i)
        {
            // A tolerance of half a unit in the fourth decimal allows for the rounding of
            // four-decimal writing.
            EXPECT_NEAR (read->notes[i].start, melody.notes[i].start, 0.00005) << index << " " << i;
            EXPECT_NEAR (read->notes[i].length, melody.notes[i].length, 0.00005) << index << " " << i;
            EXPECT_EQ (read->notes[i].note, melody.notes[i].note) << index << " " << i;
        }
    }
}

TEST (NoteText, EmptyTextGivesTheDefaultMelody)
{
    // Only a truly empty text gives melody 0. " " gives one bar and no notes, as the next test
    // shows.
    const auto read = st::textToNotes ({});
    ASSERT_NE (read, nullptr);
    const auto melody = ql::midiMelody (0);
    EXPECT_EQ (read->bars, melody.bars);
    ASSERT_EQ (read->notes.size(), melody.notes.size());
    ASSERT_FALSE (melody.notes.empty());
    for (size_t i = 0; i < melody.notes.size(); ++i)
    {
        EXPECT_EQ (read->notes[i].start, melody.notes[i].start);
        EXPECT_EQ (read->notes[i].note, melody.notes[i].note);
    }
}

TEST (NoteText, ReaderClampsAndSkipsAndSorts)
{
    // Each case gives the bars and note count read from a text.
    struct Case { const char* text; int bars; size_t notes; };
    // Bars are clamped to 1..8, and a text without ';' is the bars field alone. A bars field that
    // is not a number reads as 0 and becomes 1.
    const Case cases[] = {
        { "4", 4, 0 },       { "4;", 4, 0 },        { "0;", 1, 0 },    { "-2;", 1, 0 },  { "9;", 8, 0 },
        { "3;", 3, 0 },      { "7;", 7, 0 },        { " ", 1, 0 },     { "x;1:1:1", 1, 1 },
        { "99999999999999;", 8, 0 },
        { "2;1:1,1:1:1:1,1:1:1", 2, 1 },           // two and four parts are skipped
        { "2;,,1:1:1,", 2, 1 },                    // empty items too
        { "2;1:1:1;5", 2, 1 },                     // only the first ";" separates
    };
    for (const auto& c : cases)
    {
        const auto read = st::textToNotes (c.text);
        ASSERT_NE (read, nullptr) << c.text;
        EXPECT_EQ (read->bars, c.bars) << c.text;
        EXPECT_EQ (read->notes.size(), c.notes) << c.text;
    }

    // Each item tests a clamp. A length of 0, NaN, infinity, a negative length or 0.02 all become
    // 0.03125. Notes are clamped to -24..24 (30 gives 24, and a huge number saturates, then gives
    // 24), and "x" gives 0. A NaN start reads 0. A start past the bar count is kept as read.
    const auto read = st::textToNotes ("2;3:0:30,1:nan:-30,nan:1e400:5,0.5:-1:99999999999,2:0.02:x");
    ASSERT_EQ (read->notes.size(), 5u);
    struct Expected { double start; double length; int note; };
    const Expected expected[] = { // sorted by start; equal starts keep text order
        { 0.0, 0.03125, 5 }, { 0.5, 0.03125, 24 }, { 1.0, 0.03125, -24 }, { 2.0, 0.03125, 0 }, { 3.0, 0.03125, 24 },
    };
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ (read->notes[i].start, expected[i].start) << i;
        EXPECT_EQ (read->notes[i].length, expected[i].length) << i;
        EXPECT_EQ (read->notes[i].note, expected[i].note) << i;
    }

    // Notes past maxNotes are dropped.
    EXPECT_EQ (st::textToNotes ("8;" + repeated ("0:1:0", st::maxNotes + 10))->notes.size(), (size_t) st::maxNotes);
}

//==============================================================================
TEST (LaneLfoText, SixPartsWithoutRampEightWithIt)
{
    // A default LaneLfo writes six parts: on 0, sync 1, shape 0, rate 0.33333334 and depth 0.5000.
    // Rate uses the shortest float text with at least four decimals, and depth uses four decimals.
    std::array<ql::LaneLfo, ql::numLanes> lfos {};
    lfos[1].on = true;
    lfos[1].shape = 2;
    lfos[1].rate = 5.0f / 9.0f;
    lfos[1].depth = 0.25f;
    lfos[1].ramp = true;
    lfos[1].to = 7.0f / 9.0f;
    lfos[1].curve = 0.8f; // a bent curve adds a ninth part
    // Lane 14's item is the last, and its rate of 1 is written as 1.0000.
    lfos[14].sync = false;
    lfos[14].rate = 1.0f;

    const auto text = st::laneLfosToText (lfos);
    EXPECT_TRUE (text.startsWith ("build:0:1:0:0.33333334:0.5000,pitch:1:1:2:0.5555556:0.2500:1:0.7777778:0.8000,hp:0:1:0:0.33333334:0.5000,"))
        << text;
    EXPECT_TRUE (text.endsWith (",hitRate:0:1:0:0.33333334:0.5000,bomber:0:0:0:1.0000:0.5000")) << text;

    // Splitting on commas must give exactly one item per lane, in laneId order.
    juce::StringArray items;
    items.addTokens (text, ",", {});
    ASSERT_EQ (items.size(), ql::numLanes);
    for (int lane = 0; lane < ql::numLanes; ++lane)
        EXPECT_TRUE (items[lane].startsWith (juce::String (ql::laneId[(size_t) lane]) + ":")) << lane;
}

TEST (LaneLfoText, RoundTripOfAllFifteenLanes)
{
    std::array<ql::LaneLfo, ql::numLanes> lfos {};
    for (int lane = 0; lane < ql::numLanes; ++lane)
    {
        auto& lfo = lfos[(size_t) lane];
        // The moduli vary every field across lanes, so a field read into the wrong slot shows up.
        lfo.on = lane % 2 == 0;
        lfo.sync = lane % 3 != 0;
        lfo.shape = lane % 9;
        lfo.rate = (float) lane / 14.0f;
        lfo.depth = 1.0f - (float) lane / 17.0f;
        lfo.ramp = lane % 4 == 1;
        lfo.to = lfo.ramp ? 0.123456f : 0.9f;
        // Every lane has a bent curve, so every item carries all nine parts, and even to on lanes
        // whose ramp is off comes back exactly.
        lfo.curve = -0.5f;
    }

    // The reader returns one optional per lane; it is empty when no usable item named that lane.
    const auto read = st::textToLaneLfos (st::laneLfosToText (lfos));
    for (int lane = 0; lane < ql::numLanes; ++lane)
    {
        const auto& in = lfos[(size_t) lane];
        ASSERT_TRUE (read[(size_t) lane].has_value()) << lane;
        const auto& out = *read[(size_t) lane];
        EXPECT_EQ (out.on, in.on) << lane;
        EXPECT_EQ (out.sync, in.sync) << lane;
        EXPECT_EQ (out.shape, in.shape) << lane;
        EXPECT_EQ (out.rate, in.rate) << lane;
        EXPECT_EQ (out.depth, in.depth) << lane;
        EXPECT_EQ (out.ramp, in.ramp) << lane;
        EXPECT_EQ (out.to, in.to) << lane;
        EXPECT_EQ (out.curve, in.curve) << lane;
    }
}

TEST (LaneLfoText, ReaderTakesOnlyWellFormedItemsForKnownLanes)
{
    // Only items of six, eight or nine parts are taken, and the id must match a lane id exactly,
    // with no case folding and no trimming. Field values are not clamped here.
    const auto read = st::textToLaneLfos ("pitch:1:1:2:0.5:0.25,"        // six parts
                                          "hp:1:0:3:0.1:0.2:1:0.9:-0.5," // nine parts
                                          "lp:1:0:3:0.1:0.2:1,"          // seven: skipped
                                          "reverb:1:0:3:0.1,"            // five: skipped
                                          "delay:1:0:3:0.1:0.2:1:0.9:5:1," // ten: skipped
                                          "Build:1:1:0:0.5:0.5,"         // ids match exactly
                                          " vol:1:1:0:0.5:0.5,"
                                          "nope:1:1:0:0.5:0.5,"
                                          ":1:1:0:0.5:0.5,"
                                          "gate:7:-1:99:nan:inf,"        // kept as read; the caller clamps
                                          "width:1:1:0:0.1:0.1:0:0.9,"   // eight parts, ramp off
                                          "pan:0:0:0:0:0,pan:1:1:4:0.75:1e400"); // the later item wins
    using Lane = ql::LaneIndex;
    // These lanes had only skipped items, or none at all, so they must stay empty.
    for (const int lane : { (int) Lane::laneBuild, (int) Lane::laneLp, (int) Lane::laneReverb, (int) Lane::laneDelay,
                            (int) Lane::laneVol, (int) Lane::laneLfoDepth, (int) Lane::laneBomber })
        EXPECT_FALSE (read[(size_t) lane].has_value()) << lane;

    ASSERT_TRUE (read[ql::lanePitch].has_value());
    EXPECT_TRUE (read[ql::lanePitch]->on);
    EXPECT_EQ (read[ql::lanePitch]->shape, 2);
    EXPECT_EQ (read[ql::lanePitch]->rate, 0.5f);
    EXPECT_EQ (read[ql::lanePitch]->depth, 0.25f);
    EXPECT_FALSE (read[ql::lanePitch]->ramp);
    // A six-part item leaves the ramp fields at the values the reader starts from: ramp off, and
    // to at 5/9.
    EXPECT_EQ (read[ql::lanePitch]->to, 5.0f / 9.0f);

    ASSERT_TRUE (read[ql::laneHp].has_value());
    EXPECT_FALSE (read[ql::laneHp]->sync);
    EXPECT_TRUE (read[ql::laneHp]->ramp);
    EXPECT_EQ (read[ql::laneHp]->to, 0.9f);
    EXPECT_EQ (read[ql::laneHp]->curve, -0.5f);

    ASSERT_TRUE (read[ql::laneGate].has_value());
    // On 7 and sync -1 both read as true, because any non-zero value counts.
    EXPECT_TRUE (read[ql::laneGate]->on);
    EXPECT_TRUE (read[ql::laneGate]->sync);
    // Shape 99 is kept as read, while rate NaN and depth infinity become 0.
    EXPECT_EQ (read[ql::laneGate]->shape, 99);
    EXPECT_EQ (read[ql::laneGate]->rate, 0.0f);
    EXPECT_EQ (read[ql::laneGate]->depth, 0.0f);

    ASSERT_TRUE (read[ql::laneWidth].has_value());
    EXPECT_FALSE (read[ql::laneWidth]->ramp);
    EXPECT_EQ (read[ql::laneWidth]->to, 0.9f);

    ASSERT_TRUE (read[ql::lanePan].has_value());
    // The second pan item replaces the first, and its overflowing depth reads as 0.
    EXPECT_EQ (read[ql::lanePan]->shape, 4);
    EXPECT_EQ (read[ql::lanePan]->rate, 0.75f);
    EXPECT_EQ (read[ql::lanePan]->depth, 0.0f);

    // Empty text gives all lanes empty.
    for (const auto& lfo : st::textToLaneLfos ({}))
        EXPECT_FALSE (lfo.has_value());
}

//==============================================================================
TEST (SeqStepText, IntegerStepsAsAFloatList)
{
    // Steps are written as a float list with three decimals each.
    const std::array<int, 16> steps { 0, 12, -5, 24, -24, 7, 0, 0, 3, 0, 0, 0, 0, 0, 0, 1 };
    const auto text = st::seqStepsToText (steps);
    EXPECT_EQ (text, "0.000,12.000,-5.000,24.000,-24.000,7.000,0.000,0.000,3.000,0.000,0.000,0.000,0.000,0.000,0.000,1.000");
    EXPECT_EQ (st::textToSeqSteps (text), steps);

    struct Case { const char* text; std::array<int, 16> steps; };
    // Each case gives the 16 steps a text must read to.
    const Case cases[] = {
        { "", {} },
        { "1,2,3,4,5", { 1, 2, 3, 4, 5 } },                        // missing steps are 0
        { "30,-30,12.7,-12.7,x,,nan,99999999999", { 24, -24, 12, -12, 0, 0, 0, 24 } },
        { "1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,9,9", { 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (st::textToSeqSteps (c.text), c.steps) << c.text;
}

//==============================================================================
TEST (StateTextLocale, NumbersKeepAFullStopUnderADecimalCommaLocale)
{
    // The fixture object lives for the whole test, so every write and read below runs under the
    // comma locale.
    const testing_support::CommaLocale commaLocale;
    ASSERT_TRUE (testing_support::CommaLocale::active()); // the fixture really changed the locale

    EXPECT_EQ (st::decimalText (1.5, 3), "1.500");
    EXPECT_EQ (st::floatsToText ([] (int i) { return 0.25f * (float) i; }, 3), "0.000,0.250,0.500");
    EXPECT_EQ (st::hitsToText ({ hitAt (1.5, 0.75) }), "1.5000:0.7500");

    auto chops = emptyChops (1, 2, 3);
    chops.steps[0].rows[0] = 1;
    chops.steps[0].threshold = 0.5f;
    EXPECT_EQ (st::chopsToText (chops), "1;2;3;0:1:0.500");

    ql::NotePattern notes;
    notes.notes = { { 0.5, 1.25, -3 } };
    EXPECT_EQ (st::notesToText (notes), "1;0.5000:1.2500:-3");

    std::array<ql::LaneLfo, ql::numLanes> lfos {};
    EXPECT_TRUE (st::laneLfosToText (lfos).startsWith ("build:0:1:0:0.33333334:0.5000,"));

    EXPECT_EQ (st::readDecimal ("1.5"), 1.5);
    EXPECT_EQ (st::readDecimal ("1,5"), 1.0); // a comma never becomes a decimal mark
    EXPECT_EQ (st::textToFloats ("0.250,1.500"), (std::vector<float> { 0.25f, 1.5f }));
    EXPECT_EQ (st::textToChops ("1;2;3;0:1:0.500")->steps[0].threshold, 0.5f);
    EXPECT_EQ (st::textToNotes ("1;0.5000:1.2500:-3")->notes[0].length, 1.25);
    EXPECT_EQ (st::textToLaneLfos ("pitch:1:1:0:0.3333:0.5000")[1]->rate, 0.3333f);
}

//==============================================================================
namespace
{
/** The general conversion's shortest fixed text, padded to three decimals, zero without a sign. */
std::string generalListText (float v)
{
    // A 128-byte buffer is ample: the largest finite float has 39 integer digits, and the shortest
    // fixed text adds at most a few dozen decimals.
    char buffer[128];
    // With no precision given, to_chars writes the shortest fixed text that reads back to the same
    // float.
    const auto end = std::to_chars (buffer, buffer + sizeof (buffer), v, std::chars_format::fixed).ptr;
    std::string text (buffer, end);
    const auto point = text.find ('.');
    // Whole values such as 1.0f come out as "1", so a point is added before padding.
    if (point == std::string::npos)
        text += '.';
    // Pads to three decimals: "1." becomes "1.000" and "0.5" becomes "0.500", while "0.12345" is
    // left as it is.
    text.append ((size_t) std::max (0, 3 - (int) (text.size() - text.find ('.') - 1)), '0');
    // A text of only '-', '0' and '.' is negative zero, so "-0.000" loses its sign. A tiny
    // negative such as -1e-30 keeps other digits and keeps its sign.
    if (text[0] == '-' && text.find_first_not_of ("-0.") == std::string::npos)
        text.erase (0, 1);
    return text;
}

/** Floats over every magnitude the lists hold and beyond, with the awkward ones: powers of two,
    their neighbours, values on three-decimal steps and halfway between them. */
std::vector<float> listFloats()
{
    // Includes the smallest normal float, a subnormal (3e-39) and 1e30, whose fixed text is long.
    std::vector<float> values { 0.0f, -0.0f, 1.0f, 0.5f, 0.0625f, 0.0005f, 0.9995f, 1023.9999f, 1024.0f, 1.0e-13f,
                                9.0e-13f, 3.0e-39f, 1.0e30f, std::numeric_limits<float>::min(), 0.1f, 0.3f, 0.7f };
    // Every power of two from 2^-45 to 2^12, its neighbours on both sides and its negative.
    for (int e = -45; e <= 12; ++e)
    {
        const float p = std::ldexp (1.0f, e);
        values.insert (values.end(), { p, std::nextafter (p, 0.0f), std::nextafter (p, 1.0e9f), -p });
    }
    // Three-decimal steps, the points halfway between them, and the lane points k / 1023.
    for (int k = 0; k <= 2000; ++k)
        values.insert (values.end(), { (float) k / 1000.0f, ((float) k + 0.5f) / 1000.0f, (float) k / 1023.0f });

    std::uint32_t x = 77;
    for (int i = 0; i < 200000; ++i)
    {
        x = x * 1664525u + 1013904223u;
        // The top 24 bits give a unit value in [0, 1) with float precision.
        const float unit = (float) ((double) (x >> 8) / 16777216.0);
        // x % 52 gives 0..51, so magnitude runs from -42 to 9.
        const int magnitude = (int) (x % 52) - 42;
        // A mantissa in [0.5, 1) scaled by 2^magnitude gives magnitudes from about 1.1e-13 up to
        // 512, with the sign taken from the low bit of x.
        values.push_back ((x & 1 ? -1.0f : 1.0f) * std::ldexp (0.5f + unit * 0.5f, magnitude));
    }
    return values;
}
} // namespace

TEST (FloatList, WritesWhatTheGeneralConversionWrites)
{
    // The writer must match the reference text character for character for every value in the set.
    for (const float v : listFloats())
        ASSERT_EQ (st::floatsToText ([v] (int) { return v; }, 1).toStdString(), generalListText (v)) << v;
}

TEST (FloatList, PlainItemsReadAsTheGeneralReaderReadsThem)
{
    for (const float v : listFloats())
    {
        char buffer[64];
        for (const int decimals : { 3, 9, 17 })
        {
            // Multiplying by 1.0000003 moves the value off the float grid, so most texts are not
            // ones the writer would give, and 3, 9 and 17 decimals exercise short, medium and long
            // items.
            const auto end = std::to_chars (buffer, buffer + sizeof (buffer), (double) v * 1.0000003, std::chars_format::fixed,
                                            decimals).ptr;
            const std::string text (buffer, end);
            float expected = 0.0f;
            // The sign is stripped before from_chars and put back afterwards. Because memcmp
            // compares bits, "-0.000" must therefore read as negative zero.
            const auto* digits = buffer + (buffer[0] == '-' ? 1 : 0);
            const auto result = std::from_chars (digits, end, expected);
            // from_chars reports an out-of-range value through ec, and such a value reads as 0.
            if (result.ec != std::errc())
                expected = 0.0f; // out of a float's range reads as 0
            if (buffer[0] == '-')
                expected = -expected;

            const auto read = st::textToFloats (juce::String (text));
            ASSERT_EQ (read.size(), 1u);
            ASSERT_EQ (std::memcmp (&read[0], &expected, sizeof (float)), 0) << text;
        }
    }
}

TEST (FloatList, TellsOnlyOfTextTheWriterGivesBack)
{
    // Whenever the reader says the text is as written, writing the values gives it back; the
    // writer's own text of ordinary values is recognised.
    const auto values = listFloats();
    int recognised = 0, ordinary = 0;
    // Every third value keeps the test short.
    for (size_t i = 0; i < values.size(); i += 3)
    {
        const float v = values[i];
        char buffer[64];
        // A ten-decimal text of the same value, usually not in the writer's form.
        const auto end = std::to_chars (buffer, buffer + sizeof (buffer), (double) v, std::chars_format::fixed, 10).ptr;
        const auto written = st::floatsToText ([v] (int) { return v; }, 1);
        // A trailing zero, a dropped last character and a leading zero each give text that is not
        // in the writer's form.
        for (const auto& text : { written, written + "0", written.dropLastCharacters (1), "0" + written,
                                  juce::String (std::string (buffer, end)) })
        {
            bool asWritten = false;
            const auto read = st::textToFloats (text, asWritten);
            ASSERT_EQ (read.size(), 1u);
            // A true flag is only allowed when writing the value gives back this exact text; a
            // false flag is always allowed.
            if (asWritten)
                ASSERT_EQ (st::floatsToText ([&read] (int) { return read[0]; }, 1), text) << text;
        }

        bool asWritten = false;
        st::textToFloats (written, asWritten);
        int exponent = 0;
        const float size = std::abs (v);
        // Ordinary values have a magnitude in [1e-6, 1000) and are not exact powers of two, whose
        // frexp mantissa is 0.5; only these are counted against the recognition rate.
        if (size >= 1.0e-6f && size < 1000.0f && std::frexp (size, &exponent) != 0.5f)
        {
            ++ordinary;
            recognised += asWritten ? 1 : 0;
        }
    }
    // At most one ordinary value in a thousand may go unrecognised.
    EXPECT_GE (recognised, ordinary - ordinary / 1000); // a few lie too near a rounding step to tell

    // Lists: every item must be in the writer's form, and a list cut short never is.
    const auto line = st::floatsToText ([] (int i) { return (float) i / 1023.0f; }, 1024);
    const std::pair<juce::String, bool> lists[] = {
        { line, true },
        { line + ",", false },
        { line.replace (",", ", "), false },
        { "0.5,0.250", false },
        { "0.500,0.250", true },
        { "0.500,-0.000", false },
        { "0.500,+0.250", false },
        { "0.500,0.25e0", false },
        { "", false },
        { st::floatsToText ([] (int) { return 0.25f; }, st::maxFloats + 1), false },
    };
    for (const auto& [text, expected] : lists)
    {
        // The flag starts at the opposite of the expected answer, so a reader that never touched
        // it would fail.
        bool asWritten = ! expected;
        st::textToFloats (text, asWritten);
        EXPECT_EQ (asWritten, expected) << text.substring (0, 60);
    }
}

TEST (FloatList, KeptTextIsGivenOnlyForTheSameValues)
{
    std::vector<float> values (8, 0.25f);
    st::FloatListText kept;
    // keep stores the values' bits, their count and a text to hand back for them.
    kept.keep (values.data(), 8, "kept");
    EXPECT_EQ (kept.textOf (values.data(), 8), "kept");
    // A different count misses the kept text, so the list is written afresh.
    EXPECT_EQ (kept.textOf (values.data(), 7), st::floatsToText ([] (int) { return 0.25f; }, 7));

    // -0.0f compares equal to 0.0f, so bits, not values, decide a match.
    values[5] = -0.0f; // equal to 0 but not the same bits
    kept.keep (values.data(), 8, "kept");
    values[5] = 0.0f;
    EXPECT_EQ (kept.textOf (values.data(), 8), st::floatsToText ([&values] (int i) { return values[(size_t) i]; }, 8));
    // A null pointer gives an empty text.
    EXPECT_EQ (kept.textOf (nullptr, 8), juce::String());
}

TEST (FloatList, EachItemReadsOnItsOwnWhateverItsNeighbours)
{
    // Items equal to, or starting like, the one before; long fractions; items that only the
    // general reader takes; empty ones. Each reads as it reads alone.
    const char* const lists[] = {
        "0.500,0.500,0.500",
        "0.5,0.55,0.5,0.555,0.5",
        "0.55,0.5,0.5,",
        "1,1,1.0,1,10,1",
        "x,x,0.5,x",
        ",,0.5,,",
        "-0.000,-0.000,0.000,-0.000",
        "0.50000614,0.50000614,0.5000061,0.500006140",
        "0.1234567890123456,12345678.12345678,0.12345678,0.123456789",
        "0.12345678901234567890,0.12345678901234567890,99999999999999999999.5",
        "0.000000000068817306,0.00000000052567706,1234.5678,7.12345678e-3",
        "0.5 ,0.5, 0.5,0.5",
    };
    for (const char* list : lists)
    {
        const auto values = st::textToFloats (juce::String (list));
        // fromTokens splits on every comma, so a trailing comma gives an empty last item, just as
        // the list reader does.
        const auto items = juce::StringArray::fromTokens (list, ",", "");
        std::vector<float> expected;
        for (const auto& item : items)
            expected.push_back (st::readFloat (item)); // a trailing comma gives an empty last item here too

        ASSERT_EQ (values.size(), expected.size()) << list;
        // memcmp makes even the sign of a zero count, so "-0.000" items must read the same inside
        // a list as alone.
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_EQ (std::memcmp (&values[i], &expected[i], sizeof (float)), 0) << list << " item " << i;
    }

    // A repeated item is as written only when its first showing is.
    const std::pair<const char*, bool> written[] = {
        { "0.500,0.500,0.500", true },
        { "0.500,0.500,0.50", false },
        { "0.50,0.500,0.500", false },
        { "0.500,0.5001,0.500", true },
        { "0.500,0.50010,0.500", false },
        { "0.500,0.500,", false },
    };
    // A later copy of an item in the writer's form counts as written only if the first showing
    // did; "0.50010" fails because the writer would give "0.5001".
    for (const auto& [text, expected] : written)
    {
        // Starting the flag at the opposite of the expected answer shows that it is set in both
        // directions.
        bool asWritten = ! expected;
        st::textToFloats (juce::String (text), asWritten);
        EXPECT_EQ (asWritten, expected) << text;
    }
}
