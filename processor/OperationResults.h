#pragma once

#include <juce_core/juce_core.h>

/** What the processor's operations that can fail report: each converts to true on success and
    otherwise says why, so the editor can tell the user. */
namespace ql
{

/** What a MIDI file import did. */
struct ImportResult
{
    bool imported = false;
    bool capped = false; // the file held more notes or hits than one pattern takes; the rest were left out

    explicit operator bool() const noexcept { return imported; }
};

/** What saving a preset file did. */
struct PresetSaveResult
{
    enum class Outcome
    {
        saved,
        emptyName,          // nothing left of the name once trimmed and made a legal file name
        nameNotAFileName,   // the name, made a legal file name, is "." or ".."
        categoryNotAFolder, // the category, made a legal folder name, is "." or ".."
        writeFailed         // the folder or file could not be written; an older file stays
    };

    Outcome outcome = Outcome::writeFailed;
    juce::File file; // the file written, when saved

    explicit operator bool() const noexcept { return outcome == Outcome::saved; }
};

/** What an offline render did: the file it wrote, or why there is none. */
struct BounceResult
{
    enum class Failure
    {
        none,
        noSound,     // no slot holds a sound above silence
        midiOnly,    // "midiOnly" is on: the build plays only for MIDI notes, and a render has none
        cannotWrite  // the folder or file could not be made or written; nothing was left behind
    };

    juce::File file;     // the new WAV file; the empty file on failure
    Failure failure = Failure::none;
    juce::String reason; // why nothing was written, fit to show the user

    explicit operator bool() const noexcept { return failure == Failure::none; }
};

/** The audio side's transport, note and window state as the last block left it. */
struct AudioSideView
{
    int heldNotes = 0;
    int queuedNotes = 0;       // MIDI-only notes waiting in the current engine
    int pendingMidi = 0;       // events kept from blocks whose lock attempt failed
    int currentEngine = 0;     // 0 or 1: which renderer plays the build
    int otherEngine = 1;
    int tailState = 0;
    bool triggered = false;
    double triggerPpq = 0.0;
    double previewBeat = 0.0;
    bool buildOnWindow = false;
    double buildOnStart = 0.0;
    bool stopPending = false;
};

} // namespace ql
