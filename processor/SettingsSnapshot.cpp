// The settings snapshot: the host parameters turned into the record the engine renders from.

#include "processor/PluginProcessor.h"

#include "engine/ChoiceTables.h"
#include "engine/ChopPatterns.h"
#include "engine/Lfo.h"

#include <algorithm>
#include <cmath>

namespace
{
using Value = std::atomic<float>*;

// Turns the host parameters' atomic values, the model's lane LFO references and its step sequence
// into the Settings record the engine renders from, and caches that record per block. Choices
// backed by a table go through tableIndex, so a stored value can never index past its table, and
// switches read as on above 0.5. ParameterStores counts every parameter store. blockSettings
// rebuilds the record only when that count, added to ParamRef's fallback count, has moved;
// otherwise it refreshes just the sequence steps. The record ends by routing input, voices and
// gate mix differently for the effect and instrument editions.
float value (Value v) noexcept { return v->load (std::memory_order_relaxed); }
bool isOn (Value v) noexcept { return value (v) > 0.5f; }

/** A value as an index, truncated toward zero; a value that is not a number reads as 0. */
int truncated (float v) noexcept
{
    // The clamp to ±1e6 before the cast keeps the conversion inside int range: 2.9 gives 2, -0.7
    // gives 0, and infinity gives 0.
    return std::isfinite (v) ? (int) std::clamp (v, -1.0e6f, 1.0e6f) : 0;
}

/** An index into a table of `size` entries: truncated, then clamped to the table, so a value
    restored from a document can never reach past it. */
int tableIndex (Value v, size_t size) noexcept
{
    // For a table of 3 entries, 5.0 gives 2 and -1.0 gives 0.
    return std::clamp (truncated (value (v)), 0, (int) size - 1);
}

// swingGrid is therefore 0 or 1.
constexpr size_t numSwingGrids = 2; // 1/16, 1/8
} // namespace

ql::Settings QuillonAudioProcessor::makeSettings() const noexcept
{
    // Every read is relaxed, so a snapshot taken while the host stores values may mix values from
    // before and after those stores.
    const auto& r = raw;
    ql::Settings s;

    s.pattern = ql::patternFromValue (value (r.pattern));
    s.bars = ql::barsFromLengthIndex (truncated (value (r.length)));
    s.macroMode = isOn (r.macroMode);
    s.build = value (r.build);
    s.pitch = value (r.pitch);
    s.pitchAmt = value (r.pitchAmt);
    s.glide = isOn (r.glide);
    s.hp = value (r.hp);
    s.lp = value (r.lp);
    s.reverb = value (r.reverb);
    s.delay = value (r.delay);
    s.volStart = value (r.volStart);
    s.gate = value (r.gate);
    s.width = value (r.width);
    s.widthType = tableIndex (r.widthType, ql::widthTypeNames.size());
    s.pan = value (r.pan);
    s.dropGap = ql::dropGapFromIndex (truncated (value (r.dropGap)));
    s.gapTail = isOn (r.gapTail);
    s.midiOnly = isOn (r.midiOnly);
    s.out = value (r.out);
    s.dryWet = value (r.dryWet);

    for (size_t k = 0; k < (size_t) ql::numSlots; ++k)
    {
        auto& slot = s.slots[k];
        slot.level = value (r.slotLevel[k]);
        slot.start = value (r.slotStart[k]);
        slot.length = value (r.slotLength[k]);
        slot.pitch = value (r.slotPitch[k]);
        slot.reverse = isOn (r.slotRev[k]);
        slot.mode = tableIndex (r.slotMode[k], ql::slotModeNames.size());
        slot.attack = value (r.slotAtt[k]);
        slot.release = value (r.slotRel[k]);
        // Decay is converted from its knob position by the engine's mapping, not passed as it is.
        slot.decay = ql::slotDecayFromKnob (value (r.slotDec[k]));
        slot.loop = isOn (r.slotLoop[k]);
    }

    s.lfoDepth = value (r.lfoDepth);
    s.lfoFrom = value (r.lfoFrom);
    s.lfoTo = value (r.lfoTo);
    s.lfoSync = isOn (r.lfoSync);
    s.lfoShape = tableIndex (r.lfoShape, ql::lfoShapeNames.size());
    s.lfoTarget = tableIndex (r.lfoTarget, ql::lfoTargetNames.size());

    // The Chop lane has no LFO parameters; its references read their own values.
    for (size_t lane = 0; lane < (size_t) numLanes; ++lane)
    {
        // The eight references are read in a fixed order: on, sync, shape, rate, depth, ramp, to,
        // curve.
        const auto& ref = model.laneLfoRef[lane];
        auto& lfo = s.laneLfos[lane];
        lfo.on = ref[0].isOn();
        lfo.sync = ref[1].isOn();
        lfo.shape = ql::laneLfoShapeFromValue (ref[2].get());
        lfo.rate = ref[3].get();
        lfo.depth = ref[4].get();
        lfo.ramp = ref[5].isOn();
        lfo.to = ref[6].get();
        lfo.curve = ref[7].get();
    }

    s.hitFrom = value (r.hitFrom);
    s.hitTo = value (r.hitTo);
    s.hitSync = isOn (r.hitSync);
    s.seqOn = isOn (r.seqOn);
    // The sequencer mode is truncated but not clamped to a table.
    s.seqMode = truncated (value (r.seqMode));
    s.seqLen = ql::seqLenFromValue (truncated (value (r.seqLen)));
    s.swing = value (r.swing);
    s.swingGrid = tableIndex (r.swingGrid, numSwingGrids);

    // The steps come from the model's atomics, not from parameters.
    for (size_t step = 0; step < s.seq.size(); ++step)
        s.seq[step] = model.seqSteps[step].load (std::memory_order_relaxed);

    s.glitch = value (r.glitch);
    s.tapeStop = ql::tapeStopFromIndex (truncated (value (r.tapeStop)));

    for (size_t row = 0; row < s.chopRow.size(); ++row)
        s.chopRow[row] = isOn (r.chopRow[row]);

    s.endFill = tableIndex (r.endFill, (size_t) ql::numEndFills);
    s.revType = tableIndex (r.revType, ql::reverbTypeNames.size());
    s.revSize = value (r.revSize);
    s.revTone = value (r.revTone);
    s.revPre = value (r.revPre);
    s.echoType = tableIndex (r.echoType, ql::echoTypeNames.size());
    s.echoTime = tableIndex (r.echoTime, ql::echoTimeBeats.size());
    s.echoFb = value (r.echoFb);
    s.echoTone = value (r.echoTone);
    s.echoHp = value (r.echoHp);
    s.echoLp = value (r.echoLp);
    s.bandLow = value (r.bandLow);
    s.bandHigh = value (r.bandHigh);

    for (size_t band = 0; band < (size_t) ql::numBands; ++band)
    {
        s.revBand[band] = isOn (r.revBand[band]);
        s.echoBand[band] = isOn (r.echoBand[band]);
        s.widthBand[band] = isOn (r.widthBand[band]);
        s.scDepth[band] = value (r.scDepth[band]);
    }

    s.scOn = isOn (r.scOn);
    s.scMulti = isOn (r.scMulti);
    s.scFollow = isOn (r.scFollow);
    s.scLen = tableIndex (r.scLen, ql::scLengthBeats.size());

    // The hit envelope's times are set in milliseconds.
    s.gateA = value (r.gateA) * 0.001f;
    // A decay of 250 ms becomes 0.25 s.
    s.gateD = value (r.gateD) * 0.001f;
    // Sustain is a level, not a time, so it is left unscaled.
    s.gateS = value (r.gateS);
    s.gateR = value (r.gateR) * 0.001f;

    s.compOn = isOn (r.compOn);
    s.limOn = isOn (r.limOn);
    s.compThresh = value (r.compThresh);
    s.compRatio = value (r.compRatio);
    s.ceiling = value (r.ceiling);
    s.transition = value (r.transition);

    for (size_t t = 0; t < (size_t) ql::numTransitionTargets; ++t)
    {
        auto& target = s.targets[t];
        target.on = isOn (r.tkOn[t]);
        target.lo = value (r.tkLo[t]);
        target.hi = value (r.tkHi[t]);
    }

    for (size_t k = 0; k < (size_t) ql::numModSlots; ++k)
    {
        const auto& m = r.mod[k];
        auto& mod = s.mods[k];
        mod.on = isOn (m.on);
        mod.sync = isOn (m.sync);
        mod.shape = tableIndex (m.shape, ql::lfoShapeNames.size());
        mod.target = tableIndex (m.target, ql::modTargetNames.size());
        mod.rate = value (m.rate);
        mod.depth = value (m.depth);
    }

    // The effect edition plays no one-shots: its hits and hit envelope shape the incoming track.
    const auto gateMix = value (r.gateMix);

    // This runs after the fields above, so it overrides midiOnly, which was read from its
    // parameter earlier. The effect edition hears its input, gates by rate only for the rate
    // pattern, and applies gateMix to the input. The instrument edition mutes the input, gates it
    // fully, and applies gateMix to the voices instead.
    if (isEffectEdition())
    {
        s.midiOnly = false;
        s.input = value (r.input);
        s.autoGain = false;
        s.noVoices = true;
        s.rateGate = s.pattern == ql::ratePatternIndex;
        s.inputGateMix = gateMix;
        s.voiceGateMix = 0.0f;
    }
    else
    {
        s.input = 0.0f;
        s.autoGain = true;
        s.noVoices = false;
        s.rateGate = false;
        s.inputGateMix = 1.0f;
        s.voiceGateMix = gateMix;
    }

    return s;
}

// Collects the ID of every parameter that has one and listens to each; keeping the IDs lets the
// destructor remove exactly the listeners that were added.
QuillonAudioProcessor::ParameterStores::ParameterStores (juce::AudioProcessorValueTreeState& s) : state (s)
{
    for (auto* p : state.processor.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p))
            ids.add (withId->paramID);
    for (const auto& id : ids)
        state.addParameterListener (id, this);
}

QuillonAudioProcessor::ParameterStores::~ParameterStores()
{
    for (const auto& id : ids)
        state.removeParameterListener (id, this);
}

// Which parameter changed and its new value are ignored: blockSettings only needs to know that the
// count moved.
void QuillonAudioProcessor::ParameterStores::parameterChanged (const juce::String&, float)
{
    // Called on whichever thread stored the value, after the store.
    count.fetch_add (1, std::memory_order_release);
}

const ql::Settings& QuillonAudioProcessor::blockSettings() noexcept
{
    // The counts are read before the values: a store that lands while they are read is read
    // again in the next block. Both counts only grow, so their sum changes with either.
    const unsigned count = parameterStores.load() + ParamRef::fallbackStoreCount();
    // While settingsCached is false, a build happens whatever the count is, so a count that
    // matches the stale settingsCacheCount cannot skip the first build.
    if (! settingsCached || count != settingsCacheCount)
    {
        settingsCache = makeSettings();
        settingsCacheCount = count;
        settingsCached = true;
    }
    else
    {
        // Steps written by setSeqStep go straight to the model's atomics without a parameter
        // store, so the count does not move for them. They are therefore copied every block, even
        // when nothing else is rebuilt.
        for (size_t step = 0; step < settingsCache.seq.size(); ++step)
            settingsCache.seq[step] = model.seqSteps[step].load (std::memory_order_relaxed);
    }
    return settingsCache;
}
