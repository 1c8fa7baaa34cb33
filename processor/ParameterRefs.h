#pragma once

#include "engine/Settings.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

/** How the processor reaches its host parameters without looking them up by ID: a reference
    for the parameters it also writes, and the cache of value pointers the audio side reads. */

/** A host parameter the processor reads and writes, or a value of its own where the layout
    has no such parameter (the lanes without a switch, the Chop lane's LFO). */
struct ParamRef
{
    juce::RangedAudioParameter* parameter = nullptr;
    std::atomic<float>* raw = nullptr;   // the parameter's plain value
    std::atomic<float> fallback { 0.0f };

    /** Any thread. */
    float get() const noexcept { return raw != nullptr ? raw->load (std::memory_order_relaxed) : fallback.load(); }
    bool isOn() const noexcept { return get() > 0.5f; }

    /** Message thread: sets the parameter and tells the host, or stores the fallback. */
    void set (float plainValue);

    /** Any thread: fallback values stored so far by set() into any reference, counted after each store. */
    static unsigned fallbackStoreCount() noexcept { return fallbackStores.load (std::memory_order_acquire); }

private:
    static inline std::atomic<unsigned> fallbackStores { 0 };
};

/** Message thread: sets a parameter from code, as presets and model operations do: no change
    gesture, and the host hears the new value as it hears automation. */
void setNormalisedValue (juce::RangedAudioParameter& parameter, float normalised);

/** The same with a value in the parameter's own units, converted through its range. */
void setPlainValue (juce::RangedAudioParameter& parameter, float plainValue);

/** The same for a parameter looked up by ID: a null one (an ID the layout lacks) is skipped. */
void setPlainValue (juce::RangedAudioParameter* parameter, float plainValue);

/** One MOD slot's parameter values. */
struct ModRaw
{
    std::atomic<float>* on = nullptr;
    std::atomic<float>* shape = nullptr;
    std::atomic<float>* sync = nullptr;
    std::atomic<float>* rate = nullptr;
    std::atomic<float>* depth = nullptr;
    std::atomic<float>* target = nullptr;
};

/** Pointers to the plain values, inside the parameter state, of every parameter the settings
    snapshot and the audio callback read; each field is named after its parameter ID. */
struct RawValues
{
    using Value = std::atomic<float>*;
    template <size_t n>
    using Values = std::array<Value, n>;

    Value pattern, length, offset, macroMode, build, pitch, glide, hp, lp, reverb, delay, volStart,
        gate, width, pan, dropGap, gapTail, midiOnly, out, preview, tempo, ceiling, transition,
        lfoDepth, lfoFrom, lfoTo, lfoSync, lfoShape, lfoTarget, glitch, tapeStop, compOn,
        compThresh, compRatio, limOn, hitFrom, hitTo, hitSync, seqOn, seqLen, revType, revSize,
        revTone, revPre, echoType, echoTime, echoFb, echoTone, echoHp, echoLp, dryWet, bandLow,
        bandHigh, scOn, scMulti, scFollow, scLen, input, fxMode, startBar, buildOn, trigMode,
        trigThresh;
    Values<ql::numBands> revBand, echoBand, widthBand, scDepth;
    Values<ql::numTransitionTargets> tkOn, tkLo, tkHi;
    Values<ql::numSlots> slotStart, slotLength, slotRev, slotLevel, slotPitch, slotMode, slotAtt,
        slotRel, slotDec, slotLoop;
    Value pitchAmt, widthType, swing, swingGrid, seqMode;
    std::array<ModRaw, ql::numModSlots> mod;

    // Resolved here too, so the audio thread never looks a parameter up by its ID.
    Value endFill, gateMix, gateA, gateD, gateS, gateR;
    Values<ql::ChopStep::numRows> chopRow;
};

/** A parameter value as a whole number, truncated toward zero; not a number reads as 0. Any thread. */
inline int truncatedValue (const std::atomic<float>* v) noexcept
{
    const float x = v->load (std::memory_order_relaxed);
    return std::isfinite (x) ? (int) std::clamp (x, -1.0e6f, 1.0e6f) : 0;
}

/** A switch parameter: on above 0.5. Any thread. */
inline bool switchedOn (const std::atomic<float>* v) noexcept
{
    return v->load (std::memory_order_relaxed) > 0.5f;
}
