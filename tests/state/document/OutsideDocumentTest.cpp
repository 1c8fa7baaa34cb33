// The check of document text from outside: what XML writers produce passes; nesting, element and
// attribute counts past their bounds, declarations and entities that could hide nesting, and text
// the parser would only read after an error of its own are refused before any tree is built.

#include "state/OutsideDocument.h"

#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
using ql::stateDocument::isParsableOutsideText;
using ql::stateDocument::maxOutsideDepth;

// Passes size() rather than relying on a terminating zero, so any zero byte inside the text and
// everything after it lie within the range the check is given.
bool parsable (const std::string& text)
{
    return isParsableOutsideText (text.data(), text.size());
}

// Builds `depth` opening tags, each with one attribute, then the same number of closing tags; for
// example, depth 2 gives <a x="1"><a x="1"></a></a>. The text is always balanced, so only its
// depth decides whether it passes.
std::string nestedText (int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<a x=\"1\">";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return text;
}

TEST (OutsideDocument, WritersOutputPasses)
{
    juce::XmlElement root ("Quillon");
    // The writer escapes these quotes, angle brackets, ampersands and the control byte, so the
    // check must accept the escaped forms it produces.
    root.setAttribute ("odd", "a > b, c < d, \"quoted\" 'single' & /> </x> <!-- --> \t\n\x01");
    auto* child = root.createNewChildElement ("PARAM");
    child->setAttribute ("id", "x");
    child->setAttribute ("value", 0.5);
    child->addTextElement ("text with <tags> & ampersands");
    root.createNewChildElement ("Empty");

    // Both the default indented layout and the single-line layout are tried, so line breaks and
    // indentation between tags must not matter.
    for (const auto& format : { juce::XmlElement::TextFormat(), juce::XmlElement::TextFormat().singleLine() })
    {
        const auto text = root.toString (format).toStdString();
        EXPECT_TRUE (parsable (text)) << text;
        // Passing the check is not enough here: the parse must also return a tree.
        EXPECT_NE (ql::stateDocument::parseOutsideText (text.data(), text.size()), nullptr);
    }

    // The depth bound is inclusive: exactly maxOutsideDepth levels pass and one more is refused.
    EXPECT_TRUE (parsable (nestedText (maxOutsideDepth)));
    EXPECT_FALSE (parsable (nestedText (maxOutsideDepth + 1)));
}

TEST (OutsideDocument, BoundsTheNumberOfElementsAndAttributes)
{
    using ql::stateDocument::maxOutsideAttributes;
    using ql::stateDocument::maxOutsideElements;

    const auto flat = [] (int children, const char* child)
    {
        std::string text ("<r>");
        for (int i = 0; i < children; ++i)
            text += child;
        return text + "</r>";
    };
    // Counting the root, the passing text holds maxOutsideElements elements and the refused one
    // holds one more.
    EXPECT_TRUE (parsable (flat (maxOutsideElements - 1, "<PARAM id=\"x\" value=\"1\"/>")));
    EXPECT_FALSE (parsable (flat (maxOutsideElements, "<PARAM id=\"x\" value=\"1\"/>")));
    // CDATA sections count against the same bound, so a flood of them is refused just like a flood
    // of elements.
    EXPECT_FALSE (parsable (flat (maxOutsideElements, "<![CDATA[x]]>")));

    const auto withAttributes = [] (int n)
    {
        std::string text ("<r");
        for (int i = 0; i < n; ++i)
            text += " a" + std::to_string (i) + "=\"1\"";
        return text + "/>";
    };
    // The attribute bound on a single element is inclusive in the same way.
    EXPECT_TRUE (parsable (withAttributes (maxOutsideAttributes)));
    EXPECT_FALSE (parsable (withAttributes (maxOutsideAttributes + 1)));
}

TEST (OutsideDocument, RefusesWhatCouldHideOrForceNesting)
{
    // One level past the bound. It is placed after several malformed constructs, so each of those
    // cases shows the construct is refused on its own.
    const std::string deep = nestedText (maxOutsideDepth + 1);
    const struct
    {
        const char* what;
        std::string text;
        bool parsable;
    } cases[] {
        { "comments, instructions and CDATA are skipped",
          "<?xml version=\"1.0\"?><!-- <a><a><a> --><r><?pi <a><a> ?><![CDATA[<a><a><a><a><a><a><a><a><a>]]></r>", true },
        { "self-closing tags do not nest", "<r>" + std::string (1000, ' ') + "<a/><a /><a x='1'/></r>", true },
        { "standard entities", "<r a=\"&amp;&lt;&gt;&quot;&apos;&#60;&#x3c;\">&lt;a&gt;</r>", true },
        { "document type", "<!DOCTYPE r [<!ENTITY e \"<a>\">]><r>&e;</r>", false },
        { "other declaration", "<r><!ELEMENT a ANY></r>", false },
        { "named entity", "<r>&e;</r>", false },
        { "entity reaching past markup", "<r>&</a>;" + deep + "</r>", false },
        { "entity in a value", "<r a=\"&x\"/>", false },
        { "closing tag with nothing open", "</a></a></a>" + deep, false },
        { "unquoted value", "<r a=b>" + deep + "</r>", false },
        { "stray quote", "<r \">" + deep + "\"/>", false },
        { "markup in a value", "<r a=\"<a>\"/>", false },
        { "missing name", "<r>< >", false },
        { "cut short in a tag", "<r a=\"1", false },
        { "cut short in a comment", "<r><!-- ", false },
        { "deep after a zero byte", std::string ("<r/>") + '\0' + deep, true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (parsable (c.text), c.parsable) << c.what;

    const std::string oversized (ql::stateDocument::maxOutsideTextBytes + 1, ' ');
    // A text one byte over maxOutsideTextBytes is refused even though it is only spaces, and a
    // null pointer with zero length is refused.
    EXPECT_FALSE (parsable (oversized));
    EXPECT_FALSE (isParsableOutsideText (nullptr, 0));
}

TEST (OutsideDocument, FilesAreReadOnlyWhenRegularAndSmallEnough)
{
    testaudio::TempHome home;
    const auto folder = home.home();

    const auto good = folder.getChildFile ("good.xml");
    // A UTF-8 byte order mark precedes the root; sizeof minus one leaves out the terminating zero,
    // so the file holds only the mark and the element.
    const char withByteOrderMark[] = "\xef\xbb\xbf<Quillon a=\"1\"/>";
    ASSERT_TRUE (good.replaceWithData (withByteOrderMark, sizeof (withByteOrderMark) - 1));
    const auto parsed = ql::stateDocument::parseOutsideFile (good);
    ASSERT_NE (parsed, nullptr);
    EXPECT_EQ (parsed->getStringAttribute ("a"), "1");

    const auto pipe = folder.getChildFile ("pipe.xml");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0); // would block if opened

    const auto big = folder.getChildFile ("big.xml");
    {
        juce::FileOutputStream out (big);
        ASSERT_TRUE (out.openedOk());
        out << "<Quillon a=\"";
    }
    // Truncate pads the file with zero bytes to one past maxOutsideTextBytes, so only its size can
    // cause the refusal.
    ASSERT_EQ (::truncate (big.getFullPathName().toRawUTF8(), (off_t) ql::stateDocument::maxOutsideTextBytes + 1), 0);

    // A pipe, an oversized file, a folder and a missing path must each give nullptr.
    for (const auto& file : { pipe, big, folder, folder.getChildFile ("missing.xml") })
        EXPECT_EQ (ql::stateDocument::parseOutsideFile (file), nullptr) << file.getFullPathName();
}
} // namespace
