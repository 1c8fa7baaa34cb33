// The state's own XML writer against the library's: the same bytes for whatever a document can
// hold, and the same host block.

#include "state/DocumentText.h"

#include "support/JuceEnvironment.h"

#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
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
    root->setAttribute ("plain", "0.500,-0.125,1.000 (a+b)=c; [x]|{y}~%*!?$#@/\\'");
    root->setAttribute ("markup", "a & b < c > d \"quoted\"");
    root->setAttribute ("lines", "one\ntwo\rthree\tfour");
    root->setAttribute ("unicode", juce::String::fromUTF8 ("Caf\xc3\xa9 \xe2\x99\xaa \xf0\x9f\x8e\xb5 \xc3\x9f"));
    root->setAttribute ("empty", "");
    root->setAttribute ("control", juce::String::charToString (1) + juce::String::charToString (127) + "x");
    auto* param = root->createNewChildElement ("PARAM");
    param->setAttribute ("id", "echoTime");
    param->setAttribute ("value", 2.0);
    root->createNewChildElement ("EMPTY");
    root->createNewChildElement ("DEEP")->createNewChildElement ("DEEPER")->setAttribute ("v", "&");
    return root;
}
} // namespace

TEST (DocumentText, WritesTheLibrarysBytes)
{
    const auto doc = awkwardDocument();
    for (const bool header : { true, false })
        EXPECT_EQ (ql::stateDocument::singleLineText (*doc, header), libraryText (*doc, header)) << header;

    // Text between elements: the library's own layout, whatever it is.
    auto mixed = awkwardDocument();
    mixed->addTextElement ("some <text>\n");
    mixed->createNewChildElement ("AFTER")->setAttribute ("long", juce::String::repeatedString ("x", 80));
    EXPECT_EQ (ql::stateDocument::singleLineText (*mixed, false), libraryText (*mixed, false));

    const juce::XmlElement bare ("A");
    EXPECT_EQ (ql::stateDocument::singleLineText (bare, true), libraryText (bare, true));
}

TEST (DocumentText, HostBlocksMatchTheLibrarysAndReadBack)
{
    const auto doc = awkwardDocument();
    juce::MemoryBlock ours, library;
    ql::stateDocument::writeBinaryBlock (*doc, ours);
    juce::AudioProcessor::copyXmlToBinary (*doc, library);
    EXPECT_EQ (ours, library);

    // The processor's own block is read back by the library's reader as the same document.
    QuillonAudioProcessor p (QuillonAudioProcessor::Edition::instrument);
    juce::MemoryBlock block;
    p.getStateInformation (block);
    const auto read = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (read, nullptr);
    EXPECT_EQ (ql::stateDocument::singleLineText (*read, false), ql::stateDocument::singleLineText (*p.stateXml (false), false));
}
