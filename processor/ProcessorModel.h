#pragma once

#include "engine/Records.h"
#include "engine/Settings.h"
#include "processor/LaneValue.h"
#include "processor/ParameterRefs.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

/** The processor's model outside the host parameters: what the editor shows and edits, what the
    state document saves beside the parameters, and the patterns and samples the engines play.

    The processor owns one and shows each member read-only under the same name; it changes them
    only in its operations, under its state lock (the lane values, flags and sequencer steps are
    atomics the audio side also reads; the capture events are written by the audio thread and
    published by the processor's capture counters).
*/
namespace ql
{

inline constexpr int numLaneLfoFields = 8; // on, sync, shape, rate, depth, ramp, to, curve
inline constexpr int maxCaptureEvents = 1024;
inline constexpr int numLockGroups = 6;
inline constexpr int numSeqSteps = 16;

/** One editable point of a lane line. */
struct CurvePoint
{
    float x = 0.0f;     // position along the build, 0..1
    float y = 0.0f;     // lane value at x
    float curve = 0.0f; // bend of the segment starting here, -1..1
};

/** One row of the preset list. */
struct PresetEntry
{
    juce::String name;
    juce::String category;
    int kind = -2; // -2 Init, -1 a user file, 0.. a factory preset
    juce::File file;
};

/** One note event taken by the clip capture. */
struct CaptureEvent
{
    double beat = 0.0; // beats since captureStart
    int note = 0;
    bool on = false;   // a note-on with velocity above 0
};

/** A finished clip capture as the message side takes it over: its events in the order they came,
    and the bars it was armed for. */
struct CapturedClip
{
    std::vector<CaptureEvent> events;
    int bars = 1;
};

struct ProcessorModel
{
    // Editing state of the message side.
    int selectedSlot = 0;
    std::array<bool, numLockGroups> locks {};
    std::array<int, numLanes> laneShape {};
    int seqPatternIndex = 0;
    int melodyIndex = 0;

    // Clip capture, written by the audio thread and published by the capture counters.
    std::array<CaptureEvent, maxCaptureEvents> captureEvents {};
    double captureStart = 0.0;

    // Sidechain and chop-row editing.
    int shaperIndex = 0;
    std::array<int, ChopStep::numRows> chopPaintKind { 2, 5, 7, 8, 10 };

    int theme = 0;
    int selectedLane = 0;

    // Lane model: values and flags are atomics the audio thread copies (the values after a store,
    // the flags every block).
    std::array<std::array<LaneValue, laneResolution>, numLanes> laneCurve {};
    std::array<std::atomic<bool>, numLanes> laneDrawn {};
    std::array<ParamRef, numLanes> laneOnRef;
    ParamRef masterOnRef;
    std::array<std::vector<CurvePoint>, numLanes> lanePoints;
    std::array<bool, numLanes> pointsValid {};
    int masterShape = 1;
    int patternBeforeRate = 1;

    // Presets and undo.
    std::vector<PresetEntry> presetList;
    juce::String savedKey;
    // The host saved this state while it held edits that no preset file or preset row holds; the
    // key cannot tell after a reload, so the state stays unsaved until a save or a preset switch.
    bool restoredEdited = false;
    std::vector<juce::String> undoStack;
    std::vector<juce::String> redoStack;
    juce::String currentSnapshot;
    int presetIndex = 1; // current row of presetList

    // Lane LFOs, sequencer steps and shaper curves: written by the message thread, read by both.
    std::array<std::array<ParamRef, numLaneLfoFields>, numLanes> laneLfoRef;
    std::array<std::atomic<int>, numSeqSteps> seqSteps {};
    std::array<std::array<LaneValue, shaperResolution>, numBands> shaperCurve {};

    // Slots and patterns as the message side sees them; handed to the engines under the
    // processor's model lock.
    std::array<std::shared_ptr<const SampleData>, numSlots> slotSamples;
    std::array<juce::String, numSlots> slotSources;
    int usedSlots = 1;
    std::shared_ptr<const CustomPattern> customPattern;
    std::shared_ptr<const ChopPattern> chopPattern;
    std::shared_ptr<const NotePattern> notePattern;
};

} // namespace ql
