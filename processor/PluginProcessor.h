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
#include <optional>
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
    counters from any thread. Writing: only through the operations, grouped by area in the files
    of processor/operations/ that this class includes, each taking the state lock and raising the
    counter of what it changed. The implementation is split by area over the files of processor/
    and state/.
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
    using CapturedClip = ql::CapturedClip;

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

    /** How many comparison keys were built: each is the whole state written out, the costliest
        thing an editor's tick can do. */
    mutable std::atomic<int> keysBuilt { 0 };

    // MIDI capture and learn: the editor arms and takes through the operations below (clip capture,
    // MIDI learn), the audio thread records and binds.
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
    // The operations, by area, each group in a file of its own under processor/operations/:
    // what the message side may do to the model, with the thread each group runs on.

#include "processor/operations/Selections.h"
#include "processor/operations/PatternsAndSlots.h"
#include "processor/operations/HitsChopsNotes.h"
#include "processor/operations/Lanes.h"
#include "processor/operations/Presets.h"
#include "processor/operations/StateAndParts.h"
#include "processor/operations/BounceAndExport.h"
#include "processor/operations/CaptureAndLearn.h"

    //==============================================================================
    // What tests and tools read of the audio side.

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

    /** Counts the stores into the parameters' plain values: the parameter state's listener for
        every parameter, and the learned controllers' own stores. Declared after the parameter
        state, so it stops listening first. */
    class ParameterStores final : private juce::AudioProcessorValueTreeState::Listener
    {
    public:
        explicit ParameterStores (juce::AudioProcessorValueTreeState& state);
        ~ParameterStores() override;
        unsigned load() const noexcept { return count.load (std::memory_order_acquire); }
        std::atomic<unsigned> count { 0 };

    private:
        void parameterChanged (const juce::String&, float) override;
        juce::AudioProcessorValueTreeState& state;
        juce::StringArray ids;
    };
    ParameterStores parameterStores { apvts };

    /** Audio thread: the settings of makeSettings(), made again only when a parameter or a
        fallback value was stored since they were last made; the sequencer steps, which are no
        parameters, are read every time. */
    const ql::Settings& blockSettings() noexcept;
    ql::Settings settingsCache;
    unsigned settingsCacheCount = 0;
    bool settingsCached = false;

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
