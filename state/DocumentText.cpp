/*
 * Turns XmlElement trees into the single-line XML text the library would write, reads that same
 * narrow form back without the library parser, and wraps the text in the library's binary XML
 * block for a host. appendElement writes tags, escaped attribute values and children recursively,
 * and singleLineText hands any tree with text nodes to the library's own writer instead.
 * SingleLineReader moves one pointer through the bytes under an element budget and a per-element
 * attribute cap. It accepts a root and self-closing children only, and returns null at any other
 * shape so the caller can use the library parser. The writer and the reader both use skipListBytes
 * to pass over whole 8-byte words of number-list characters.
 */
#include "state/DocumentText.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ql::stateDocument
{

namespace
{
/** The characters the library writes as they are; every other one is escaped. */
constexpr std::array<bool, 128> plainCharacters = []
{
    // The table starts all false, so any character not listed below, including every control
    // character and '&', '"', '<' and '>', goes through the escaping in appendEscaped.
    std::array<bool, 128> plain {};
    for (int c = 'a'; c <= 'z'; ++c)
        plain[(size_t) c] = true;
    for (int c = 'A'; c <= 'Z'; ++c)
        plain[(size_t) c] = true;
    for (int c = '0'; c <= '9'; ++c)
        plain[(size_t) c] = true;
    for (const char c : std::string_view (" .,;:-()_+=?!$#@[]/|*%~{}'\\"))
        plain[(size_t) c] = true;
    return plain;
}();

bool isPlain (char c) noexcept
{
    const auto u = (unsigned char) c;
    // Bytes of 128 and above, the parts of multi-byte UTF-8 characters, are never plain. The
    // terminating zero is not plain either, which is what ends a run at the end of the text.
    return u < 128 && plainCharacters[u];
}

/** Skips whole 8-byte words of [at, end) made only of ',' '-' '.' '/' and digits, the bytes of
    number lists, which both the writer and the reader take as they are. Where a word holds any
    other byte it stops at that word, for the byte-by-byte rules to decide. */
const char* skipListBytes (const char* at, const char* const end) noexcept
{
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t highBits = 0x8080808080808080u;

    // Fewer than 8 bytes left stops the skip, and the caller's byte-by-byte loop takes the tail.
    while (end - at >= 8)
    {
        std::uint64_t word;
        std::memcpy (&word, at, sizeof (word));

        // With every high bit clear no byte carries into the next: adding 0x80 - n sets a
        // byte's high bit exactly when the byte is at least n.
        const std::uint64_t atLeastComma = word + (0x80 - ',') * ones;
        // A word passes only when every byte has its high bit set in atLeastComma and clear in
        // aboveNine, that is ',' <= byte <= '9'. For '5' (0x35), 0x35 + 0x54 = 0x89 has the high
        // bit set and 0x35 + 0x46 = 0x7B has it clear, so it passes. ':' (0x3A) gives 0x80 in
        // aboveNine and fails. A space gives 0x74 in atLeastComma and fails, so it is left to the
        // byte loop.
        const std::uint64_t aboveNine = word + (0x80 - '9' - 1) * ones;
        if ((word & highBits) != 0 || (atLeastComma & ~aboveNine & highBits) != highBits)
            break;
        at += 8;
    }
    return at;
}

void appendString (std::string& out, const juce::String& text)
{
    out.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

void appendEscaped (std::string& out, const juce::String& text, bool changeNewLines)
{
    const char* p = text.toRawUTF8();
    const char* const end = p + std::strlen (p); // the library counts its bytes one character at a time

    for (;;)
    {
        const char* run = p;
        // Alternates between skipping whole list words and single plain bytes, so one append
        // copies the whole plain run.
        for (p = skipListBytes (p, end); isPlain (*p); p = skipListBytes (p, end))
            ++p;
        out.append (run, (size_t) (p - run));

        if (*p == 0)
            return;

        // A non-plain byte is decoded as a whole UTF-8 character, so a multi-byte character
        // becomes one reference to its code point: 'é' is written as "&#233;".
        juce::CharPointer_UTF8 character (p);
        const auto c = (juce::uint32) character.getAndAdvance();
        p = character.getAddress();

        if (c == 0)
            return;

        switch (c)
        {
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            case '>': out += "&gt;"; break;
            case '<': out += "&lt;"; break;
            // Inside text nodes, newlines and carriage returns stay as they are. In attribute
            // values (changeNewLines) they fall through to the numeric form, so '\n' becomes
            // "&#10;".
            case '\n':
            case '\r':
                if (! changeNewLines)
                {
                    out += (char) c;
                    break;
                }
                [[fallthrough]];
            default:
                out += "&#";
                out += std::to_string ((int) c);
                out += ';';
                break;
        }
    }
}

void appendElement (std::string& out, const juce::XmlElement& e)
{
    if (e.isTextElement())
    {
        // Text nodes keep their newlines; only the reference forms of attribute values change
        // them.
        appendEscaped (out, e.getText(), false);
        return;
    }

    out += '<';
    appendString (out, e.getTagName());

    const int attributes = e.getNumAttributes();
    for (int i = 0; i < attributes; ++i)
    {
        out += ' ';
        appendString (out, e.getAttributeName (i));
        out += "=\"";
        appendEscaped (out, e.getAttributeValue (i), true);
        out += '"';
    }

    // An element with no children closes as "/>", the only child form SingleLineReader accepts.
    if (e.getFirstChildElement() == nullptr)
    {
        out += "/>";
        return;
    }

    out += '>';
    for (auto* child = e.getFirstChildElement(); child != nullptr; child = child->getNextElement())
        appendElement (out, *child);
    out += "</";
    appendString (out, e.getTagName());
    out += '>';
}

/** Whether text nodes sit anywhere in the tree: the library's writer then breaks its single line
    around the elements after them, which is left to the library itself. */
bool holdsText (const juce::XmlElement& e)
{
    // Searches the whole tree recursively; a single text node anywhere sends the whole tree to the
    // library's writer.
    if (e.isTextElement())
        return true;
    for (auto* child = e.getFirstChildElement(); child != nullptr; child = child->getNextElement())
        if (holdsText (*child))
            return true;
    return false;
}
//==============================================================================
bool isNameCharacter (char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == ':'
           || c == '.';
}

bool isSpace (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Expects a code point of at most 0x10ffff that is not a surrogate, which readValue checks before
// calling. For example, 233 gives the bytes 0xC3 0xA9.
void appendUtf8 (std::string& out, juce::uint32 c)
{
    if (c < 0x80)
    {
        out += (char) c;
    }
    else if (c < 0x800)
    {
        out += (char) (0xc0 | (c >> 6));
        out += (char) (0x80 | (c & 0x3f));
    }
    else if (c < 0x10000)
    {
        out += (char) (0xe0 | (c >> 12));
        out += (char) (0x80 | ((c >> 6) & 0x3f));
        out += (char) (0x80 | (c & 0x3f));
    }
    else
    {
        out += (char) (0xf0 | (c >> 18));
        out += (char) (0x80 | ((c >> 12) & 0x3f));
        out += (char) (0x80 | ((c >> 6) & 0x3f));
        out += (char) (0x80 | (c & 0x3f));
    }
}

/** Reads the single-line form; every method returns false at the first thing outside it. */
class SingleLineReader
{
public:
    // elementsLeft is one budget for the whole text, root included, while attributesAllowed
    // applies to each element separately.
    SingleLineReader (const char* text, size_t numBytes, int maxElements, int maxAttributes) noexcept
        : at (text), end (text + numBytes), elementsLeft (maxElements), attributesAllowed (maxAttributes)
    {
    }

    std::unique_ptr<juce::XmlElement> read()
    {
        static constexpr std::string_view header ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
        skipSpace();
        // The header is optional, so text written with or without it reads the same.
        if ((size_t) (end - at) >= header.size() && std::string_view (at, header.size()) == header)
            at += header.size();
        skipSpace();

        std::string_view rootName;
        if (! openTag (rootName))
            return nullptr;

        auto root = std::make_unique<juce::XmlElement> (juce::String::fromUTF8 (rootName.data(), (int) rootName.size()));
        bool closed = false;
        if (! readAttributes (*root, closed))
            return nullptr;

        if (! closed)
        {
            // Children are self-closing elements side by side; prepended last to first at the end,
            // as appending walks the whole list each time.
            std::vector<std::unique_ptr<juce::XmlElement>> children;
            // Reads children until "</". Each child must close with "/>", so a child holding
            // content makes the whole read return null.
            while (! (end - at >= 2 && at[0] == '<' && at[1] == '/'))
            {
                std::string_view name;
                if (! openTag (name))
                    return nullptr;

                children.push_back (std::make_unique<juce::XmlElement> (identifierOf (name)));
                bool childClosed = false;
                if (! readAttributes (*children.back(), childClosed) || ! childClosed)
                    return nullptr;
            }

            at += 2;
            // Uses "<=" so that the byte after the name exists before it is checked for '>'. A
            // root named "Quillon" needs at least the 8 bytes "Quillon>" here.
            if ((size_t) (end - at) <= rootName.size() || std::string_view (at, rootName.size()) != rootName
                || at[rootName.size()] != '>')
                return nullptr;
            at += rootName.size() + 1;

            // Prepending from last to first keeps document order: for A, B, C, it prepends C, then
            // B, then A.
            for (auto child = children.rbegin(); child != children.rend(); ++child)
                root->prependChildElement (child->release());
        }

        skipSpace();
        // Anything but white space after the closing tag rejects the whole text.
        if (at != end)
            return nullptr;
        return root;
    }

private:
    void skipSpace() noexcept
    {
        while (at != end && isSpace (*at))
            ++at;
    }

    std::string_view readName() noexcept
    {
        const auto* start = at;
        while (at != end && isNameCharacter (*at))
            ++at;
        return { start, (size_t) (at - start) };
    }

    /** "<" and a name, within the element count. */
    bool openTag (std::string_view& name) noexcept
    {
        // The budget is counted down before it is checked. With maxElements 3, the fourth "<"
        // fails.
        if (at == end || *at != '<' || --elementsLeft < 0)
            return false;
        ++at;
        name = readName();
        return ! name.empty();
    }

    /** ' name="value"' pairs up to ">" (closed false) or "/>" (closed true). */
    bool readAttributes (juce::XmlElement& element, bool& closed)
    {
        for (int count = 0;; ++count)
        {
            if (end - at >= 2 && at[0] == '/' && at[1] == '>')
            {
                at += 2;
                closed = true;
                return true;
            }
            if (at != end && *at == '>')
            {
                ++at;
                closed = false;
                return true;
            }

            // Attributes must be separated by exactly one space, and no space may come before ">"
            // or "/>".
            if (count >= attributesAllowed || at == end || *at != ' ')
                return false;
            ++at;

            const auto name = readName();
            if (name.empty() || end - at < 2 || at[0] != '=' || at[1] != '"')
                return false;
            at += 2;

            juce::String value;
            if (! readValue (value))
                return false;

            // A repeated name would replace the first value; the library's parser keeps both.
            const int before = element.getNumAttributes();
            element.setAttribute (identifierOf (name), value);
            // An unchanged attribute count means the name was already there, so the text is
            // rejected instead of losing one of the values.
            if (element.getNumAttributes() == before)
                return false;
        }
    }

    /** The name as an identifier. Children repeat the same few names ("PARAM", "id", "value"),
        so the last few are kept instead of being looked up in the shared pool each time. */
    const juce::Identifier& identifierOf (std::string_view name)
    {
        // The four slots are reused in turn. The returned reference stays valid only until that
        // slot is overwritten four new names later, so the caller uses it at once.
        for (const auto& [text, identifier] : recentNames)
            if (text == name)
                return identifier;

        auto& slot = recentNames[nextName];
        nextName = (nextName + 1) % recentNames.size();
        slot.first.assign (name.data(), name.size());
        // The name is not zero-terminated inside the text, so the identifier is built from an
        // explicit start and end.
        slot.second = juce::Identifier (juce::CharPointer_UTF8 (name.data()), juce::CharPointer_UTF8 (name.data() + name.size()));
        return slot.second;
    }

    static bool isPlainValueByte (char c) noexcept
    {
        const auto u = (unsigned char) c;
        // Printable ASCII except the three characters that must be escaped; '>' and '\'' may
        // appear raw.
        return u >= 0x20 && u < 0x7f && c != '"' && c != '&' && c != '<';
    }

    /** Up to the closing quote, decoding the entities the writer uses. */
    bool readValue (juce::String& value)
    {
        const auto* start = at;
        // In the fast path, a value made only of plain bytes and ending at the quote is taken
        // straight from the text, with no decoding copy.
        for (at = skipListBytes (at, end); at != end && isPlainValueByte (*at); at = skipListBytes (at, end))
            ++at;

        if (at != end && *at == '"')
        {
            value = juce::String::fromUTF8 (start, (int) (at - start));
            ++at;
            return true;
        }

        // The slow path starts from the plain bytes already scanned and decodes the rest one piece
        // at a time.
        std::string decoded (start, at);
        while (at != end && *at != '"')
        {
            if (isPlainValueByte (*at))
            {
                decoded += *at++;
                continue;
            }
            if (*at != '&')
                return false;

            const std::string_view rest (at, (size_t) (end - at));
            bool named = false;
            for (const auto& [entity, character] : { std::pair<std::string_view, char> { "&amp;", '&' },
                                                     { "&quot;", '"' }, { "&apos;", '\'' }, { "&lt;", '<' }, { "&gt;", '>' } })
                if (rest.substr (0, entity.size()) == entity)
                {
                    decoded += character;
                    at += entity.size();
                    named = true;
                    break;
                }
            if (named)
                continue;

            // "&#" and up to seven decimal digits of a character other than zero or a surrogate.
            if (rest.size() < 4 || rest[1] != '#')
                return false;
            juce::uint32 code = 0;
            size_t i = 2;
            // The condition i < 9 allows at most seven digits, so the code can reach 9999999 and
            // cannot overflow. For "&#10;" the loop stops at ';' with i = 4 and code 10, and the
            // pointer then moves 5 bytes.
            for (; i < rest.size() && i < 9 && rest[i] >= '0' && rest[i] <= '9'; ++i)
                code = code * 10 + (juce::uint32) (rest[i] - '0');
            if (i == 2 || i >= rest.size() || rest[i] != ';' || code == 0 || code > 0x10ffff
                || (code >= 0xd800 && code <= 0xdfff))
                return false;
            appendUtf8 (decoded, code);
            at += i + 1;
        }

        // A value with no closing quote rejects the text.
        if (at == end)
            return false;
        ++at;
        value = juce::String::fromUTF8 (decoded.data(), (int) decoded.size());
        return true;
    }

    const char* at;
    const char* const end;
    int elementsLeft;
    const int attributesAllowed;
    std::array<std::pair<std::string, juce::Identifier>, 4> recentNames;
    size_t nextName = 0;
};
} // namespace

std::unique_ptr<juce::XmlElement> readSingleLineText (const char* utf8, size_t numBytes, int maxElements, int maxAttributes)
{
    // A null pointer reads as null, the same as any text outside the form.
    if (utf8 == nullptr)
        return nullptr;
    return SingleLineReader (utf8, numBytes, maxElements, maxAttributes).read();
}

std::string singleLineText (const juce::XmlElement& element, bool withHeader)
{
    // Trees with text nodes are written by the library's own writer, so their line breaks match
    // the library's exactly.
    if (holdsText (element))
    {
        auto format = juce::XmlElement::TextFormat().singleLine();
        if (! withHeader)
            format = format.withoutHeader();
        // The stream starts with 131072 bytes reserved, the same capacity as the string in the
        // direct path below.
        juce::MemoryOutputStream stream (1 << 17);
        element.writeTo (stream, format);
        return std::string (static_cast<const char*> (stream.getData()), stream.getDataSize());
    }

    std::string out;
    out.reserve (1 << 17);
    // A single space after the header separates it from the root tag; the reader's skipSpace
    // accepts it.
    if (withHeader)
        out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";
    appendElement (out, element);
    return out;
}

void writeBinaryBlock (const juce::XmlElement& element, juce::MemoryBlock& destData)
{
    // This value identifies the block as the library's binary XML form; it is written as is, in
    // the first four bytes.
    constexpr juce::uint32 magicXmlNumber = 0x21324356;
    const auto text = singleLineText (element, true);

    // Example: a 100-byte text gives a 109-byte block, with the magic number in bytes 0 to 3, the
    // length 100 in bytes 4 to 7, the text from byte 8 to 107 and a zero at byte 108. The stored
    // length leaves the zero out.
    destData.setSize (8 + text.size() + 1, false);
    auto* bytes = static_cast<char*> (destData.getData());
    // Writes each byte by shifting, so the block comes out little-endian whatever the host's byte
    // order.
    const auto writeLittle = [] (char* at, juce::uint32 v)
    {
        for (int k = 0; k < 4; ++k)
            at[k] = (char) ((v >> (8 * k)) & 0xff);
    };
    writeLittle (bytes, magicXmlNumber);
    writeLittle (bytes + 4, (juce::uint32) text.size());
    std::memcpy (bytes + 8, text.data(), text.size());
    bytes[8 + text.size()] = 0;
}

} // namespace ql::stateDocument
