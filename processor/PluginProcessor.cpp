// Construction, identity, buses and preparation of the plug-in instance.

#include "processor/PluginProcessor.h"

#include "editor/PluginEditor.h"
#include "engine/Melodies.h"
#include "state/PresetConversion.h"

#include <algorithm>
#include <cmath>

namespace
{
bool isMonoOrStereo (const juce::AudioChannelSet& set)
{
    return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo();
}

/** Lanes that have no switch parameter: the Dry/Wet line is switched by "masterOn", the LFO-rate
    and Chop lanes have no switch, the hit-rate lane's switch is pattern 24. */
bool hasSwitchParameter (int lane)
{
    return lane != ql::laneBuild && lane != ql::laneLfoRate && lane != ql::laneGlitch && lane != ql::laneHitRate;
}

constexpr const char* laneLfoFieldNames[QuillonAudioProcessor::laneLfoFields] {
    "on", "sync", "shape", "rate", "depth", "ramp", "to", "curve"
};
constexpr int laneLfoSyncField = 1;
} // namespace

//==============================================================================
QuillonAudioProcessor::BusesProperties QuillonAudioProcessor::busesFor (Edition e)
{
    if (e == Edition::effect)
        return BusesProperties()
            .withInput ("Input", juce::AudioChannelSet::stereo(), true)
            .withOutput ("Output", juce::AudioChannelSet::stereo(), true);

    return BusesProperties()
        .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

QuillonAudioProcessor::QuillonAudioProcessor (Edition e)
    : juce::AudioProcessor (busesFor (e)),
      apvts (*this, nullptr, "Quillon", createLayout (e)),
      edition (e)
{
    // WAV (the default), AIFF, FLAC, Ogg Vorbis and MP3, in that order.
    formatManager.registerBasicFormats();

    resolve (model.masterOnRef, "masterOn");

    for (int lane = 0; lane < numLanes; ++lane)
    {
        const juce::String id (ql::laneId[(size_t) lane]);

        if (hasSwitchParameter (lane))
            resolve (model.laneOnRef[(size_t) lane], "on_" + id);

        if (lane != ql::laneGlitch) // the Chop lane has no LFO parameters
            for (int field = 0; field < laneLfoFields; ++field)
                resolve (model.laneLfoRef[(size_t) lane][(size_t) field], "lfo_" + id + "_" + laneLfoFieldNames[field]);
    }

    // The Chop lane's LFO has no parameters; it reads as synced, everything else off.
    model.laneLfoRef[ql::laneGlitch][laneLfoSyncField].fallback = 1.0f;

    takeDefaultLanes();

    // The default melody; no audio callback or editor exists yet to see the hand-over.
    setNotePattern (std::make_shared<const ql::NotePattern> (ql::midiMelody (0)));

    resolveParameters();

    rescanUserPresets();

    for (auto& entry : learnMap)
        entry = -1;
    learnedValues.bind (*this, apvts, stateMutex, &parameterStores.count, [this]
    {
        if (pendingLearn.load() >= 0)
            return true;
        return std::any_of (learnMap.begin(), learnMap.end(), [] (const auto& entry) { return entry.load (std::memory_order_relaxed) >= 0; });
    });

    if (! isEffectEdition())
        loadBuiltin (0, 0);

    // A new instance is the preset its bar names (row 1, factory preset 0) as choosing that row
    // makes it, every knob included, and counts as saved. A host that restores its own state
    // next replaces all of it.
    applyPreset (startupPresetRow);
    startLineKeeper();
}

QuillonAudioProcessor::~QuillonAudioProcessor() = default;

std::atomic<float>* QuillonAudioProcessor::rawValue (const juce::String& id)
{
    if (auto* value = apvts.getRawParameterValue (id))
        return value;

    // A layout without this ID is a programming error that tests catch; meanwhile it reads 0.
    jassertfalse;
    missingParameterIds.addIfNotAlreadyThere (id);
    return &missingValue;
}

void QuillonAudioProcessor::resolve (ParamRef& ref, const juce::String& id)
{
    ref.parameter = apvts.getParameter (id);
    ref.raw = ref.parameter != nullptr ? apvts.getRawParameterValue (id) : nullptr;

    if (ref.parameter == nullptr)
    {
        jassertfalse;
        missingParameterIds.addIfNotAlreadyThere (id);
    }
}

void QuillonAudioProcessor::takeDefaultLanes()
{
    // The start-up preset's lanes are built in the audio side's record, which keeps them until
    // the first block, and copied into the model the editor draws.
    ql::convertPreset (ql::presets()[0], audioLanes);

    for (int lane = 0; lane < numLanes; ++lane)
    {
        const auto l = (size_t) lane;
        model.laneDrawn[l] = audioLanes.drawn[l];
        model.laneOnRef[l].set (audioLanes.on[l] ? 1.0f : 0.0f);

        for (size_t i = 0; i < (size_t) ql::laneResolution; ++i)
            model.laneCurve[l][i] = audioLanes.curves[l][i];
    }

    model.masterOnRef.set (audioLanes.masterOn ? 1.0f : 0.0f);

    for (size_t band = 0; band < (size_t) ql::numBands; ++band)
        for (size_t i = 0; i < (size_t) ql::shaperResolution; ++i)
            model.shaperCurve[band][i] = audioLanes.shaper[band][i];

    for (auto& step : model.seqSteps)
        step = 0;
}

void QuillonAudioProcessor::resolveParameters()
{
    auto& r = raw;

    const std::pair<std::atomic<float>**, const char*> scalars[] {
        { &r.pattern, "pattern" },       { &r.length, "length" },         { &r.offset, "offset" },
        { &r.macroMode, "macroMode" },   { &r.build, "build" },           { &r.pitch, "pitch" },
        { &r.glide, "glide" },           { &r.hp, "hp" },                 { &r.lp, "lp" },
        { &r.reverb, "reverb" },         { &r.delay, "delay" },           { &r.volStart, "volStart" },
        { &r.gate, "gate" },             { &r.width, "width" },           { &r.pan, "pan" },
        { &r.dropGap, "dropGap" },       { &r.gapTail, "gapTail" },       { &r.midiOnly, "midiOnly" },
        { &r.out, "out" },               { &r.preview, "preview" },       { &r.tempo, "tempo" },
        { &r.ceiling, "ceiling" },       { &r.transition, "transition" }, { &r.lfoDepth, "lfoDepth" },
        { &r.lfoFrom, "lfoFrom" },       { &r.lfoTo, "lfoTo" },           { &r.lfoSync, "lfoSync" },
        { &r.lfoShape, "lfoShape" },     { &r.lfoTarget, "lfoTarget" },   { &r.glitch, "glitch" },
        { &r.tapeStop, "tapeStop" },     { &r.compOn, "compOn" },         { &r.compThresh, "compThresh" },
        { &r.compRatio, "compRatio" },   { &r.limOn, "limOn" },           { &r.hitFrom, "hitFrom" },
        { &r.hitTo, "hitTo" },           { &r.hitSync, "hitSync" },       { &r.seqOn, "seqOn" },
        { &r.seqLen, "seqLen" },         { &r.revType, "revType" },       { &r.revSize, "revSize" },
        { &r.revTone, "revTone" },       { &r.revPre, "revPre" },         { &r.echoType, "echoType" },
        { &r.echoTime, "echoTime" },     { &r.echoFb, "echoFb" },         { &r.echoTone, "echoTone" },
        { &r.echoHp, "echoHp" },         { &r.echoLp, "echoLp" },         { &r.dryWet, "dryWet" },
        { &r.bandLow, "bandLow" },       { &r.bandHigh, "bandHigh" },     { &r.scOn, "scOn" },
        { &r.scMulti, "scMulti" },       { &r.scFollow, "scFollow" },     { &r.scLen, "scLen" },
        { &r.input, "input" },           { &r.fxMode, "fxMode" },         { &r.startBar, "startBar" },
        { &r.buildOn, "buildOn" },       { &r.trigMode, "trigMode" },     { &r.trigThresh, "trigThresh" },
        { &r.pitchAmt, "pitchAmt" },     { &r.widthType, "widthType" },   { &r.swing, "swing" },
        { &r.swingGrid, "swingGrid" },   { &r.seqMode, "seqMode" },       { &r.endFill, "endFill" },
        { &r.gateMix, "gateMix" },       { &r.gateA, "gateA" },           { &r.gateD, "gateD" },
        { &r.gateS, "gateS" },           { &r.gateR, "gateR" },
    };

    for (const auto& [field, id] : scalars)
        *field = rawValue (id);

    for (size_t band = 0; band < (size_t) ql::numBands; ++band)
    {
        const juce::String index ((int) band);
        r.revBand[band] = rawValue ("revBand" + index);
        r.echoBand[band] = rawValue ("echoBand" + index);
        r.widthBand[band] = rawValue ("widthBand" + index);
        r.scDepth[band] = rawValue ("scDepth" + index);
    }

    for (size_t t = 0; t < (size_t) ql::numTransitionTargets; ++t)
    {
        const juce::String id (ql::transitionTargetId[t]);
        r.tkOn[t] = rawValue ("tk_on_" + id);
        r.tkLo[t] = rawValue ("tk_lo_" + id);
        r.tkHi[t] = rawValue ("tk_hi_" + id);
    }

    for (int slot = 0; slot < ql::numSlots; ++slot)
    {
        const auto s = (size_t) slot;
        r.slotStart[s] = rawValue (slotParamId (slot, "Start"));
        r.slotLength[s] = rawValue (slotParamId (slot, "Length"));
        r.slotRev[s] = rawValue (slotParamId (slot, "Rev"));
        r.slotLevel[s] = rawValue (slotParamId (slot, "Level"));
        r.slotPitch[s] = rawValue (slotParamId (slot, "Pitch"));
        r.slotMode[s] = rawValue (slotParamId (slot, "Mode"));
        r.slotAtt[s] = rawValue (slotParamId (slot, "Att"));
        r.slotRel[s] = rawValue (slotParamId (slot, "Rel"));
        r.slotDec[s] = rawValue (slotParamId (slot, "Dec"));
        r.slotLoop[s] = rawValue (slotParamId (slot, "Loop"));
    }

    for (size_t k = 0; k < (size_t) ql::numModSlots; ++k)
    {
        const auto id = [k] (const char* field) { return "mod" + juce::String ((int) k + 1) + field; };
        auto& m = r.mod[k];
        m.on = rawValue (id ("On"));
        m.shape = rawValue (id ("Shape"));
        m.sync = rawValue (id ("Sync"));
        m.rate = rawValue (id ("Rate"));
        m.depth = rawValue (id ("Depth"));
        m.target = rawValue (id ("Target"));
    }

    for (size_t row = 0; row < r.chopRow.size(); ++row)
        r.chopRow[row] = rawValue ("chopRow" + juce::String ((int) row));
}

//==============================================================================
const juce::String QuillonAudioProcessor::getName() const
{
    return isEffectEdition() ? "Vellicor FX" : "Vellicor";
}

void QuillonAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    sampleRateInUse = sampleRate > 0.0 && std::isfinite (sampleRate) ? sampleRate : 44100.0;
    const int n = juce::jmax (1, samplesPerBlock);

    // The lines reach what the settings and tempo need now; the instrument renders with its
    // first engine only, so the second stays unprepared and holds no lines. The state lock is
    // held until the engines are prepared: the line keeper reads their reach under it alone,
    // and hosts call this on threads of their own (Ardour on its audio threads, around an
    // export) while the keeper runs on the message thread.
    {
        const auto held = lockState();
        const auto spans = wantedLines (chopPattern.get());

        // A message-thread setter may be handing a sample to the engines right now.
        const juce::SpinLock::ScopedLockType lock (modelLock);
        rendererA.lineSpans = spans;
        rendererB.lineSpans = spans;

        for (auto* r : renderers)
        {
            if (r == renderers[0] || isEffectEdition())
                r->prepare (sampleRateInUse, n);
            r->endTail();
        }

        // A window tail that was playing is dropped, and the engines take their first roles again.
        currentEngine = renderers[0];
        otherEngine = renderers[1];
        tailState = 0;
        windowRunning = false;
        stopPending = false; // the engines were just reset
    }

    for (auto* scratch : { &dryInput, &tailInput, &tailOutput })
        if (scratch->getNumChannels() != 2 || scratch->getNumSamples() != n)
            scratch->setSize (2, n);

    // Everything the callback appends to is sized here: audio triggers (one per 60 ms hold at
    // most), MIDI kept from busy blocks, and the delay the busy effect passes its input through.
    const int holdSamples = juce::jmax (1, (int) (0.06 * sampleRateInUse));
    triggerOffsets.clear();
    triggerOffsets.reserve ((size_t) juce::jmax (16, n / holdSamples + 2));
    pendingMidi.reserve (pendingMidiCapacity);

    const auto latency = renderers[0]->lookahead();
    dryDelay.setSize (2, juce::jmax (1, latency));
    dryDelay.clear();
    dryDelayPos = 0;

    laneValuesCopied = false; // the first block copies the whole lane model
    prepared = true;

    // Only a real change is announced: hosts may rebuild their delay compensation on every notice.
    if (latency != getLatencySamples())
        setLatencySamples (latency);
}

void QuillonAudioProcessor::releaseResources()
{
    // Buffers and engines keep their storage for the next prepareToPlay.
}

bool QuillonAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    if (! isMonoOrStereo (output))
        return false;

    const auto input = layouts.getMainInputChannelSet();

    if (isEffectEdition())
        return input == output;

    // The sidechain may be switched off (no channels), mono or stereo.
    return input.isDisabled() || isMonoOrStereo (input);
}

juce::AudioProcessorEditor* QuillonAudioProcessor::createEditor()
{
    return new QuillonAudioProcessorEditor (*this);
}
