#pragma once

#include "engine/Engine.h"
#include "processor/BuildRenderer.h"
#include "processor/HostTransport.h"
#include "processor/LearnedValues.h"
#include "processor/OperationResults.h"
#include "processor/PendingMidi.h"
#include "processor/ProcessorModel.h"
#include "state/StateText.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace ql::midiImport
{
struct Track;
}

/**
    The plug-in instance. One class serves both editions; which one it is is decided by whoever
    constructs it (the per-edition plug-in entry, or a test or tool), so the same compiled code
    backs both plug-ins.

    It owns everything the audio side and the editor share: the parameter state, the two
    engines, the model the editor draws (ql::ProcessorModel, shown read-only under its members'
    names), the MIDI learn and capture state, and the values the audio callback publishes.

    Reading: the model under lockState() (its atomics from any thread); the published values and
    counters from any thread. Writing: only through the operations, grouped below by area, each
    taking the state lock and raising the counter of what it changed. The implementation is split
    by area over the files of processor/ and state/.
*/
class QuillonAudioProcessor : public juce::AudioProcessor
{
    ql::ProcessorModel model; // first, so the read-only names below can refer to it

public:
    /** Which of the two plug-ins this instance is. */
    enum class Edition
    {
        instrument, // "Vellicor": generates the build, optional sidechain input
        effect      // "Vellicor FX": runs the build over the track's audio
    };

    static constexpr int numLanes = ql::numLanes;
    static constexpr int laneLfoFields = ql::numLaneLfoFields;
    static constexpr int maxCaptureEvents = ql::maxCaptureEvents;
    static constexpr int numControllers = 128;
    static constexpr int numLockGroups = ql::numLockGroups;
    static constexpr int numSeqSteps = ql::numSeqSteps;
    static constexpr int maxUndoSteps = 64;

    using CurvePoint = ql::CurvePoint;
    using PresetEntry = ql::PresetEntry;
    using CaptureEvent = ql::CaptureEvent;
    using ImportResult = ql::ImportResult;
    using PresetSaveResult = ql::PresetSaveResult;
    using BounceResult = ql::BounceResult;
    using AudioSideView = ql::AudioSideView;

    /** presetList kinds besides the factory rows 0..137. */
    static constexpr int initPresetKind = -2;
    static constexpr int userPresetKind = -1;

    /** The row a new instance starts on, applied as choosing it does: factory preset 0. */
    static constexpr int startupPresetRow = 1;

    /** The extension of preset files, matched without regard to case when listing. */
    static constexpr const char* presetFileExtension = ".vlpreset";

    /** The lock groups, indexes of `locks`: what a preset switch keeps from the state before it. */
    enum LockGroup
    {
        lockLength,
        lockPatternAndSequence,
        lockSounds,
        lockChopsAndTapeStop,
        lockSidechain,
        lockReverbEchoDynamics
    };
    static constexpr const char* lockGroupLabels[numLockGroups] {
        "Length", "Pattern + sequence", "Sounds (one-shots)", "Chops + tape stop", "Sidechain", "Reverb / echo / dynamics"
    };

    //==============================================================================
    // Construction and the host's calls (the host's setup thread; processBlock on the audio thread).

    explicit QuillonAudioProcessor (Edition edition);
    ~QuillonAudioProcessor() override;

    Edition getEdition() const noexcept { return edition; }
    bool isEffectEdition() const noexcept { return edition == Edition::effect; }

    /** The 307 host parameters in their fixed order: the same IDs in both editions,
        which differ only in three defaults and one name. */
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout (Edition edition);

    /** ID of one slot parameter (slot 0..4, key such as "Level" or "Dec"). */
    static juce::String slotParamId (int slot, const char* key);

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override { return 4.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    // Presets are not host programs: the host sees one unnamed program.
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    /** Host state block. Anything that is not such a block leaves the state as it was. */
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    // Shared with the editor and the audio thread: the host parameters and the published values.

    /** The host parameters (any thread through the framework's atomics). */
    juce::AudioProcessorValueTreeState apvts;

    // Written by the audio thread for the editor; the editor takes the meters with an exchange to 0.
    std::atomic<double> playPosition { 0.0 };
    std::atomic<double> hostPpq { 0.0 };
    std::atomic<double> hostBpm { 126.0 };
    std::atomic<float> liveBuild { 0.0f };
    std::atomic<float> limiterReduction { 0.0f };
    std::atomic<float> compReduction { 0.0f };
    std::atomic<bool> isPlaying { false };

    // Change counters, raised by whoever changes that part of the model and polled by the editor.
    std::atomic<int> slotsCounter { 0 };
    std::atomic<int> stateCounter { 0 };
    std::atomic<int> hitsCounter { 0 };
    std::atomic<int> chopsCounter { 0 };
    std::atomic<int> lanesCounter { 0 };

    // MIDI capture and learn: the editor arms and reads, the audio thread records and binds.
    std::atomic<int> captureState { 0 }; // 0 idle, 1 armed, 2 recording, 3 done
    std::atomic<int> captureCount { 0 };  // captureEvents in use, published after them
    std::atomic<int> captureBars { 1 };
    std::array<std::atomic<int>, numControllers> learnMap {}; // controller -> parameter index, -1 none
    std::atomic<int> pendingLearn { -1 };                     // kept right after learnMap

    //==============================================================================
    // The model, read-only: see ql::ProcessorModel. Message thread under lockState(); the
    // atomics (lane values and flags, sequencer steps) from any thread.

    const int& selectedSlot = model.selectedSlot;
    const std::array<bool, numLockGroups>& locks = model.locks;
    const std::array<int, numLanes>& laneShape = model.laneShape;
    const int& seqPatternIndex = model.seqPatternIndex;
    const int& melodyIndex = model.melodyIndex;
    const std::array<CaptureEvent, maxCaptureEvents>& captureEvents = model.captureEvents;
    const double& captureStart = model.captureStart;
    const int& shaperIndex = model.shaperIndex;
    const std::array<int, ql::ChopStep::numRows>& chopPaintKind = model.chopPaintKind;
    const int& theme = model.theme;
    const int& selectedLane = model.selectedLane;
    const std::array<std::array<LaneValue, ql::laneResolution>, numLanes>& laneCurve = model.laneCurve;
    const std::array<std::atomic<bool>, numLanes>& laneDrawn = model.laneDrawn;
    const std::array<ParamRef, numLanes>& laneOnRef = model.laneOnRef;
    const ParamRef& masterOnRef = model.masterOnRef;
    const std::array<std::vector<CurvePoint>, numLanes>& lanePoints = model.lanePoints;
    const std::array<bool, numLanes>& pointsValid = model.pointsValid;
    const int& masterShape = model.masterShape;
    const int& patternBeforeRate = model.patternBeforeRate;
    const std::vector<PresetEntry>& presetList = model.presetList;
    const juce::String& savedKey = model.savedKey;
    const std::vector<juce::String>& undoStack = model.undoStack;
    const std::vector<juce::String>& redoStack = model.redoStack;
    const juce::String& currentSnapshot = model.currentSnapshot;
    const int& presetIndex = model.presetIndex; // a row of presetList, or none when out of range
    const std::array<std::array<ParamRef, laneLfoFields>, numLanes>& laneLfoRef = model.laneLfoRef;
    const std::array<std::atomic<int>, numSeqSteps>& seqSteps = model.seqSteps;
    const std::array<std::array<LaneValue, ql::shaperResolution>, ql::numBands>& shaperCurve = model.shaperCurve;
    const std::array<std::shared_ptr<const ql::SampleData>, ql::numSlots>& slotSamples = model.slotSamples;
    const std::array<juce::String, ql::numSlots>& slotSources = model.slotSources;
    const int& usedSlots = model.usedSlots;
    const std::shared_ptr<const ql::CustomPattern>& customPattern = model.customPattern;
    const std::shared_ptr<const ql::ChopPattern>& chopPattern = model.chopPattern;
    const std::shared_ptr<const ql::NotePattern>& notePattern = model.notePattern;

    /** Serialises everything that reads or writes the message side's model, the undo history,
        the preset list and the saved key: the editor on the message thread and the host's state
        calls on a thread of its own. Recursive, since operations call each other; never taken
        on the audio thread. Hold it while reading the model below directly. */
    using StateLock = std::unique_lock<std::recursive_mutex>;
    StateLock lockState() const { return StateLock (stateMutex); }

    //==============================================================================
    // Selections and editor settings (message thread). Each takes the state lock; none raises a
    // counter, since the editor that changes them shows the change itself.

    /** The slot the slot strip shows, clamped to the slots in use. */
    void setSelectedSlot (int slot);

    /** How many slots the slot strip shows in use (clamped to 1..5); the selected slot stays
        among them. Raises slotsCounter. */
    void setUsedSlots (int count);

    /** The lane the lane editor shows, clamped to 0..14. */
    void setSelectedLane (int lane);

    /** The lane the lane editor shows (0..14), read under the state lock: the host's state
        thread may be restoring it. */
    int getSelectedLane() const;

    /** The colour theme (0..5, clamped), saved with the state. */
    void setTheme (int index);

    /** Records lane shape `shape` (0..28, or -1 for none) as the one shown for a lane, as the
        shape menu does beside applyLaneShape; anything out of range changes nothing. */
    void setLaneShape (int lane, int shape);

    /** Switches lock group `group` (a LockGroup); any other group changes nothing. */
    void setLock (int group, bool on);

    /** The chop action a click paints on chop row `row` (0..4): kind 1..12; anything out of
        range changes nothing. */
    void setChopPaintKind (int row, int kind);

    //==============================================================================
    // Settings and lanes as the audio side sees them (any thread; atomics only).

    /** The settings snapshot of the current parameters. */
    ql::Settings makeSettings() const noexcept;

    /** Fills a lane record from the lane model. */
    void copyLanes (ql::Lanes& out) const noexcept;

    /** The two halves of copyLanes: the drawn and on flags with the Dry/Wet line switch, and the
        lane and shaper values. */
    void copyLaneFlags (ql::Lanes& out) const noexcept;
    void copyLaneValues (ql::Lanes& out) const noexcept;

    //==============================================================================
    // Patterns and samples (message thread, and the host's state thread through the state reader).
    // Each publishes to the processor and both engines under the model lock.

    void setCustomPattern (std::shared_ptr<const ql::CustomPattern> pattern);
    void setChopPattern (std::shared_ptr<const ql::ChopPattern> pattern);
    void setNotePattern (std::shared_ptr<const ql::NotePattern> pattern);
    void setSlotSample (int slot, std::shared_ptr<const ql::SampleData> sample, const juce::String& source);

    /** Puts built-in sound n (0..106) into a slot; anything out of range does nothing. */
    void loadBuiltin (int slot, int n);

    /** Loads an audio file (WAV, AIFF, FLAC, Ogg Vorbis, MP3) into a slot: its first two channels
        and first 20 seconds at most, normalised, with the source "file:" + its full path; then
        records it in the settings file's recent list. False, with the slot as it was, for a slot
        out of range or a file that is missing, not a regular file, not audio, shorter than two
        samples, cut short, silent (no finite sample above -120 dBFS), or whose header declares
        numbers or a length its audio does not bear out (see sampleFile::read). */
    bool loadSample (int slot, const juce::File& file);

    /** Takes a slot in use out: the sounds above it move down one, each with its own ten slot
        parameters, and the last slot ends empty at its parameter defaults. A slot at or above
        usedSlots changes nothing. */
    void removeSlot (int slot);

    /** Steps a slot to the next (+1) or previous (-1) sound: a built-in or empty slot through the
        107 built-in sounds with wrap-around, a file slot through the audio files of its folder,
        skipping files that do not load. */
    void stepSlotSound (int slot, int step);

    //==============================================================================
    // Hit, chop, step-sequence and note editing (message thread, and the host's state thread
    // through the state reader). Each builds a new record and publishes it with its setter above.

    /** The hits of the current pattern and length, as the engines play them: the edited hits
        while they were edited for this pattern and length, else the generated ones. */
    std::vector<ql::Hit> getHits() const;

    /** Stores hits as the edited hits of the current pattern and length: hits outside the build
        or with times or lengths that are not numbers are dropped, long hits end at the build's
        end at the latest, and the list is sorted and finished. An empty list is kept too (a
        silent build for this pattern and length). */
    void setHits (std::vector<ql::Hit> hits);

    /** The record setHits publishes, for hits edited for `pattern` and `bars` (at least 1). */
    static std::shared_ptr<const ql::CustomPattern> editedHits (std::vector<ql::Hit> hits, int pattern, int bars);

    /** Adds hits on a grid of `step` beats (1/32 beat at the finest) over the cells from `from`
        to `to`, where no hit sits yet, or erases the hits there (add false). */
    void paintHits (double from, double to, double step, bool add);

    /** One hit from the build's start to its drop gap (a quarter beat at the least). */
    void oneLongHit();

    /** Index in getHits() of the hit nearest to a beat (0 inside a long hit), -1 when none lies
        within the tolerance; on equal distance the earlier one. */
    int hitIndexAt (double beat, double tolerance) const;

    /** For an n-step sequencer loop (1..16), which steps hold a hit before the drop gap. */
    std::vector<bool> stepsWithHits (int n) const;

    /** Stores chop steps for the current length, repeating a shorter list and cutting a longer
        one, and raises a chop amount below 0.05 to 0.8 so the chops are heard. */
    void setChopSteps (const std::vector<ql::ChopStep>& steps);

    /** Paints action `kind` (1..12) on steps from..to, on the row the action belongs to, or erases
        (kind 0) row `row` there, or whole steps when row is negative. A kind outside 0..12 or a
        row above 4 changes nothing. */
    void paintChops (int from, int to, int kind, int row);

    /** Random chops of a style (1..22; -1 keeps the current style or draws one), drawn over the
        whole build with the Chop lane flat at full amount. */
    void randomiseChops (int style);

    /** No chops. */
    void clearChops();

    /** Loads step-sequencer preset `preset` (clamped to the list) and switches the sequencer on
        for any preset but "Off". */
    void applySeqPattern (int preset);

    /** Sets one step of the step sequence (0..15; others change nothing) to a value clamped to
        -24..24 semitones, as the roll edits it: the steps no longer match a preset, and
        lanesCounter rises. Any thread may read the step at once. */
    void setSeqStep (int step, int semitones);

    /** Stores an edited note pattern: 1..8 bars, notes inside the loop, at least 1/32 beat long,
        within two octaves of the root, sorted by start. */
    void setNotes (const ql::NotePattern& pattern);

    /** Makes built-in melody `index` the note pattern as it is written (an index outside the
        list gives the last melody) and records it as the current melody. */
    void applyMelody (int index);

    /** The record setNotes publishes. */
    static std::shared_ptr<const ql::NotePattern> editedNotes (const ql::NotePattern& pattern);

    /** Reads a Standard MIDI File's first track with notes as the note pattern of the sequencer's
        MIDI mode and switches the sequencer on in that mode. A file that cannot be read, is not
        MIDI, is cut short or holds no note changes nothing. */
    ImportResult importMidi (const juce::File& file);

    /** Reads a drum-style MIDI file as the build's hits, its rhythm looped over the build; with
        more than one key it also becomes the melody, as importMidi does. Fails as importMidi. */
    ImportResult patternFromMidiFile (const juce::File& file);

    //==============================================================================
    // Lane model (message thread; setLaneLfo also from the host's state thread). Lane values are
    // written one atomic at a time; the audio side hears them from its next block.

    /** Readies a lane for an edit of its values: switches it on (raising its knob), gives an
        undrawn LFO Rate, Chop or Hit Rate lane the ride it followed, and marks the lane drawn. */
    void beginLaneEdit (int lane);

    /** Stores one lane value (index 0..1023, clamped; the value clamped to 0..1, NaN as 0), as a
        pen drawing the line does; an index or lane out of range is clamped or ignored. */
    void storeLaneValue (int lane, int index, float value);

    /** After values were stored one by one: the lane's point list no longer describes it and no
        shape names it (for the Build lane, the build shape too). */
    void laneValuesDrawn (int lane);

    /** Stores one value of a sidechain curve (band 0..2, index clamped to the curve, the value
        clamped to 0..1, NaN as 0), as the shaper editor's tools do; a band out of range is
        ignored. */
    void storeShaperValue (int band, int index, float value);

    /** The shaper preset the curves were last taken from, or -1 once they are edited by hand;
        anything else changes nothing. */
    void setShaperIndex (int index);

    /** Raises the lane's target knob when it sits at zero, so an edited lane is heard. */
    void wakeKnob (int lane);

    /** The lane's switch: "masterOn" for the Dry/Wet line, pattern 24 for the Hit Rate lane, the
        lane's own switch for the others; LFO Rate and Chop are always on. */
    void setLaneOn (int lane, bool on);
    bool isLaneOn (int lane) const;

    /** Writes the lane's eight LFO settings, clamped, the on switch last. */
    void setLaneLfo (int lane, const ql::LaneLfo& lfo);

    /** Fills the lane with lane shape 0..28, mapped onto the lane's useful range. */
    void applyLaneShape (int lane, int shape);

    /** Returns the lane to its default line and flags; switches are left alone. */
    void resetLane (int lane);

    /** Applies curve transform op (0..7) to the lane, with one beat as the shift. */
    void transformLane (int lane, int op);

    //==============================================================================
    // Lane lines as points joined by bent segments (message thread).

    /** n samples (n >= 2 in use) of a point list, each clamped to 0..1. Sorts the caller's list and
        pins its ends to x = 0 and x = 1. One point gives a flat line at its value, none a flat
        line at `neutral`. */
    static std::vector<float> renderPoints (std::vector<CurvePoint>& points, int n, float neutral = 0.0f);

    /** A point list that renders back onto the values within 0.01, each point on a sample.
        Values that are not finite count as `neutral`. */
    static std::vector<CurvePoint> fitPoints (const std::vector<float>& values, float neutral = 0.0f);

    /** The lane's point list, fitted from its samples when they changed since it was made. */
    std::vector<CurvePoint> getPoints (int lane);

    /** Stores an edited point list for the lane and renders it into the lane's samples. */
    void setPoints (int lane, const std::vector<CurvePoint>& points);

    /** The value a lane rests at when it has no line: what its switched-on, undrawn lane adds. */
    static float laneNeutralValue (int lane) noexcept;

    //==============================================================================
    // Factory content (message thread). Each writes only what its preset names; parameters are
    // set as automation is, without a change gesture, and patterns go through their setters.

    /** Makes factory preset `index` (0..137) current: its parameters, lane lines, switches and
        LFOs, sequence, sidechain shaper, chops and, in the instrument edition unless the
        "Sounds (one-shots)" lock is on, its built-in sound in the first slot. Any other index
        changes nothing. */
    void applyFactoryPreset (int index);

    /** The neutral state: every parameter but the host, trigger and output settings and the slot
        parameters back at its default, every effect switch of the build off, every lane flat with
        its LFO off, no edited hits, chops or step sequence. */
    void applyInit();

    /** LFO preset `index` (0..17) onto the global LFO (lane below 0) or one lane's LFO (0..14).
        An index outside the table changes nothing. */
    void applyLfoPreset (int lane, int index);

    /** Shaper preset `index` (0..21) into the three sidechain curves and parameters, remembered in
        shaperIndex. An index outside the table changes nothing. */
    void applyShaperPreset (int index);

    //==============================================================================
    // The preset list, preset switching and preset files (message thread; the host's state restore
    // rebuilds the list from its own thread). Each takes the state lock.

    /** Rebuilds presetList: Init, the 138 factory presets, then the preset files lying directly in
        the presets folder (category "User") and in each of its subfolders (the subfolder's name as
        category), each run ordered by path ignoring case. A current user row follows its file to
        its new row, or names no row (-1) when the file is gone; other rows keep their index. */
    void rescanUserPresets();

    /** The name of the current row; "Init" when presetIndex names no row. */
    juce::String getCurrentPresetName() const;

    /** Switches to row `index` of presetList (Init, a factory preset, or a user preset file loaded
        with the theme and locks kept), then puts back the lock groups that are on from the state
        before the switch; the switched state counts as saved. False, with nothing changed, for an
        index that names no row and for a user preset whose file is missing, not a regular file,
        too large, too deeply nested or not a preset document. */
    bool applyPreset (int index);

    /** Writes the state as a preset file named after `name` in the presets folder (category empty
        or "User") or in its subfolder named after `category`, replacing a file of that name; then
        rescans, makes the file's row current and counts the state as saved. Name and category
        are trimmed and made legal file names (path separators and the other characters a file
        name cannot hold dropped), so nothing is ever written outside the presets folder; one
        that is then empty, "." or ".." saves nothing. On failure the list, the row and the
        saved key stay as they were. */
    PresetSaveResult savePreset (const juce::String& name, const juce::String& category);

    /** Message thread: the check the line keeper's timer runs four times a second, growing the
        lines for host automation and tempo changes; tests call it instead of waiting. Does
        nothing where no message loop runs the timer. */
    void checkLineReach();

    //==============================================================================
    // The state document, the comparison key, undo and the user library's saved parts.
    // Message thread, or the host's state thread: each takes the state lock.

    /** The whole state as one "Quillon" element: the parameters as "PARAM" children, the model
        outside the parameters as attributes. `forKey` leaves out what the comparison key ignores
        (tempo, build amount, preview, MIDI-only, the preset row, theme and locks). Never null. */
    std::unique_ptr<juce::XmlElement> stateXml (bool forKey) const;

    /** Puts a state document of this or any older version back, converting older lane and
        offset models on the way. Never fails: unreadable numbers read 0, values are clamped,
        missing parts fall back. With `keepThemeAndLocks` the theme and lock groups stay. */
    void loadStateXml (const juce::XmlElement& document, bool keepThemeAndLocks);

    /** The text that tells whether the state differs from the one last loaded or saved. */
    juce::String compareKey() const;

    /** Whether the state holds edits that its preset or last save does not: its key differs from
        the saved key, or it was restored from a host's block that was saved with such edits and
        no save or preset switch came since. */
    bool hasUnsavedChanges() const;

    /** Records an undo step when the state or the preset row changed since the last one. */
    void checkpoint();

    /** One step back or forward; false when there is none. The tempo, build amount, preview and
        MIDI-only switch stay as they are, as do the theme and the locks. */
    bool undo();
    bool redo();

    /** The library subfolder `name` ("Presets", "Lines", "Bounces", ...) inside the folder
        "Vellicor" of the user's Music folder; both are created when missing. */
    static juce::File userFolder (const juce::String& name);

    /** The part files (".xml") of one library subfolder, sorted by path ignoring case. */
    static juce::Array<juce::File> userParts (const juce::String& folderName);

    /** Save a lane line, the hits with their pattern and sequence, the chops (only while there
        are some) or the sidechain shape under the user's name. False when nothing was written:
        a name with no legal character left, no chops, or a write that failed (an existing part
        of that name then stays as it was). */
    bool saveLine (int lane, const juce::String& name);
    bool savePattern (const juce::String& name);
    bool saveChops (const juce::String& name);
    bool saveShaper (const juce::String& name);

    /** Load a saved part; false, with nothing changed, for a file that is not an XML document or
        does not hold the part's data (a line of fewer than two values, no chop pattern). */
    bool loadLinePart (int lane, const juce::File& file);
    bool loadPatternPart (const juce::File& file);
    bool loadChopPart (const juce::File& file);
    bool loadShapePart (const juce::File& file);

    //==============================================================================
    // Offline render of the build to a WAV file (message thread).

    /** Renders the whole build from its first beat, then its effect tail until it falls below
        -70 dBFS (at most 8 seconds, faded out over its last 50 ms at most), with an engine of its
        own from the model as it is now, into a new 24-bit stereo WAV file at the host's sample
        rate in the library's "Bounces" folder. The file is named after the first slot's sound,
        the preset, the tempo and the length; an existing file is never replaced (a number in
        brackets is added). The live engines and the audio callback are not disturbed.
        Takes as long as the render. */
    BounceResult renderBuild() const;

    /** Writes the build's hits (patternMode) or the sequencer's steps or notes as a MIDI clip
        file (see ql::midiClip) into the library's "MIDI" folder, named after the preset, under
        a name nothing holds yet: an existing file is never replaced. The empty file when the
        folder or the file could not be written. */
    juce::File exportMidi (bool patternMode) const;

    /** The same into another folder, created when missing. */
    BounceResult renderBuildInto (const juce::File& folder) const;

    //==============================================================================
    // MIDI learn, and what tests and tools read of the audio side.

    /** Message thread: removes every controller mapping of the parameter with this ID. */
    void clearLearn (const juce::String& parameterId);

    /** The audio side's transport, note and window state as the last block left it. Read it
        between blocks only (tests, tools). */
    AudioSideView getAudioSideView() const noexcept;

    /** IDs the constructor looked for and the layout lacks: empty unless the layout and the
        processor disagree, a programming error (missing values read as 0). */
    const juce::StringArray& getMissingParameterIds() const noexcept { return missingParameterIds; }

    /** The audio formats loadSample opens, in the order it tries them. */
    const juce::AudioFormatManager& getFormatManager() const noexcept { return formatManager; }

    /** Read-only view of the two engines (0 = engineA, 1 = engineB), for tests and tools. */
    const ql::Engine& getEngine (int index) const noexcept { return index == 0 ? engineA : engineB; }

    /** Setup thread, before prepareToPlay: the build plays through these instead of the two
        engines, the first in the first role (tests drive the callback with stand-ins). Both
        must outlive the processor. */
    void useRenderers (BuildRenderer& first, BuildRenderer& second) noexcept;

    /** The lock the model setters hold while they hand samples and patterns over; tests hold it
        to play a block the callback cannot render. */
    juce::SpinLock& getModelLock() noexcept { return modelLock; }

private:
    friend struct ProcessorTestAccess; // tests set up model states no operation makes

    // Audio thread only, after construction.
    ql::Lanes audioLanes;

    // The renderers. The message thread touches them only in the constructor, prepareToPlay and
    // the setters under modelLock; the audio thread renders with them.
    ql::Engine engineA { ql::Engine::reserveOnPrepare };
    ql::Engine engineB { ql::Engine::reserveOnPrepare }; // the instrument never prepares or renders it
    EngineRenderer rendererA { engineA };
    EngineRenderer rendererB { engineB };
    std::array<BuildRenderer*, 2> renderers { &rendererA, &rendererB }; // first and second role
    BuildRenderer* currentEngine = &rendererA;
    BuildRenderer* otherEngine = &rendererB;

    // Effect edition: the tail of a build window that ended (audio thread).
    int tailState = 0;
    int tailSamples = 0;
    int tailQuietSamples = 0;
    int tailFadeSamples = 0;
    double lastBuildPos = 0.0;
    bool windowRunning = false;
    juce::AudioBuffer<float> tailInput;
    juce::AudioBuffer<float> tailOutput;

    // Guards the hand-over of samples and patterns to the engines: the setters wait for it,
    // the audio callback only tries it.
    juce::SpinLock modelLock;

    // Opens sample files (message thread).
    juce::AudioFormatManager formatManager;

    // Copy of the block's input (audio thread).
    juce::AudioBuffer<float> dryInput;

    // Transport and trigger state (audio thread).
    double previewBeat = 0.0;
    double triggerPpq = 0.0;
    bool triggered = false;
    bool previewWasOn = false;
    int lastPattern = -1;
    HostTransport transport; // play state and expected song position of the last block
    float triggerEnv = 0.0f;
    bool triggerArmed = true;
    int triggerHold = 0;
    std::vector<int> triggerOffsets;
    int heldNotes = 0;

    bool buildOnWindow = false;
    bool buildOnWas = false;
    double buildOnStart = 0.0;

    static BusesProperties busesFor (Edition edition);

    // Offline render: into the given folder, or (null) the library's "Bounces" folder, which is
    // made only once there is something to write.
    BounceResult bounce (const juce::File* folder) const;

    // Construction steps.
    void resolveParameters();
    void takeDefaultLanes();

    // Pattern editing helpers.
    void raiseChopAmount();
    ImportResult takeImportedNotes (const ql::midiImport::Track& track);
    std::atomic<float>* rawValue (const juce::String& id);
    void resolve (ParamRef& ref, const juce::String& id);

    const Edition edition;
    bool prepared = false;                   // set by prepareToPlay; nothing renders before it
    juce::StringArray missingParameterIds;   // filled by the constructor only
    std::atomic<float> missingValue { 0.0f }; // what a missing parameter reads
    RawValues raw {}; // the parameters the audio side reads every block, resolved once

    //==============================================================================
    // The audio callback, split by area: AudioCallback.cpp (the block), RenderLoop.cpp (the
    // render step), BuildWindows.cpp (the effect edition's windows and tail), MidiInput.cpp.

    /** The values of one block, computed by processBlock and read by the render step. */
    struct BlockValues
    {
        juce::AudioBuffer<float>* buffer = nullptr;
        int numSamples = 0;
        bool playing = false;
        double ppq = 0.0;             // song position at the block's first sample
        double bpm = 120.0;
        double beatsPerSample = 0.0;
        double gridOffset = 0.0;
        bool preview = false;
        int trigMode = 0;             // instrument edition
        int fxMode = 0;               // effect edition
        ql::Settings settings;
        ql::Settings windowOffSettings; // effect edition: the build's effects cleared
        double buildBeats = 4.0;
        int segmentStart = 0;         // first sample not yet rendered
        int latency = 0;
        int fadeLength = 1;
        const juce::AudioBuffer<float>* engineInput = nullptr;
    };

    // AudioCallback.cpp
    void copyDryInput (const juce::AudioBuffer<float>& buffer, int inputChannels);
    void detectAudioTriggers (const juce::AudioBuffer<float>& buffer, int inputChannels);
    void followTransport();
    void renderLockedBlock (juce::MidiBuffer& midi);
    void applyPendingEngineChanges();
    void passDelayedDryInput (juce::AudioBuffer<float>* out);
    void publishMeters();
    void refreshAudioLanes();

    // RenderLoop.cpp
    void renderSegment (int end);
    void renderInstrument (int end);
    void renderEffect (int end);
    void publishPosition (double buildBeat, double songBeat, bool running);

    // BuildWindows.cpp
    void makeWindowOffSettings();
    void endWindow();
    void runTail (int start, int n, bool inWindow, bool idle, double buildBeat, double songBeat, bool running);
    void mixTail (int start, int n, double songBeat, bool running);
    void holdBelowCeiling (juce::AudioBuffer<float>& buffer, int start, int n) const noexcept;

    // MidiInput.cpp
    void handleMidi (const juce::uint8* data, int size, int pos);
    void learnController (int controller, int value);
    bool captureNote (bool on, int note, int pos);
    void noteOn (int note, int velocity, int pos);
    void noteOff (int note, int pos);
    void allNotesOff (int pos);
    void endCapture();

    static constexpr int pendingMidiCapacity = 4096;

    BlockValues block;                 // audio thread
    double sampleRateInUse = 44100.0;  // set by prepareToPlay
    std::array<int, 128> keyHeld {};   // note-ons still waiting for their note-off, per key
    int lastNoteOn = -1;               // last held note, for the settings' note shift
    PendingMidi pendingMidi;           // MIDI of blocks whose lock attempt failed
    bool stopPending = false;          // a transport stop still to be done to the engines
    bool resyncPending = false;        // a resync still to be asked of the current engine
    bool resyncAtStart = false;        // ... for a start (not a jump) of the transport
    juce::AudioBuffer<float> dryDelay; // effect edition: the input's last `latency` samples
    int dryDelayPos = 0;
    bool laneValuesCopied = false;     // audioLanes holds the values of laneValuesCount
    unsigned laneValuesCount = 0;      // LaneValue::storeCount() when they were copied

    //==============================================================================
    // State document and undo (state/).
    void restoreSnapshot (const juce::String& snapshot);
    juce::String snapshotNow() const;
    /** The state as it stands counts as saved: the saved key becomes its key, and a restored
        state's mark of unsaved edits goes. */
    void markSaved();
    /** Whether a state whose key is `key` holds edits that are not saved. */
    bool isUnsaved (const juce::String& key) const;
    void readSampleSlots (const juce::XmlElement& document);
    /** stateXml without its parameter children: `parameters` gets the copy of the parameter
        tree they are written from, the ones the key leaves out still in it. */
    std::unique_ptr<juce::XmlElement> stateRoot (bool forKey, juce::ValueTree& parameters) const;
    mutable std::recursive_mutex stateMutex;

    // The texts of the lane lines and shaper curves last written or read, under the state lock:
    // the comparison key is written after every load and often between, mostly of lines that
    // have not changed.
    mutable std::array<ql::stateText::FloatListText, numLanes> laneTexts;
    mutable std::array<ql::stateText::FloatListText, ql::numBands> shaperTexts;

    // What learned controllers set on the audio thread, announced from the message thread.
    // Declared after the state lock and the parameter state, so it stops first.
    LearnedValues learnedValues;

    // Preset switching (state/PresetSwitch.cpp, PresetLocks.cpp).
    void loadEmbeddedPreset (juce::XmlElement& document);
    void restoreLocked (const juce::XmlElement& previous);

    //==============================================================================
    // The engines' echo line and capture ring reach only as far as the settings and tempo need;
    // they grow on the message thread (processor/LineProvision.cpp).
    /** How far the lines should reach for the current settings, this chop pattern and the tempo
        last played, with a margin for the tempo falling. */
    ql::LineSpans wantedLines (const ql::ChopPattern* chops) const;
    /** Message thread, under the state lock: grows the prepared engines' lines to wantedLines()
        where they reach less, handing the new lines over under modelLock (not taken when they
        already reach). */
    void growLines (const ql::ChopPattern* chops);
    void startLineKeeper();
    class LineKeeper;
    struct LineKeeperDeleter
    {
        void operator() (LineKeeper*) const noexcept;
    };
    std::unique_ptr<LineKeeper, LineKeeperDeleter> lineKeeper; // watches what moves the reach; after apvts

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillonAudioProcessor)
};
