// The state's own XML writer against the library's: the same bytes for whatever a document can
// hold, and the same host block.

#include "state/DocumentText.h"
#include "state/OutsideDocument.h"

#include "support/JuceEnvironment.h"

#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace
{
// Reference bytes from the library's own writer in single-line form, with or without the XML
// header; returned as raw bytes so the comparisons below are byte for byte rather than through a
// string conversion.
std::string libraryText (const juce::XmlElement& e, bool withHeader)
{
    auto format = juce::XmlElement::TextFormat().singleLine();
    if (! withHeader)
        format = format.withoutHeader();
    juce::MemoryOutputStream out;
    e.writeTo (out, format);
    return std::string (static_cast<const char*> (out.getData()), out.getDataSize());
}

/** A document with every kind of character an attribute can carry, nested and empty elements. */
std::unique_ptr<juce::XmlElement> awkwardDocument()
{
    auto root = std::make_unique<juce::XmlElement> ("Quillon");
    // Punctuation a number list never holds, to check that characters needing no escape pass
    // through both writers alike.
    root->setAttribute ("plain", "0.500,-0.125,1.000 (a+b)=c; [x]|{y}~%*!?$#@/\\'");
    root->setAttribute ("markup", "a & b < c > d \"quoted\"");
    root->setAttribute ("lines", "one\ntwo\rthree\tfour");
    root->setAttribute ("unicode", juce::String::fromUTF8 ("Caf\xc3\xa9 \xe2\x99\xaa \xf0\x9f\x8e\xb5 \xc3\x9f"));
    root->setAttribute ("empty", "");
    // Characters 1 and 127 lie outside the printable range, so both writers must handle them the
    // same way.
    root->setAttribute ("control", juce::String::charToString (1) + juce::String::charToString (127) + "x");
    auto* param = root->createNewChildElement ("PARAM");
    param->setAttribute ("id", "echoTime");
    // Set through the numeric overload, so the text the library makes of a double is compared too.
    param->setAttribute ("value", 2.0);
    root->createNewChildElement ("EMPTY");
    // A grandchild holding an ampersand: nesting deeper than the root's children, with an escape
    // inside it.
    root->createNewChildElement ("DEEP")->createNewChildElement ("DEEPER")->setAttribute ("v", "&");
    return root;
}
} // namespace

TEST (DocumentText, WritesTheLibrarysBytes)
{
    const auto doc = awkwardDocument();
    // Both header forms, since a host block and a preset file may differ in whether they carry
    // one.
    for (const bool header : { true, false })
        EXPECT_EQ (ql::stateDocument::singleLineText (*doc, header), libraryText (*doc, header)) << header;

    // Text between elements: the library's own layout, whatever it is.
    auto mixed = awkwardDocument();
    // Text content plus a long attribute: the own writer must give exactly what the library gives
    // here as well.
    mixed->addTextElement ("some <text>\n");
    mixed->createNewChildElement ("AFTER")->setAttribute ("long", juce::String::repeatedString ("x", 80));
    EXPECT_EQ (ql::stateDocument::singleLineText (*mixed, false), libraryText (*mixed, false));

    // An element with no attributes or children, the smallest document.
    const juce::XmlElement bare ("A");
    EXPECT_EQ (ql::stateDocument::singleLineText (bare, true), libraryText (bare, true));
}

TEST (DocumentText, HostBlocksMatchTheLibrarysAndReadBack)
{
    const auto doc = awkwardDocument();
    juce::MemoryBlock ours, library;
    // The whole block is compared, so the magic, the length word and the closing zero byte must
    // match as well as the text.
    ql::stateDocument::writeBinaryBlock (*doc, ours);
    juce::AudioProcessor::copyXmlToBinary (*doc, library);
    EXPECT_EQ (ours, library);

    // The processor's own block is read back by the library's reader as the same document.
    QuillonAudioProcessor p (QuillonAudioProcessor::Edition::instrument);
    juce::MemoryBlock block;
    p.getStateInformation (block);
    const auto read = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (read, nullptr);
    // The host block must carry the same document as the state's non-key XML.
    EXPECT_EQ (ql::stateDocument::singleLineText (*read, false), ql::stateDocument::singleLineText (*p.stateXml (false), false));
}

//==============================================================================
namespace
{
// The bounds handed to the own reader; the tests below probe exactly these counts.
constexpr int manyElements = 4096;
constexpr int manyAttributes = 1024;

std::unique_ptr<juce::XmlElement> readOwn (const std::string& text)
{
    // A null result means the own reader did not take the text, leaving it to the library.
    return ql::stateDocument::readSingleLineText (text.data(), text.size(), manyElements, manyAttributes);
}

/** The same tag, attributes (names, values, order) and children as the library's parse. */
void expectSameAsLibrary (const juce::XmlElement& ours, const std::string& text)
{
    const auto library = juce::parseXML (juce::String::fromUTF8 (text.data(), (int) text.size()));
    ASSERT_NE (library, nullptr) << text.substr (0, 200);
    // False means attribute order counts, so the own reader must keep the written order; the
    // written texts are then compared as well.
    EXPECT_TRUE (ours.isEquivalentTo (library.get(), false)) << text.substr (0, 200);
    EXPECT_EQ (ql::stateDocument::singleLineText (ours, false), ql::stateDocument::singleLineText (*library, false));
}

std::string processorText()
{
    QuillonAudioProcessor p (QuillonAudioProcessor::Edition::instrument);
    juce::MemoryBlock block;
    p.getStateInformation (block);
    // Skips the 4-byte magic and the 4-byte length, and drops the closing zero: a 109-byte block
    // gives 100 bytes of text.
    return std::string (static_cast<const char*> (block.getData()) + 8, block.getSize() - 9);
}
} // namespace

TEST (DocumentText, OwnReaderGivesTheLibrarysElementForTheWrittenForm)
{
    auto doc = awkwardDocument();
    // The own reader takes only the root and its flat children.
    doc->deleteAllChildElementsWithTagName ("DEEP"); // nesting below the children is not the written form
    // A path with spaces and a two-byte UTF-8 character, as a sample file path would be written.
    doc->createNewChildElement ("PARAM")->setAttribute ("path", "/tmp/a b/\xc3\xa9.wav");

    // Forms the writer can give: with or without a header, surrounded by whitespace, empty or
    // open-close elements, character references and an unescaped greater-than sign inside a value.
    const std::string written[] = {
        processorText(),
        ql::stateDocument::singleLineText (*doc, true),
        ql::stateDocument::singleLineText (*doc, false),
        " \n\t" + ql::stateDocument::singleLineText (*doc, true) + " \r\n",
        "<A/>",
        "<A x=\"1\"></A>",
        "<A x=\"&#233;&#10;&#128512;&apos;&amp;&quot;&lt;&gt;\"><B/><B y=\"\"/></A>",
        "<A x=\"a > b\"/>",
    };
    for (const auto& text : written)
    {
        const auto ours = readOwn (text);
        ASSERT_NE (ours, nullptr) << text.substr (0, 200);
        expectSameAsLibrary (*ours, text);
    }
}

TEST (DocumentText, OwnReaderLeavesEveryOtherFormToTheLibrary)
{
    // Each is refused: comments, text, deeper nesting, duplicate attributes, single quotes,
    // irregular spacing, raw non-ASCII, tab or less-than in a value, unknown, uppercase,
    // hexadecimal, out-of-range or unterminated references, mismatched or missing closings,
    // trailing content, and prologs.
    const std::string others[] = {
        "",
        "   ",
        "<!-- c --><A/>",
        "<A/><!-- after -->",
        "<A>text</A>",
        "<A><B/> <B/></A>",
        "<A><B><C/></B></A>",
        "<A><B></B></A>",
        "<A x=\"1\" x=\"2\"/>",
        "<A x='1'/>",
        "<A x = \"1\"/>",
        "<A  x=\"1\"/>",
        "<A x=\"1\"y=\"2\"/>",
        "<A x=\"caf\xc3\xa9\"/>",
        "<A x=\"tab\there\"/>",
        "<A x=\"a < b\"/>",
        "<A x=\"&nbsp;\"/>",
        "<A x=\"&AMP;\"/>",
        "<A x=\"&#x41;\"/>",
        "<A x=\"&#0;\"/>",
        "<A x=\"&#55296;\"/>",
        "<A x=\"&#1114112;\"/>",
        "<A x=\"&#12345678;\"/>",
        "<A x=\"&#65\"/>",
        "<A x=\"&\"/>",
        "<A></B>",
        "<A></AB>",
        "<A/>trailing",
        "<A/><B/>",
        "<A x=\"1\"",
        "<A x=\"1",
        "<A><B/>",
        "<A><B",
        "<?xml version=\"1.0\"?><A/>",
        "<!DOCTYPE A><A/>",
        "< A/>",
        "<A x=\"1\"/ >",
    };
    for (const auto& text : others)
        EXPECT_EQ (readOwn (text), nullptr) << text;

    // Counts beyond the bounds; exactly at them the text is read.
    std::string children = "<A>";
    // Starting at 1, the root plus 4095 children makes exactly 4096 elements; one more child is
    // over the bound.
    for (int i = 1; i < manyElements; ++i)
        children += "<B/>";
    EXPECT_NE (readOwn (children + "</A>"), nullptr);
    EXPECT_EQ (readOwn (children + "<B/></A>"), nullptr);

    std::string attributes = "<A";
    // Exactly 1024 attributes are read; adding z makes 1025, which is refused.
    for (int i = 0; i < manyAttributes; ++i)
        attributes += " a" + std::to_string (i) + "=\"\"";
    EXPECT_NE (readOwn (attributes + "/>"), nullptr);
    EXPECT_EQ (readOwn (attributes + " z=\"\"/>"), nullptr);
}

TEST (DocumentText, OwnReaderNeverDiffersFromTheCheckedLibraryPath)
{
    // Damaged copies of a real block: whatever the own reader accepts, the outside-text check
    // accepts too and the library reads the same.
    const auto original = processorText();
    // A fixed seed for a linear congruential step in wrapping 32-bit arithmetic, so every run
    // damages the text the same way.
    std::uint32_t x = 2024;
    const auto next = [&x] { return x = x * 1664525u + 1013904223u; };
    const char replacements[] = { '"', '<', '>', '/', '&', ' ', '=', 'x', '\0', '\n', ';', '#', '9' };

    int accepted = 0;
    for (int round = 0; round < 300; ++round)
    {
        auto text = original;
        // One to three edits per round, each replacing one byte, erasing one to four bytes, or
        // cutting the text at a random offset.
        for (int edits = 1 + (int) (next() % 3); --edits >= 0 && ! text.empty();)
        {
            const auto at = (size_t) (next() % text.size());
            switch (next() % 3)
            {
                case 0:  text[at] = replacements[next() % sizeof (replacements)]; break;
                case 1:  text.erase (at, 1 + next() % 4); break;
                default: text.resize (at); break;
            }
        }

        // A replacement may put in a zero byte; the own reader and the library are given only the
        // text before it, and npos keeps the whole text.
        const auto zero = text.find ('\0');
        const auto ours = readOwn (text.substr (0, zero));
        if (ours == nullptr)
            continue;

        ++accepted;
        // The outside-text check gets the full text, including anything past a zero byte.
        EXPECT_TRUE (ql::stateDocument::isParsableOutsideText (text.data(), text.size()));
        expectSameAsLibrary (*ours, text.substr (0, zero));
    }
    // A floor on accepted rounds, so the comparison is not passed by the reader refusing every
    // damaged text.
    EXPECT_GT (accepted, 30); // edits inside values keep the form
}

TEST (DocumentText, ListBytesBesideOtherCharactersAtEveryOffset)
{
    // Runs of list bytes are taken a word at a time; a character that is escaped or refused must
    // still be seen wherever it falls within or after a word.
    const char* const others[] = { "&", "<", ">", "\"", "\n", "\xc3\xa9", ":", "A", " ", "+", "`" };
    for (const char* other : others)
    {
        for (int before = 0; before <= 17; ++before)
        {
            // Prefixes of 0 to 17 list bytes put the other character at every offset from 0 to 17
            // within the run.
            const auto list = std::string ("0.5,-1.25/9876543210").substr (0, (size_t) before);
            // More list bytes follow, so the scan must take up the run again after the other
            // character.
            const auto value = juce::String::fromUTF8 ((list + other + "0.125,0.25,0.5,1.0").c_str());
            juce::XmlElement doc ("Quillon");
            doc.setAttribute ("v", value);
            // The same value both as a root attribute and on a child, covering both places the
            // reader takes values from.
            doc.createNewChildElement ("PARAM")->setAttribute ("value", value);

            const auto text = ql::stateDocument::singleLineText (doc, true);
            // ASSERT stops at the first offset and character that differ, named in the message.
            ASSERT_EQ (text, libraryText (doc, true)) << before << " " << other;
            const auto ours = readOwn (text);
            ASSERT_NE (ours, nullptr) << before << " " << other;
            expectSameAsLibrary (*ours, text);
        }
    }
}
