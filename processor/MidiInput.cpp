// MIDI input: learned controllers, clip capture, notes (triggers, MIDI-only notes, the preview
// while stopped, the effect edition's Build On window) and all-notes-off.

#include "processor/PluginProcessor.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int allSoundOff = 120, allNotesOffController = 123;
} // namespace

void QuillonAudioProcessor::handleMidi (const juce::uint8* data, int size, int pos)
{
    // Notes and controllers have two data bytes; nothing else does anything here.
    if (data == nullptr || size < 3)
        return;

    const int kind = data[0] & 0xf0;
    const int number = data[1] & 0x7f;
    const int value = data[2] & 0x7f;

    if (kind == 0xb0)
    {
        if (number == allSoundOff || number == allNotesOffController)
            allNotesOff (pos);
        else
            learnController (number, value);
        return;
    }

    const bool on = kind == 0x90 && value > 0;
    const bool off = kind == 0x80 || (kind == 0x90 && value == 0);
    if (! on && ! off)
        return;

    if (captureNote (on, number, pos))
    {
        // A note held before the capture was armed is still let go, so no note stays held.
        if (off && keyHeld[(size_t) number] > 0)
            noteOff (number, pos);
        return;
    }

    if (on)
        noteOn (number, value, pos);
    else
        noteOff (number, pos);
}

void QuillonAudioProcessor::learnController (int controller, int value)
{
    // Binding: the armed parameter moves to this controller, away from any other.
    int learn = pendingLearn.load();
    if (learn >= 0)
    {
        for (auto& entry : learnMap)
            if (entry.load (std::memory_order_relaxed) == learn)
                entry.store (-1);
        learnMap[(size_t) controller].store (learn);

        // Only what was bound is disarmed: the editor may have armed another parameter since.
        pendingLearn.compare_exchange_strong (learn, -1);
    }

    // The engine hears the new value from the next block's settings; the host and the
    // parameter's listeners hear it from the message thread.
    learnedValues.set (learnMap[(size_t) controller].load(), (float) value / 127.0f);
}

bool QuillonAudioProcessor::captureNote (bool on, int note, int pos)
{
    const auto& b = block;
    int state = captureState.load();
    if (! b.playing || (state != 1 && state != 2))
        return false;

    const double beat = b.ppq + pos * b.beatsPerSample;

    // The first note-on starts the recording at the start of its bar.
    if (state == 1 && on)
    {
        model.captureStart = std::floor (beat / 4.0 + 1.0e-6) * 4.0;
        captureCount.store (0);
        if (captureState.compare_exchange_strong (state, 2))
            state = 2;
    }

    const int count = captureCount.load();
    if (state == 2 && count >= 0 && count < maxCaptureEvents)
    {
        model.captureEvents[(size_t) count] = { beat - model.captureStart, note, on };
        captureCount.store (count + 1);
    }

    return true;
}

void QuillonAudioProcessor::endCapture()
{
    const auto& b = block;
    int recording = 2;

    if (captureState.load() == recording
        && (! b.playing || b.ppq + b.numSamples * b.beatsPerSample - model.captureStart >= captureBars.load() * 4.0))
        captureState.compare_exchange_strong (recording, 3);
}

void QuillonAudioProcessor::noteOn (int note, int velocity, int pos)
{
    auto& b = block;
    renderSegment (pos);

    ++keyHeld[(size_t) note];
    ++heldNotes;
    lastNoteOn = note;

    if (b.settings.midiOnly)
        currentEngine->queueNote (note, std::clamp ((float) velocity / 127.0f, 0.05f, 1.0f)); // a full queue drops it

    const double beat = b.ppq + pos * b.beatsPerSample;

    if (! b.playing)
        previewBeat = 0.0; // a note while stopped plays the build from its start

    if (isEffectEdition())
    {
        buildOnWindow = true; // a window of "When Build On is switched on" starts at the note
        buildOnStart = beat;
    }
    else if (b.playing && b.trigMode == 1)
    {
        triggerPpq = beat;
        triggered = true;
    }
}

void QuillonAudioProcessor::noteOff (int note, int pos)
{
    renderSegment (pos);

    // Only a note-off with a note-on to end counts: held notes always come back to 0.
    if (keyHeld[(size_t) note] > 0)
    {
        --keyHeld[(size_t) note];
        heldNotes = std::max (0, heldNotes - 1);
    }

    currentEngine->releaseNote (note);
}

void QuillonAudioProcessor::allNotesOff (int pos)
{
    renderSegment (pos);

    heldNotes = 0;
    keyHeld.fill (0);
    currentEngine->releaseAllNotes();
}
