#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace ql::stateDocument
{

/** An element as the library writes it on one line (XmlElement::writeTo with a single-line
    format, with or without the XML header), byte for byte, but a run of plain characters at a
    time instead of a stream call per character. */
std::string singleLineText (const juce::XmlElement& element, bool withHeader);

/** singleLineText of `root` with the children of `children` added after its own, each as the
    library converts a tree to XML (ValueTree::createXml), except those `leaveOut` (if given)
    names. Written from the tree directly, without building their elements. */
std::string singleLineText (const juce::XmlElement& root, const juce::ValueTree& children,
                            const std::function<bool (const juce::ValueTree&)>& leaveOut, bool withHeader);

/** What the library's parser makes of `numBytes` of text in the form singleLineText writes (with
    or without its header, white space around it): one element whose children are elements with
    attributes only, nothing else, every character a printable ASCII one or one of the entities the
    writer uses. Null for text in any other form, which is then the library parser's to read, and
    for more than `maxElements` elements or `maxAttributes` attributes on one element. Reads the
    text once, without the library parser's character-by-character decoding. */
std::unique_ptr<juce::XmlElement> readSingleLineText (const char* utf8, size_t numBytes, int maxElements, int maxAttributes);

/** A host state block holding the element: the library's binary XML block (magic number,
    length, the single-line text with its header, a terminating zero). */
void writeBinaryBlock (const juce::XmlElement& element, juce::MemoryBlock& destData);

/** The same block of text in that form, written by singleLineText with its header. */
void writeBinaryBlock (const std::string& text, juce::MemoryBlock& destData);

} // namespace ql::stateDocument
