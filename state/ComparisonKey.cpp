// The comparison key (the state as one line of text, without what a preset does not hold) and
// the undo history built from it: snapshots of the key with the preset row, on two stacks.

#include "processor/PluginProcessor.h"

#include "state/DocumentText.h"
#include "state/StateDocument.h"
#include "state/StateText.h"

#include <cstring>

namespace
{
/** Whether two texts are the same, byte for byte: keys run to many kilobytes, and the
    character-wise comparison (like counting a text's bytes through the framework) decodes every
    character. */
bool sameText (const char* a, size_t aBytes, const char* b, size_t bBytes)
{
    return aBytes == bBytes && std::memcmp (a, b, aBytes) == 0;
}

bool sameText (const juce::String& a, const juce::String& b)
{
    return sameText (a.toRawUTF8(), std::strlen (a.toRawUTF8()), b.toRawUTF8(), std::strlen (b.toRawUTF8()));
}

/** Appends to the undo stack, dropping the oldest step beyond the limit. */
void pushUndo (std::vector<juce::String>& stack, const juce::String& snapshot)
{
    stack.push_back (snapshot);
    if (stack.size() > (size_t) QuillonAudioProcessor::maxUndoSteps)
        stack.erase (stack.begin());
}
} // namespace

juce::String ql::stateDocument::keyText (const juce::XmlElement& keyRoot, const juce::ValueTree& parameters)
{
    const auto text = singleLineText (keyRoot, parameters, [] (const juce::ValueTree& parameter) { return isKeptOutOfKey (parameter); },
                                      false);
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

juce::String QuillonAudioProcessor::compareKey() const
{
    const auto held = lockState();

    juce::ValueTree parameters;
    const auto root = stateRoot (true, parameters);
    ++keysBuilt;
    return ql::stateDocument::keyText (*root, parameters);
}

bool QuillonAudioProcessor::isUnsaved (const juce::String& key) const
{
    const auto held = lockState();
    return model.restoredEdited || (model.savedKey.isNotEmpty() && ! sameText (key, model.savedKey));
}

bool QuillonAudioProcessor::hasUnsavedChanges() const
{
    const auto held = lockState();
    return model.restoredEdited || (model.savedKey.isNotEmpty() && ! sameText (compareKey(), model.savedKey));
}

bool QuillonAudioProcessor::unsavedAtCheckpoint() const
{
    const auto held = lockState();
    if (model.restoredEdited)
        return true;
    if (model.savedKey.isEmpty())
        return false;

    // The snapshot is the preset row, "|", then the key.
    const char* snapshot = model.currentSnapshot.toRawUTF8();
    const size_t bytes = std::strlen (snapshot);
    const auto* bar = static_cast<const char*> (std::memchr (snapshot, '|', bytes));
    if (bar == nullptr)
        return hasUnsavedChanges();
    const auto keyStart = (size_t) (bar + 1 - snapshot);
    return ! sameText (snapshot + keyStart, bytes - keyStart, model.savedKey.toRawUTF8(), std::strlen (model.savedKey.toRawUTF8()));
}

void QuillonAudioProcessor::markSaved()
{
    const auto held = lockState();
    model.savedKey = compareKey();
    model.restoredEdited = false;
}

juce::String QuillonAudioProcessor::snapshotNow() const
{
    return juce::String (model.presetIndex) + "|" + compareKey();
}

void QuillonAudioProcessor::checkpoint()
{
    const auto held = lockState();
    auto snapshot = snapshotNow();

    if (model.currentSnapshot.isNotEmpty() && ! sameText (model.currentSnapshot, snapshot))
    {
        pushUndo (model.undoStack, model.currentSnapshot);
        model.redoStack.clear();
    }

    model.currentSnapshot = std::move (snapshot);
}

bool QuillonAudioProcessor::undo()
{
    const auto held = lockState();

    // A change since the last checkpoint becomes a step of its own, so it can be redone.
    checkpoint();
    if (model.undoStack.empty())
        return false;

    model.redoStack.push_back (model.currentSnapshot);
    model.currentSnapshot = model.undoStack.back();
    model.undoStack.pop_back();
    restoreSnapshot (model.currentSnapshot);

    // What the load made of the snapshot is where the history stands now, so the next
    // checkpoint does not take a reader's own completions for a change.
    model.currentSnapshot = snapshotNow();
    return true;
}

bool QuillonAudioProcessor::redo()
{
    const auto held = lockState();

    checkpoint();
    if (model.redoStack.empty())
        return false;

    pushUndo (model.undoStack, model.currentSnapshot);
    model.currentSnapshot = model.redoStack.back();
    model.redoStack.pop_back();
    restoreSnapshot (model.currentSnapshot);

    // What the load made of the snapshot is where the history stands now, so the next
    // checkpoint does not take a reader's own completions for a change.
    model.currentSnapshot = snapshotNow();
    return true;
}

void QuillonAudioProcessor::restoreSnapshot (const juce::String& snapshot)
{
    const int index = ql::stateText::readInteger (snapshot.upToFirstOccurrenceOf ("|", false, false));

    if (auto xml = juce::parseXML (snapshot.fromFirstOccurrenceOf ("|", false, false)))
    {
        // The key leaves the performance parameters out; loaded without them they would fall to
        // their defaults, so they go in with their present values and stay as they are.
        for (const auto& kept : ql::stateDocument::keptParameters)
        {
            if (kept.reach != ql::stateDocument::Kept::byUndo)
                continue;

            const juce::String id (kept.id);
            if (ql::stateDocument::childWithId (*xml, id) != nullptr || apvts.getParameter (id) == nullptr)
                continue;

            auto* param = xml->createNewChildElement ("PARAM");
            param->setAttribute ("id", id);
            param->setAttribute ("value", (double) ql::stateDocument::parameterValue (*this, id));
        }

        loadStateXml (*xml, true);
    }

    model.presetIndex = juce::jlimit (0, juce::jmax (0, (int) model.presetList.size() - 1), index);
    ++stateCounter;
}
