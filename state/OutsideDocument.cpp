// Checking document text from outside before the framework's recursive parser sees it.
//
// The check is deliberately narrower than XML: it accepts what XML writers (ours and the
// framework's) produce and refuses everything else, so its count of nesting can never be lower than
// the one the parser would reach. The parser carries on after many of its own errors, so text it
// would finally reject can still drive it deep; hence anything unexpected is refused here.

#include "state/OutsideDocument.h"

#include "state/DocumentText.h"

#include <cctype>
#include <cstring>

namespace ql::stateDocument
{
namespace
{
class TextScan
{
public:
    TextScan (const char* text, size_t numBytes) noexcept : at (text), end (text + numBytes) {}

    bool acceptable() noexcept
    {
        skipSpace();
        if (startsWith ("<?") && ! skipPast ("?>"))
            return false;

        int depth = 0, elements = 0;
        while (at < end)
        {
            if (*at == '&')
            {
                if (! skipEntity())
                    return false;
                continue;
            }

            if (*at != '<')
            {
                ++at;
                continue;
            }

            if (startsWith ("<!--"))
            {
                if (! skipPast ("-->"))
                    return false;
            }
            else if (startsWith ("<![CDATA["))
            {
                if (depth == 0 || ! skipPast ("]]>") || ++elements > maxOutsideElements)
                    return false;
            }
            else if (startsWith ("<?"))
            {
                if (! skipPast ("?>"))
                    return false;
            }
            else if (startsWith ("<!"))
            {
                return false; // a document type or other declaration
            }
            else if (startsWith ("</"))
            {
                if (depth == 0 || ! skipPast (">"))
                    return false;
                --depth;
            }
            else
            {
                bool selfClosing = false;
                if (! readOpeningTag (selfClosing) || ++elements > maxOutsideElements)
                    return false;
                if (! selfClosing && ++depth > maxOutsideDepth)
                    return false;
            }
        }

        return true;
    }

private:
    static bool isSpace (char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    static bool isNameChar (char c) noexcept
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
               || c == '_' || c == '-' || c == ':' || c == '.';
    }

    bool startsWith (const char* s) const noexcept
    {
        const auto n = std::strlen (s);
        return (size_t) (end - at) >= n && std::memcmp (at, s, n) == 0;
    }

    void skipSpace() noexcept
    {
        while (at < end && isSpace (*at))
            ++at;
    }

    bool skipName() noexcept
    {
        const auto* start = at;
        while (at < end && isNameChar (*at))
            ++at;
        return at != start;
    }

    /** Moves past the next `terminator`; false when the text ends first. */
    bool skipPast (const char* terminator) noexcept
    {
        const auto n = std::strlen (terminator);
        for (; (size_t) (end - at) >= n; ++at)
            if (std::memcmp (at, terminator, n) == 0)
            {
                at += n;
                return true;
            }
        return false;
    }

    /** Only the five named entities and character numbers: any other name would be looked up
        (or taken as markup) by the parser, which reads up to the next ";" wherever it lies. */
    bool skipEntity() noexcept
    {
        ++at;
        for (const auto* named : { "amp;", "quot;", "apos;", "lt;", "gt;" })
            if (startsWith (named))
            {
                at += std::strlen (named);
                return true;
            }

        if (at >= end || *at != '#')
            return false;
        ++at;

        const bool hex = at < end && *at == 'x';
        if (hex)
            ++at;

        const auto* digits = at;
        while (at < end && (std::isdigit ((unsigned char) *at) || (hex && std::isxdigit ((unsigned char) *at))))
            ++at;

        if (at == digits || at - digits > 8 || at >= end || *at != ';')
            return false;
        ++at;
        return true;
    }

    /** A tag name and name="value" attributes up to ">" or "/>". */
    bool readOpeningTag (bool& selfClosing) noexcept
    {
        ++at; // '<'
        skipSpace();
        if (! skipName())
            return false;

        for (int attributes = 0;; ++attributes)
        {
            if (attributes > maxOutsideAttributes)
                return false;

            const auto* beforeSpace = at;
            skipSpace();
            if (at >= end)
                return false;

            if (startsWith ("/>"))
            {
                at += 2;
                selfClosing = true;
                return true;
            }

            if (*at == '>')
            {
                ++at;
                selfClosing = false;
                return true;
            }

            if (at == beforeSpace || ! skipName())
                return false;

            skipSpace();
            if (at >= end || *at != '=')
                return false;
            ++at;
            skipSpace();
            if (at >= end || (*at != '"' && *at != '\''))
                return false;

            const char quote = *at++;
            while (at < end && *at != quote)
            {
                if (*at == '<')
                    return false;
                if (*at == '&')
                {
                    if (! skipEntity())
                        return false;
                }
                else
                {
                    ++at;
                }
            }

            if (at >= end)
                return false;
            ++at;
        }
    }

    const char* at;
    const char* end;
};

constexpr unsigned char byteOrderMark[] { 0xef, 0xbb, 0xbf };
} // namespace

bool isParsableOutsideText (const char* utf8, size_t numBytes) noexcept
{
    if (utf8 == nullptr || numBytes > maxOutsideTextBytes)
        return false;

    if (const auto* zero = std::memchr (utf8, 0, numBytes))
        numBytes = (size_t) (static_cast<const char*> (zero) - utf8);

    return TextScan (utf8, numBytes).acceptable();
}

std::unique_ptr<juce::XmlElement> parseOutsideText (const char* utf8, size_t numBytes)
{
    if (utf8 == nullptr || numBytes > maxOutsideTextBytes)
        return nullptr;

    if (const auto* zero = std::memchr (utf8, 0, numBytes))
        numBytes = (size_t) (static_cast<const char*> (zero) - utf8);

    // Text in the form the program writes is read by its own reader, which gives the same
    // element as the library's parser and cannot recurse; anything else goes the checked way.
    if (auto element = readSingleLineText (utf8, numBytes, maxOutsideElements, maxOutsideAttributes))
        return element;

    if (! isParsableOutsideText (utf8, numBytes))
        return nullptr;

    if (numBytes == 0)
        return nullptr;

    return juce::parseXML (juce::String::fromUTF8 (utf8, (int) numBytes));
}

std::unique_ptr<juce::XmlElement> parseOutsideFile (const juce::File& file, ql::OutsideKind kind)
{
    const auto bytes = ql::readOutsideFile (file, kind);
    if (! bytes)
        return nullptr;

    const auto* text = static_cast<const char*> (bytes->getData());
    auto size = bytes->getSize();
    if (size >= sizeof (byteOrderMark) && std::memcmp (text, byteOrderMark, sizeof (byteOrderMark)) == 0)
    {
        text += sizeof (byteOrderMark);
        size -= sizeof (byteOrderMark);
    }

    return parseOutsideText (text, size);
}

} // namespace ql::stateDocument
