#pragma once

#include "processor/PluginProcessor.h"

#include <juce_core/juce_core.h>

/** What the state document's writer, reader, migrations and undo history share: the versions the
    writer stamps, the parameters the comparison key leaves out, and the small readers of document
    attributes and parameters by ID. Message thread or the host's state thread, under the
    processor's state lock.
*/
namespace ql::stateDocument
{

/** Version of the encoding of the grid offset ("offset" as an index with on-grid at 11). */
inline constexpr int currentOffsetModel = 2;

/** Version of the lane data; older documents are converted step by step while read. */
inline constexpr int currentLaneModel = 6;

/** How far a parameter is kept at its current value when the state changes under it. Each reach
    includes the ones before it. */
enum class Kept
{
    byUndo,    // performance, not the preset: outside the comparison key, left alone by undo
    byPresets, // host, trigger and output settings: an embedded preset file leaves them too
    byInit     // the build length: Init leaves it too (and every slot parameter)
};

struct KeptParameter
{
    const char* id;
    Kept reach;
};

/** Every parameter that some change of state leaves alone, and how far. */
inline constexpr KeptParameter keptParameters[] {
    { "build", Kept::byUndo },        { "preview", Kept::byUndo },       { "midiOnly", Kept::byUndo },
    { "tempo", Kept::byUndo },        { "trigMode", Kept::byPresets },   { "trigThresh", Kept::byPresets },
    { "offset", Kept::byPresets },    { "macroMode", Kept::byPresets },  { "input", Kept::byPresets },
    { "fxMode", Kept::byPresets },    { "startBar", Kept::byPresets },   { "buildOn", Kept::byPresets },
    { "out", Kept::byPresets },       { "limOn", Kept::byPresets },      { "ceiling", Kept::byPresets },
    { "length", Kept::byInit },
};

/** Whether the change that `reach` names leaves this parameter alone: the parameters of the table
    up to that reach (for Init also every slot parameter). */
bool isKept (const juce::String& parameterId, Kept reach);

/** The parameters that are not part of the comparison key (and that undo leaves alone). */
inline bool isKeptOutOfKey (const juce::String& parameterId) { return isKept (parameterId, Kept::byUndo); }

/** Whether the comparison key leaves out a child of the parameter tree. */
inline bool isKeptOutOfKey (const juce::ValueTree& parameter) { return isKeptOutOfKey (parameter.getProperty ("id").toString()); }

/** Root attributes of the full state that the comparison key leaves out: the preset row, the
    theme and the lock groups. */
inline constexpr const char* fullStateOnlyAttributes[] { "preset", "presetName", "presetCategory", "theme", "locks" };

/** Root attributes that only the host's block carries, never a preset file or the key: the
    learned controllers, and the mark of edits that were not saved when the host saved. */
inline constexpr const char* midiMapAttribute = "midiMap";
inline constexpr const char* editedAttribute = "edited";

/** The comparison key of a state root in its key form and the parameter tree it was made from:
    the root on one line, without the XML header, with the parameters the key leaves out left out. */
juce::String keyText (const juce::XmlElement& keyRoot, const juce::ValueTree& parameters);

/** An integer attribute, saturating, or `fallback` when the attribute is absent. */
int integerAttribute (const juce::XmlElement& xml, const juce::String& name, int fallback);

/** A number attribute (0 when it is unreadable or does not fit a float), or `fallback` when absent. */
float floatAttribute (const juce::XmlElement& xml, const juce::String& name, float fallback);

/** The first child element, of any tag, whose "id" is `id`; null when none. */
const juce::XmlElement* childWithId (const juce::XmlElement& xml, const juce::String& id);

/** A parameter's plain value; 0 for an ID the layout lacks. */
float parameterValue (QuillonAudioProcessor& p, const juce::String& id);

/** Sets a parameter by ID to a plain value with host notification; a missing ID is skipped. */
void setParameterValue (QuillonAudioProcessor& p, const juce::String& id, float plainValue);

/** Whether a sample path named by a document may be opened: an absolute path of a regular file (no
    folder, device or pipe) with an extension one of `formats` reads. */
bool isOpenableSample (const juce::AudioFormatManager& formats, const juce::String& path);

/** Whether a parameter's value text reads as a number no parameter can take: infinite, NaN, or
    too large for a float. */
bool isUnusableValue (const juce::String& valueText);

/** For a document from outside (a host's block, a user's preset file): every "PARAM" child whose
    value is unusable gets its parameter's default instead, so the document never brings a NaN to
    a parameter or to a later save. Children of IDs the layout lacks lose the value. */
void defaultUnusableValues (const QuillonAudioProcessor& p, juce::XmlElement& document);

//==============================================================================
// Conversions of older documents, applied by the reader in this order (StateMigrations.cpp). The
// reader hands over its processor's model where a conversion rewrites lane values or switches.

/** Rewrites the "offset" values of a document copy written before on-grid moved to index 11. */
void convertOffsets (juce::XmlElement& parameters);

/** Lane switches and the Dry/Wet line switch kept as attributes, before they were parameters. */
void readLegacyLaneSwitches (QuillonAudioProcessor& p, ProcessorModel& model, const juce::XmlElement& document);

/** Lane LFOs kept only in the "laneLfos" list, before they were parameters. */
void readLegacyLaneLfos (QuillonAudioProcessor& p, const juce::XmlElement& document);

/** The lane conversions up to the current lane model, by the document's "laneModel". */
void upgradeLaneModel (QuillonAudioProcessor& p, ProcessorModel& model, const juce::XmlElement& document, int laneModel);

/** Long hits used to loop their one-shots; documents from before "Loop" switch it on. */
void loopSlotsForLongHits (QuillonAudioProcessor& p, int laneModel);

/** The filter lanes, BOMBER targets and MOD depths of documents from before the narrower range. */
void rescaleFilterRanges (QuillonAudioProcessor& p, ProcessorModel& model, int laneModel);

} // namespace ql::stateDocument
