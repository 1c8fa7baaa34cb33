#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

/** State documents that come from outside the program (a host's state block, a user's preset
    file) are checked on their text before any tree is built from them. The framework's XML parser,
    the tree conversions and the element destructor all recurse once per level of nesting, so a
    deeply nested document would exhaust the stack of whatever thread reads it, and a huge one
    would stall it. Any thread; allocates.
*/
namespace ql::stateDocument
{

/** Most bytes of document text read from outside. Real documents are a few hundred kilobytes. */
inline constexpr size_t maxOutsideTextBytes = 16u * 1024u * 1024u;

/** Deepest element nesting accepted from outside. The state format nests two levels (the root and
    its "PARAM" children); the rest is room for what older or foreign writers may add. */
inline constexpr int maxOutsideDepth = 8;

/** Most elements (and CDATA sections) in a document from outside, and most attributes on one
    element. A state document has about 310 elements and 70 attributes on its root. The framework
    appends children and attributes by walking its lists, so tens of thousands of them would make
    every later save of the state take seconds. */
inline constexpr int maxOutsideElements = 4096;
inline constexpr int maxOutsideAttributes = 1024;

/** Whether `numBytes` of UTF-8 text may be parsed: not longer than maxOutsideTextBytes, elements
    nested no deeper than maxOutsideDepth, no more elements and attributes than the bounds above,
    and no document type or other "<!" declaration (whose entities could expand into nesting the
    text does not show). Comments, CDATA sections, processing instructions and quoted attribute
    values are skipped as the parser skips them. */
bool isParsableOutsideText (const char* utf8, size_t numBytes) noexcept;

/** Parses outside document text once isParsableOutsideText allows it; null when it does not, or
    when the text is not a well-formed document. A zero byte ends the text. */
std::unique_ptr<juce::XmlElement> parseOutsideText (const char* utf8, size_t numBytes);

/** parseOutsideText for a file: null for a missing file, a folder or anything else that is not a
    regular file, a file larger than maxOutsideTextBytes, or text parseOutsideText refuses. */
std::unique_ptr<juce::XmlElement> parseOutsideFile (const juce::File& file);

} // namespace ql::stateDocument
