#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace ql::stateDocument
{

/** An element as the library writes it on one line (XmlElement::writeTo with a single-line
    format, with or without the XML header), byte for byte, but a run of plain characters at a
    time instead of a stream call per character. */
std::string singleLineText (const juce::XmlElement& element, bool withHeader);

/** A host state block holding the element: the library's binary XML block (magic number,
    length, the single-line text with its header, a terminating zero). */
void writeBinaryBlock (const juce::XmlElement& element, juce::MemoryBlock& destData);

} // namespace ql::stateDocument
