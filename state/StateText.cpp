#include "state/StateText.h"

#include "engine/ChopPatterns.h"
#include "engine/Melodies.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

namespace ql::stateText
{
namespace
{
/** The ramp target a lane LFO item of six parts reads as. */
constexpr float shortItemTo = 5.0f / 9.0f;

/** Exact powers of ten for the plain number paths: every one up to 10^22 is a double. */
constexpr double exactPowers[] { 1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22 };

/** The float nearest whole / 10^decimals (whole below 2^53, decimals at most 22), through the
    quotient of the two exact doubles: that is the double nearest the exact value, and rounding it
    to a float goes the same way as rounding the exact value unless it lies exactly halfway between
    two floats. False there, and beyond the normal floats, where only the general reader decides. */
bool quotientAsFloat (std::uint64_t whole, int decimals, float& result) noexcept
{
    // Below 2^53 the signed conversion is exact, and cheaper than the unsigned one.
    const double quotient = (double) (std::int64_t) whole / exactPowers[decimals];
    if (quotient < (double) std::numeric_limits<float>::min() || quotient > (double) std::numeric_limits<float>::max())
        return false;

    // A double carries 29 bits more than a float; halfway between two floats they read 1000...0.
    std::uint64_t bits;
    std::memcpy (&bits, &quotient, sizeof (bits));
    constexpr std::uint64_t belowFloat = (std::uint64_t (1) << 29) - 1;
    if ((bits & belowFloat) == std::uint64_t (1) << 28)
        return false;

    result = (float) quotient;
    return true;
}

//==============================================================================
// Everything below works on the UTF-8 bytes of the text: every separator and digit is ASCII, and
// string views over one buffer read a long list without a string per item.

std::string_view view (const juce::String& text) noexcept
{
    return text.toRawUTF8(); // a library string ends at its first zero byte
}

juce::String toString (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

bool isBlank (char c) noexcept
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view skipBlanks (std::string_view text) noexcept
{
    size_t i = 0;
    while (i < text.size() && isBlank (text[i]))
        ++i;
    return text.substr (i);
}

double decimalOf (std::string_view text) noexcept
{
    text = skipBlanks (text);

    bool negative = false;
    if (! text.empty() && (text[0] == '+' || text[0] == '-'))
    {
        negative = text[0] == '-';
        text.remove_prefix (1);
    }

    // from_chars takes a minus of its own; a second sign is not a number.
    if (text.empty() || text[0] == '+' || text[0] == '-')
        return 0.0;

    // The lists' usual "d.ddd": a whole number of at most 17 digits over a power of ten is exact
    // in a double, so one division rounds it as the general reader does.
    {
        static constexpr double scale[] { 1.0, 1.0e1, 1.0e2, 1.0e3, 1.0e4, 1.0e5, 1.0e6, 1.0e7, 1.0e8 };
        std::uint64_t whole = 0;
        size_t i = 0, wholeDigits = 0, decimals = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && wholeDigits < 9)
        {
            whole = whole * 10 + (std::uint64_t) (text[i++] - '0');
            ++wholeDigits;
        }
        if (wholeDigits > 0 && i < text.size() && text[i] == '.')
            for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9' && decimals < 8; ++i, ++decimals)
                whole = whole * 10 + (std::uint64_t) (text[i] - '0');

        const bool ends = i == text.size() || ! ((text[i] >= '0' && text[i] <= '9') || text[i] == '.' || text[i] == 'e'
                                                 || text[i] == 'E');
        if (wholeDigits > 0 && ends)
        {
            const double value = (double) whole / scale[decimals];
            return negative ? -value : value;
        }
    }

    double value = 0.0;
    const auto result = std::from_chars (text.data(), text.data() + text.size(), value, std::chars_format::general);

    // Out of range (overflow, or underflow to below the smallest double) leaves nothing usable;
    // "inf" and "nan" are read by from_chars but count as unreadable too.
    if (result.ec != std::errc() || ! std::isfinite (value))
        return 0.0;

    return negative ? -value : value;
}

/** A plain "[-]digits[.digits]" item: its digits as one whole number and where the point sits. */
struct PlainNumber
{
    std::uint64_t whole = 0;  // every digit, the point left out; below 2^53
    int decimals = 0;         // digits after the point, at most 22
    int integerDigits = 0;    // digits before the point, at least one
    bool negative = false;
    bool point = false;
    char firstDigit = 0, lastDigit = 0;
};

/** Whether `count` bytes at `a` and `b` are the same: the few bytes of a list item, compared a
    word at a time without a library call. */
bool sameBytes (const char* a, const char* b, size_t count) noexcept
{
    for (; count >= 8; a += 8, b += 8, count -= 8)
    {
        std::uint64_t x, y;
        std::memcpy (&x, a, sizeof (x));
        std::memcpy (&y, b, sizeof (y));
        if (x != y)
            return false;
    }
    for (; count > 0; --count)
        if (*a++ != *b++)
            return false;
    return true;
}

/** Adds the digits of [at, end) to `whole` eight at a time while the text has eight in a row,
    and returns where it stopped: a lane value's fraction is usually eight or nine digits. */
const char* scanEightDigits (const char* at, const char* const end, std::uint64_t& whole) noexcept
{
#if JUCE_LITTLE_ENDIAN
    constexpr std::uint64_t nibbles = 0xf0f0f0f0f0f0f0f0u;
    while (end - at >= 8)
    {
        std::uint64_t word;
        std::memcpy (&word, at, sizeof (word));

        // Every byte '0'..'9': its high nibble is 3, and still is with 6 added.
        if (((word & nibbles) | (((word + 0x0606060606060606u) & nibbles) >> 4)) != 0x3333333333333333u)
            break;

        // Pairs, then fours, then all eight, the first byte (the lowest) the most significant.
        word = ((word & 0x0f0f0f0f0f0f0f0fu) * (10 * 256 + 1)) >> 8;
        word = ((word & 0x00ff00ff00ff00ffu) * (100 * 65536 + 1)) >> 16;
        word = ((word & 0x0000ffff0000ffffu) * ((std::uint64_t) 10000 << 32 | 1)) >> 32;
        whole = whole * 100000000u + word;
        at += 8;
    }
#else
    juce::ignoreUnused (end, whole);
#endif
    return at;
}

/** Scans the longest "[-]digits[.digits]" start of [at, end) into `number` and returns where it
    stopped. The start is a plain item of its own only when plainNumberEnds says so there. */
forcedinline const char* scanPlainStart (const char* at, const char* const end, PlainNumber& number) noexcept
{
    const auto isDigit = [] (char c) { return (unsigned) (c - '0') < 10u; };

    number.negative = at != end && *at == '-';
    if (number.negative)
        ++at;

    // Up to 19 digits cannot overflow the 64 bits; more are refused by plainNumberEnds.
    const char* const begin = at;
    std::uint64_t whole = 0;
    for (; at != end && isDigit (*at); ++at)
        whole = whole * 10 + (std::uint64_t) (*at - '0');
    number.integerDigits = (int) (at - begin);

    number.point = at != end && *at == '.';
    const char* const fractionBegin = number.point ? ++at : at;
    at = scanEightDigits (at, end, whole);
    for (; at != end && isDigit (*at); ++at)
        whole = whole * 10 + (std::uint64_t) (*at - '0');
    number.decimals = (int) (at - fractionBegin);

    number.whole = whole;
    number.firstDigit = number.integerDigits > 0 ? *begin : 0;
    number.lastDigit = at != begin ? at[-1] : 0;
    return at;
}

/** Whether a scanned start is a whole plain item: nothing but digits and one point, a digit
    before the point, and no more digits than an exact double division takes. */
bool isPlainNumber (const PlainNumber& number) noexcept
{
    return number.integerDigits > 0 && number.integerDigits + number.decimals <= 19
           && number.decimals < (int) std::size (exactPowers) && number.whole < (std::uint64_t (1) << 53);
}

/** Scans a plain item; false for any other text (signs other than one leading "-", exponents,
    blanks, other characters, no digit before the point) and for more digits than an exact double
    division takes. */
bool scanPlain (std::string_view text, PlainNumber& number) noexcept
{
    const char* const end = text.data() + text.size();
    return scanPlainStart (text.data(), end, number) == end && isPlainNumber (number);
}

/** A plain item as the float nearest to it (quotientAsFloat); false where that declines. */
bool plainFloatOf (const PlainNumber& number, float& result) noexcept
{
    if (number.whole == 0)
    {
        result = number.negative ? -0.0f : 0.0f;
        return true;
    }

    if (! quotientAsFloat (number.whole, number.decimals, result))
        return false;

    result = number.negative ? -result : result;
    return true;
}

float floatOf (std::string_view text) noexcept
{
    if (PlainNumber number; scanPlain (text, number))
        if (float plain; plainFloatOf (number, plain))
            return plain;

    // Read as a float directly: a number written as the shortest text of a float reads back as
    // exactly that float (through a double it could, rarely, round twice).
    const auto body = skipBlanks (text);
    size_t signs = 0;
    while (signs < body.size() && signs < 2 && (body[signs] == '+' || body[signs] == '-'))
        ++signs;
    if (signs == 1)
    {
        float value = 0.0f;
        const auto digits = body.substr (1);
        const auto result = std::from_chars (digits.data(), digits.data() + digits.size(), value,
                                             std::chars_format::general);
        if (result.ec == std::errc() && std::isfinite (value))
            return body[0] == '-' ? -value : value;
    }
    else if (signs == 0 && ! body.empty())
    {
        float value = 0.0f;
        const auto result = std::from_chars (body.data(), body.data() + body.size(), value, std::chars_format::general);
        if (result.ec == std::errc() && std::isfinite (value))
            return value;
    }

    // Out of a float's range, or no number: as the double reading narrows it.
    const double value = decimalOf (text);
    constexpr double largest = std::numeric_limits<float>::max();
    return std::abs (value) <= largest ? (float) value : 0.0f; // a float infinity is as unreadable as a double one
}

std::int64_t integer64Of (std::string_view text) noexcept
{
    text = skipBlanks (text);

    bool negative = false;
    if (! text.empty() && (text[0] == '+' || text[0] == '-'))
    {
        negative = text[0] == '-';
        text.remove_prefix (1);
    }

    // Accumulate towards the sign's own limit, so the most negative value is reachable too.
    constexpr auto most = std::numeric_limits<std::int64_t>::max();
    constexpr auto least = std::numeric_limits<std::int64_t>::min();
    std::int64_t value = 0;

    for (const char c : text)
    {
        if (c < '0' || c > '9')
            break;

        const int digit = c - '0';
        if (negative)
            value = value < (least + digit) / 10 ? least : value * 10 - digit;
        else
            value = value > (most - digit) / 10 ? most : value * 10 + digit;
    }

    return value;
}

int integerOf (std::string_view text) noexcept
{
    const auto value = integer64Of (text);
    return (int) std::clamp<std::int64_t> (value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

/** Calls visit (item) for every item of `text` cut at `separator`, until it returns false.
    No text has no items; adjacent separators give an empty item, a trailing one an empty last item. */
template <typename Visit>
void forEachItem (std::string_view text, char separator, Visit&& visit)
{
    if (text.empty())
        return;

    for (;;)
    {
        const auto end = text.find (separator);
        if (! visit (text.substr (0, end)) || end == std::string_view::npos)
            return;
        text.remove_prefix (end + 1);
    }
}

/** Cuts `text` at `separator` into its first `N` fields; returns how many fields it has in all. */
template <size_t N>
size_t splitFields (std::string_view text, char separator, std::array<std::string_view, N>& fields)
{
    fields = {};
    size_t count = 0;
    forEachItem (text, separator, [&] (std::string_view item)
    {
        if (count < N)
            fields[count] = item;
        ++count;
        return true;
    });
    return count;
}

//==============================================================================
// Writing

void appendDecimal (std::string& out, double value, int decimals)
{
    if (! std::isfinite (value))
        value = 0.0;

    // Fixed notation of the largest double needs 309 digits before the point.
    char buffer[std::numeric_limits<double>::max_exponent10 + 32];
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::fixed,
                                       std::clamp (decimals, 0, 17));
    if (result.ec != std::errc())
    {
        out += '0';
        return;
    }

    const std::string_view text (buffer, (size_t) (result.ptr - buffer));

    // A value that rounds to zero reads back as zero either way; without its sign the text of a
    // list stays the same when it is written again from what was read.
    if (text[0] == '-' && text.find_first_not_of ("-0.") == std::string_view::npos)
        out.append (text.substr (1));
    else
        out.append (text);
}

/** How `whole` / 10^decimals reads as a float: 1 when it reads as `target`, 0 when it reads as
    another float, -1 when only the general reader can tell. */
int readsAs (std::uint64_t whole, int decimals, float target) noexcept
{
    float read = 0.0f;
    if (! quotientAsFloat (whole, decimals, read))
        return -1;
    return read == target ? 1 : 0;
}

/** The whole number nearest magnitude * 10^decimals, or false when that is negative, 2^32 or more, or lies
    so near a half that the double product cannot tell which side (below 2^32 its error is below
    2^-21). */
bool nearestScaled (double magnitude, int decimals, std::uint64_t& whole) noexcept
{
    const double product = magnitude * exactPowers[decimals];
    if (! (product >= 0.0 && product < 4294967296.0))
        return false;
    const auto floor = (std::int64_t) product; // in range, truncation is the floor
    const double fraction = product - (double) floor;
    if (std::abs (fraction - 0.5) < 1.0 / 524288.0)
        return false;
    whole = (std::uint64_t) floor + (fraction > 0.5 ? 1 : 0);
    return true;
}

/** The shortest fixed text of a float of magnitude in [2^-40, 2^10) with at least `decimals`
    (at most 4) digits after the point, as the general conversion writes it: the fewest digits
    that read back as the float, and of those the value nearest it. Candidates are checked by
    reading them back through one exact division. False, with nothing appended, where only the
    general conversion can decide: other magnitudes, a product or quotient too near a half, and
    powers of two, whose lower neighbour is nearer than the upper, beyond the shortcut below.

    Below 2^10 a float's step is under 0.0001, so at most one decimal with `decimals` digits
    reads back as it, and any shorter one padded to `decimals` digits is that one. Otherwise the
    float needs more digits: nine significant ones always read back, and with fewer the nearest
    decimal is the only one that can (the range that reads back lies evenly around the float), so
    digits are dropped from nine until the nearest no longer reads back. */
bool appendShortestFloat (std::string& out, float value, int decimals)
{
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    const int biased = (int) ((bits >> 23) & 0xff);
    const int binaryMagnitude = biased - 127; // 2^binaryMagnitude <= |value| < 2^(binaryMagnitude + 1)
    if (biased == 0 || binaryMagnitude < -40 || binaryMagnitude > 9 || decimals < 0 || decimals > 4)
        return false;

    const float target = std::abs (value);
    const double magnitude = target;
    std::uint64_t whole = 0;
    int d = decimals;

    const auto readBack = [&] (int places, std::uint64_t& n) -> int
    {
        if (! nearestScaled (magnitude, places, n))
            return -1;
        return readsAs (n, places, target);
    };

    int fits = readBack (d, whole);
    if (fits < 0)
        return false;

    if (fits == 0)
    {
        if ((bits & 0x7fffff) == 0)
            return false; // a power of two: the nearest is not the only candidate

        // Nine significant digits: 10^8 <= |value| * 10^d < 10^9, d from the binary magnitude
        // (floor (m * log10 (2)), which the estimate may miss by one), then corrected.
        const int decimalMagnitude = (binaryMagnitude * 78913) >> 18;
        d = std::clamp (8 - decimalMagnitude, decimals + 1, 22);
        if (magnitude * exactPowers[d] >= 1.0e9 && d > decimals + 1)
            --d;
        else if (magnitude * exactPowers[d] < 1.0e8 && d < 22)
            ++d;

        if (readBack (d, whole) != 1)
            return false;

        for (std::uint64_t shorter = 0; d > decimals + 1; --d, whole = shorter)
        {
            const int next = readBack (d - 1, shorter);
            if (next < 0)
                return false;
            if (next == 0)
                break;
        }
    }

    // The digits of `whole` with a point before the last d of them.
    char text[48];
    char* const end = text + sizeof (text);
    char* at = end;
    for (int i = 0; i < d; ++i, whole /= 10)
        *--at = (char) ('0' + whole % 10);
    if (d > 0)
        *--at = '.';
    do
        *--at = (char) ('0' + whole % 10);
    while ((whole /= 10) > 0);
    if (bits >> 31)
        *--at = '-';
    out.append (at, end);
    return true;
}

/** Whether the list writer gives `value`, read from the plain item `number`, back as exactly that
    item: at least three decimals, no leading zero, no sign on zero, and beyond three decimals the
    nearest decimal with that many digits when none with one digit fewer reads back as the value
    (appendShortestFloat's reasoning, run backwards). False wherever that is not certain. */
bool writesAs (const PlainNumber& number, float value) noexcept
{
    if (! number.point || number.decimals < 3 || (number.integerDigits > 1 && number.firstDigit == '0'))
        return false;

    if (value == 0.0f)
        return ! number.negative && number.integerDigits == 1 && number.decimals == 3;

    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    const int biased = (int) ((bits >> 23) & 0xff);
    const int binaryMagnitude = biased - 127;
    if (biased == 0 || binaryMagnitude < -40 || binaryMagnitude > 9)
        return false;

    if (number.decimals == 3)
        return true;

    if (number.lastDigit == '0' || (bits & 0x7fffff) == 0)
        return false;

    const float target = std::abs (value);
    std::uint64_t nearest = 0, shorter = 0;
    return nearestScaled (target, number.decimals, nearest) && nearest == number.whole
           && nearestScaled (target, number.decimals - 1, shorter) && readsAs (shorter, number.decimals - 1, target) == 0;
}

/** `value` as the shortest fixed text that reads back as exactly this value (a float or a
    double), with at least `decimals` digits after the point: values that need no more are
    written as before, "0.500"; others with every digit they need, "0.41234567". Built in a
    buffer on the stack: the state writer calls this for every lane value. */
template <typename Number>
void appendExact (std::string& out, Number value, int decimals)
{
    if (! std::isfinite (value))
        value = 0;

    if constexpr (std::is_same_v<Number, float>)
    {
        if (value == 0.0f && decimals == 3)
        {
            out += "0.000";
            return;
        }
        if (appendShortestFloat (out, value, decimals))
            return;
    }

    decimals = std::clamp (decimals, 0, 16);
    char buffer[std::numeric_limits<double>::max_exponent10 + std::numeric_limits<double>::max_digits10 + 32];
    char* const limit = buffer + sizeof (buffer) - 18; // room for the point and the padding
    const auto result = std::to_chars (buffer, limit, value, std::chars_format::fixed);
    if (result.ec != std::errc())
    {
        appendDecimal (out, (double) value, decimals);
        return;
    }

    char* end = result.ptr;
    const auto* point = std::find (buffer, end, '.');
    const int have = point == end ? 0 : (int) (end - point - 1);
    if (point == end && decimals > 0)
        *end++ = '.';
    for (int i = have; i < decimals; ++i)
        *end++ = '0';

    // A value that is zero in every digit is written without its sign.
    const bool negativeZero = buffer[0] == '-' && std::all_of (buffer + 1, end, [] (char c) { return c == '0' || c == '.'; });
    out.append (negativeZero ? buffer + 1 : buffer, end);
}

template <typename Int>
void appendInteger (std::string& out, Int value)
{
    char buffer[24];
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value);
    out.append (buffer, (size_t) (result.ptr - buffer));
}

/** The integer header fields of a pattern text, each followed by ";". */
template <typename... Ints>
void appendHeader (std::string& out, Ints... fields)
{
    ((appendInteger (out, fields), out += ';'), ...);
}

void appendHits (std::string& out, const std::vector<Hit>& hits)
{
    for (size_t i = 0; i < hits.size(); ++i)
    {
        if (i > 0)
            out += ',';

        appendExact (out, hits[i].time, 4);
        if (hits[i].duration > 0.000001)
        {
            out += ':';
            appendExact (out, hits[i].duration, 4);
        }
    }
}

std::vector<Hit> hitsOf (std::string_view text)
{
    std::vector<Hit> hits;
    forEachItem (text, ',', [&hits] (std::string_view item)
    {
        const auto colon = item.find (':');

        Hit hit;
        hit.time = decimalOf (item.substr (0, colon));
        hit.duration = colon == std::string_view::npos ? 0.0 : decimalOf (item.substr (colon + 1));
        hits.push_back (hit);
        return hits.size() < (size_t) maxHits;
    });
    return hits;
}

const char* flag (bool on) noexcept
{
    return on ? "1" : "0";
}
} // namespace

//==============================================================================
juce::String decimalText (double value, int decimals)
{
    std::string text;
    appendDecimal (text, value, decimals);
    return toString (text);
}

double readDecimal (const juce::String& text) noexcept           { return decimalOf (view (text)); }
float readFloat (const juce::String& text) noexcept              { return floatOf (view (text)); }
int readInteger (const juce::String& text) noexcept              { return integerOf (view (text)); }
std::int64_t readInteger64 (const juce::String& text) noexcept   { return integer64Of (view (text)); }

//==============================================================================
juce::String floatsToText (const std::function<float (int)>& valueAt, int count)
{
    if (count < 1 || valueAt == nullptr)
        return {};

    std::string text;
    text.reserve ((size_t) count * 7); // "0.500," is typical

    for (int i = 0; i < count; ++i)
    {
        if (i > 0)
            text += ',';
        appendExact (text, valueAt (i), 3);
    }

    return toString (text);
}

std::vector<float> textToFloats (const juce::String& text)
{
    bool asWritten = false;
    return textToFloats (text, asWritten);
}

std::vector<float> textToFloats (const juce::String& text, bool& asWritten)
{
    std::vector<float> values;
    const auto all = view (text);
    if (all.empty())
    {
        asWritten = false;
        return values;
    }

    // A guess, not a bound: the writer's shortest items are "0.500,".
    values.reserve (std::min ((size_t) maxFloats, all.size() / 6 + 1));

    // One pass: each item is scanned as a plain number up to its comma; anything else is cut at
    // its comma and read by the general reader. An item with the same bytes as the one before
    // (flat stretches of a line) reads as that one did.
    const char* at = all.data();
    const char* const end = at + all.size();
    const char* previous = nullptr;
    size_t previousBytes = 0;
    float previousValue = 0.0f;
    bool previousWritten = false;
    bool written = true;

    for (;;)
    {
        const char* const item = at;
        const auto remaining = (size_t) (end - at);
        if (previous != nullptr && remaining >= previousBytes && sameBytes (at, previous, previousBytes)
            && (remaining == previousBytes || at[previousBytes] == ','))
        {
            at += previousBytes;
        }
        else
        {
            PlainNumber number;
            at = scanPlainStart (at, end, number);
            float value = 0.0f;
            if ((at == end || *at == ',') && isPlainNumber (number) && plainFloatOf (number, value))
            {
                previousWritten = writesAs (number, value);
            }
            else
            {
                at = std::find (at, end, ',');
                value = floatOf ({ item, (size_t) (at - item) });
                previousWritten = false;
            }

            previous = item;
            previousBytes = (size_t) (at - item);
            previousValue = value;
        }

        written = written && previousWritten;
        values.push_back (previousValue);
        if (at == end || values.size() >= (size_t) maxFloats)
            break;
        ++at; // the comma
    }

    asWritten = written && values.size() < (size_t) maxFloats;
    return values;
}

juce::String FloatListText::textOf (const float* values, int count)
{
    if (count < 1 || values == nullptr)
        return {};

    if (kept.size() == (size_t) count && std::memcmp (kept.data(), values, (size_t) count * sizeof (float)) == 0)
        return keptText;

    auto text = floatsToText ([values] (int i) { return values[i]; }, count);
    keep (values, count, text);
    return text;
}

void FloatListText::keep (const float* values, int count, const juce::String& text)
{
    kept.assign (values, values + std::max (0, count));
    keptText = text;
}

//==============================================================================
juce::String hitsToText (const std::vector<Hit>& hits)
{
    std::string text;
    appendHits (text, hits);
    return toString (text);
}

std::vector<Hit> textToHits (const juce::String& text)
{
    return hitsOf (view (text));
}

juce::String customPatternToText (const CustomPattern& pattern)
{
    std::string text;
    appendHeader (text, pattern.pattern, pattern.bars);
    appendHits (text, pattern.hits);
    return toString (text);
}

std::optional<CustomPattern> textToCustomPattern (const juce::String& text)
{
    std::array<std::string_view, 3> fields;
    if (splitFields (view (text), ';', fields) != 3)
        return std::nullopt;

    CustomPattern pattern;
    pattern.pattern = integerOf (fields[0]);
    pattern.bars = std::max (1, integerOf (fields[1]));
    pattern.hits = hitsOf (fields[2]);
    return pattern;
}

//==============================================================================
juce::String chopsToText (const ChopPattern& pattern)
{
    std::string text;
    appendHeader (text, pattern.bars, pattern.style, pattern.seed);

    bool first = true;
    for (size_t i = 0; i < pattern.steps.size(); ++i)
    {
        const auto& step = pattern.steps[i];
        for (const auto code : step.rows)
        {
            if (code == 0)
                continue;

            if (! first)
                text += ',';
            first = false;

            appendInteger (text, i);
            text += ':';
            appendInteger (text, (int) code);
            text += ':';
            appendExact (text, step.threshold, 3);
        }
    }

    return toString (text);
}

std::shared_ptr<const ChopPattern> textToChops (const juce::String& text)
{
    std::array<std::string_view, 4> fields;
    if (splitFields (view (text), ';', fields) < 3)
        return {};

    auto pattern = std::make_shared<ChopPattern>();
    pattern->bars = std::clamp (integerOf (fields[0]), 1, maxChopTextBars);
    pattern->style = integerOf (fields[1]);
    pattern->seed = (std::uint32_t) (std::uint64_t) integer64Of (fields[2]); // low 32 bits
    pattern->steps.assign ((size_t) pattern->bars * 16, ChopStep {});

    const auto numSteps = (std::int64_t) pattern->steps.size();

    forEachItem (fields[3], ',', [&] (std::string_view item)
    {
        std::array<std::string_view, 3> parts;
        if (splitFields (item, ':', parts) != 3)
            return true;

        const auto index = integer64Of (parts[0]);
        if (index < 0 || index >= numSteps)
            return true;

        auto& step = pattern->steps[(size_t) index];
        const int code = std::clamp (integerOf (parts[1]), 0, numChopActions - 1);
        if (const int row = chopActionRow (code); row >= 0)
            step.rows[(size_t) row] = (std::uint8_t) code;

        step.threshold = floatOf (parts[2]);
        return true;
    });

    return pattern;
}

//==============================================================================
juce::String notesToText (const NotePattern& pattern)
{
    std::string text;
    appendHeader (text, pattern.bars);

    for (size_t i = 0; i < pattern.notes.size(); ++i)
    {
        const auto& note = pattern.notes[i];
        if (i > 0)
            text += ',';

        appendExact (text, note.start, 4);
        text += ':';
        appendExact (text, note.length, 4);
        text += ':';
        appendInteger (text, note.note);
    }

    return toString (text);
}

std::shared_ptr<const NotePattern> textToNotes (const juce::String& text)
{
    auto pattern = std::make_shared<NotePattern> (midiMelody (0));
    const auto all = view (text);
    if (all.empty())
        return pattern;

    pattern->notes.clear();

    const auto semicolon = all.find (';');
    pattern->bars = std::clamp (integerOf (all.substr (0, semicolon)), 1, maxNoteTextBars);

    const auto items = semicolon == std::string_view::npos ? std::string_view() : all.substr (semicolon + 1);
    auto& notes = pattern->notes;

    forEachItem (items, ',', [&notes] (std::string_view item)
    {
        std::array<std::string_view, 3> parts;
        if (splitFields (item, ':', parts) != 3)
            return true;

        Note note;
        note.start = decimalOf (parts[0]);
        note.length = std::max (decimalOf (parts[1]), minNoteTextBeats);
        note.note = std::clamp (integerOf (parts[2]), -maxTextSemitones, maxTextSemitones);
        notes.push_back (note);
        return notes.size() < (size_t) maxNotes;
    });

    // The engine walks a note pattern in start order; our own writer always writes it so.
    std::stable_sort (notes.begin(), notes.end(), [] (const Note& a, const Note& b) { return a.start < b.start; });
    return pattern;
}

//==============================================================================
juce::String laneLfosToText (const std::array<LaneLfo, numLanes>& lfos)
{
    std::string text;

    for (size_t lane = 0; lane < lfos.size(); ++lane)
    {
        const auto& lfo = lfos[lane];
        if (lane > 0)
            text += ',';

        text += laneId[lane];
        text += ':';
        text += flag (lfo.on);
        text += ':';
        text += flag (lfo.sync);
        text += ':';
        appendInteger (text, lfo.shape);
        text += ':';
        appendExact (text, lfo.rate, 4);
        text += ':';
        appendExact (text, lfo.depth, 4);

        // Every field the LFO holds: the ramp and its target when they are not what a short
        // item reads as, the curve when it is bent.
        const bool full = lfo.curve != 0.0f;
        if (lfo.ramp || lfo.to != shortItemTo || full)
        {
            text += lfo.ramp ? ":1:" : ":0:";
            appendExact (text, lfo.to, 4);
        }
        if (full)
        {
            text += ':';
            appendExact (text, lfo.curve, 4);
        }
    }

    return toString (text);
}

std::array<std::optional<LaneLfo>, numLanes> textToLaneLfos (const juce::String& text)
{
    std::array<std::optional<LaneLfo>, numLanes> lfos;

    forEachItem (view (text), ',', [&lfos] (std::string_view item)
    {
        std::array<std::string_view, 9> parts;
        const auto count = splitFields (item, ':', parts);
        if (count != 6 && count != 8 && count != 9)
            return true;

        const auto id = std::find_if (laneId.begin(), laneId.end(), [&] (const char* name) { return parts[0] == name; });
        if (id == laneId.end())
            return true;

        LaneLfo lfo;
        lfo.on = integerOf (parts[1]) != 0;
        lfo.sync = integerOf (parts[2]) != 0;
        lfo.shape = integerOf (parts[3]);
        lfo.rate = floatOf (parts[4]);
        lfo.depth = floatOf (parts[5]);
        lfo.ramp = count >= 8 && integerOf (parts[6]) != 0;
        lfo.to = count >= 8 ? floatOf (parts[7]) : shortItemTo;
        lfo.curve = count == 9 ? floatOf (parts[8]) : 0.0f;

        lfos[(size_t) (id - laneId.begin())] = lfo;
        return true;
    });

    return lfos;
}

//==============================================================================
juce::String seqStepsToText (const std::array<int, numSeqSteps>& steps)
{
    return floatsToText ([&steps] (int i) { return (float) steps[(size_t) i]; }, numSeqSteps);
}

std::array<int, numSeqSteps> textToSeqSteps (const juce::String& text)
{
    std::array<int, numSeqSteps> steps {};
    size_t k = 0;

    forEachItem (view (text), ',', [&] (std::string_view item)
    {
        steps[k] = std::clamp (integerOf (item), -maxTextSemitones, maxTextSemitones);
        return ++k < steps.size();
    });

    return steps;
}

} // namespace ql::stateText
