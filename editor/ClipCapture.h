#pragma once

#include "engine/Records.h"
#include "processor/ProcessorModel.h"

#include <optional>

/**
    Turns the note events a clip capture recorded into the sequencer's note pattern: each note-on
    inside the capture's length lasts until the next event of its key (or a quarter beat), starts
    on the nearest 1/64 note, and is pitched from the C at or below the lowest captured note.
*/
struct ClipCapture
{
    /** The pattern of `bars` bars (at least 1) from the first `count` events (at most
        maxCaptureEvents), or nothing when no note-on lies inside it. */
    static std::optional<ql::NotePattern> convert (const ql::CaptureEvent* events, int count, int bars);
};
