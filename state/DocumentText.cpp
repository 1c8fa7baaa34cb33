#include "state/DocumentText.h"

#include <array>
#include <cstring>

namespace ql::stateDocument
{

namespace
{
/** The characters the library writes as they are; every other one is escaped. */
constexpr std::array<bool, 128> plainCharacters = []
{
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
    return u < 128 && plainCharacters[u];
}

void appendString (std::string& out, const juce::String& text)
{
    out.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

void appendEscaped (std::string& out, const juce::String& text, bool changeNewLines)
{
    const char* p = text.toRawUTF8();

    for (;;)
    {
        const char* run = p;
        while (isPlain (*p))
            ++p;
        out.append (run, (size_t) (p - run));

        if (*p == 0)
            return;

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
    if (e.isTextElement())
        return true;
    for (auto* child = e.getFirstChildElement(); child != nullptr; child = child->getNextElement())
        if (holdsText (*child))
            return true;
    return false;
}
} // namespace

std::string singleLineText (const juce::XmlElement& element, bool withHeader)
{
    if (holdsText (element))
    {
        auto format = juce::XmlElement::TextFormat().singleLine();
        if (! withHeader)
            format = format.withoutHeader();
        juce::MemoryOutputStream stream (1 << 17);
        element.writeTo (stream, format);
        return std::string (static_cast<const char*> (stream.getData()), stream.getDataSize());
    }

    std::string out;
    out.reserve (1 << 17);
    if (withHeader)
        out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";
    appendElement (out, element);
    return out;
}

void writeBinaryBlock (const juce::XmlElement& element, juce::MemoryBlock& destData)
{
    constexpr juce::uint32 magicXmlNumber = 0x21324356;
    const auto text = singleLineText (element, true);

    destData.setSize (8 + text.size() + 1, false);
    auto* bytes = static_cast<char*> (destData.getData());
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
