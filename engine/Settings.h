#pragma once

#include "engine/Records.h"

#include <algorithm>
#include <array>
#include <cmath>

/** The two plain records the engine reads every block: a snapshot of every setting and the
    drawn lane lines. Both are values; whoever fills them applies the clamps below.
*/
namespace ql
{

//==============================================================================
// Values behind the choice lists that select them by item index (same length and order).

inline constexpr std::array<int, 6> lengthBars { 1, 2, 4, 8, 16, 32 };

inline constexpr std::array<double, 23> offsetBeats {
    -32.0, -28.0, -24.0, -20.0, -16.0, -12.0, -8.0, -4.0, -3.0, -2.0, -1.0, 0.0,
    1.0, 2.0, 3.0, 4.0, 8.0, 12.0, 16.0, 20.0, 24.0, 28.0, 32.0
};

inline constexpr std::array<double, 6> dropGapBeats { 0.0, 0.25, 0.5, 1.0, 2.0, 4.0 };
inline constexpr std::array<double, 5> tapeStopBeats { 0.0, 1.0, 2.0, 4.0, 8.0 };

inline constexpr std::array<double, 8> echoTimeBeats {
    0.25, 0.5, 0.75, 1.0, 1.5, 2.0, 1.0 / 3.0, 2.0 / 3.0
};

inline constexpr std::array<double, 8> scLengthBeats {
    0.25, 0.5, 1.0, 2.0, 4.0, 8.0, 1.0 / 3.0, 2.0 / 3.0
};

constexpr int numTransitionTargets = 8;

/** BOMBER target ids, in the order of Settings::targets. */
inline constexpr std::array<const char*, numTransitionTargets> transitionTargetId {
    "pitch", "hp", "lp", "reverb", "delay", "gate", "width", "glitch"
};

constexpr int numSlots = 5;
constexpr int numModSlots = 3;
constexpr int numBands = 3;
constexpr int laneResolution = 1024;
constexpr int shaperResolution = 256;

//==============================================================================
/** One sample slot's playback settings. */
struct SlotSettings
{
    float level = 0.0f;     // slot gain; at most 0.001 is silent
    float start = 0.0f;     // play window start, fraction of the sample
    float length = 1.0f;    // play window length, fraction of the sample
    float pitch = 0.0f;     // semitones
    bool reverse = false;
    int mode = 0;           // 0 Repitch, 1 Warp, 2 Formant
    float attack = 0.0f;    // seconds
    float release = 0.005f; // seconds
    float decay = 0.0f;     // seconds, 0 = no decay
    bool loop = false;
};

/** One lane's LFO. */
struct LaneLfo
{
    bool on = false;
    bool sync = true;
    int shape = 0;                 // 0..8
    float rate = 1.0f / 3.0f;      // 0..1
    float depth = 0.5f;            // 0..1
    bool ramp = false;             // rate moves from rate to `to` over the build
    float to = 5.0f / 9.0f;        // ramp target rate 0..1
    float curve = 0.0f;            // -1..1: bend of the ramp
};

/** One BOMBER target: runs from lo at BOMBER 0 to hi at BOMBER 1 while on. */
struct TargetRange
{
    bool on = false;
    float lo = 0.0f;
    float hi = 1.0f;
};

/** One MOD slot. */
struct ModSlot
{
    bool on = false;
    bool sync = true;
    int shape = 0;
    int target = 0;
    float rate = 1.0f / 3.0f;
    float depth = 0.5f;
};

//==============================================================================
/** The snapshot of every setting the engine reads. The constructor gives the defaults and
    never allocates, so a snapshot can be built on the audio thread every block.
*/
struct Settings
{
    Settings() noexcept { slots[0].level = 0.8f; }

    int pattern = 0;
    int bars = 8;
    bool macroMode = false;
    float build = 0.0f;
    float pitch = 12.0f;
    float pitchAmt = 1.0f;
    bool glide = true;
    float hp = 0.55f;
    float lp = 0.2f;
    float reverb = 0.4f;
    float delay = 0.1f;
    float volStart = -9.0f;
    float gate = 0.25f;
    float width = 0.3f;
    int widthType = 0;
    float pan = 0.0f;
    double dropGap = 0.5;
    bool gapTail = false;
    bool midiOnly = false;
    // The build plays once and its end is then held (an offline render's tail) instead of the
    // next build starting: a chop-row run that lasts to the build's end keeps its last value
    // there instead of opening up again for the next build.
    bool endHeld = false;
    bool notesHeld = false;
    float noteShift = 0.0f;
    float out = 0.0f;
    float dryWet = 1.0f;
    std::array<SlotSettings, numSlots> slots {};
    float lfoDepth = 0.0f;
    float lfoFrom = 0.3f;
    float lfoTo = 0.7f;
    bool lfoSync = true;
    int lfoShape = 0;
    int lfoTarget = 0;                // 0 Volume, 1 Filter, 2 Pan
    std::array<LaneLfo, numLanes> laneLfos {};
    float hitFrom = 1.0f / 3.0f;
    float hitTo = 5.0f / 9.0f;
    bool hitSync = true;
    bool seqOn = false;
    int seqMode = 0;                  // 0 steps, 1 MIDI
    int seqLen = 16;
    float swing = 0.0f;
    int swingGrid = 0;                // 0 sixteenths, 1 eighths
    std::array<int, 16> seq {};
    float glitch = 0.0f;
    double tapeStop = 0.0;
    std::array<bool, ChopStep::numRows> chopRow { true, true, true, true, true };
    int endFill = 0;
    int revType = 1;
    float revSize = 0.5f;
    float revTone = 0.5f;
    float revPre = 0.0f;              // ms
    int echoType = 0;
    int echoTime = 2;
    float echoFb = 0.15f;
    float echoTone = 1.0f;
    float echoHp = 220.0f;            // Hz
    float echoLp = 8000.0f;           // Hz
    float bandLow = 150.0f;           // Hz
    float bandHigh = 2500.0f;         // Hz
    std::array<bool, numBands> revBand { true, true, true };
    std::array<bool, numBands> echoBand { true, true, true };
    std::array<bool, numBands> widthBand { true, true, true };
    bool scOn = false;
    bool scMulti = false;
    bool scFollow = false;
    int scLen = 2;
    std::array<float, numBands> scDepth { 1.0f, 1.0f, 1.0f };
    float input = 0.0f;
    bool autoGain = true;
    bool noVoices = false;
    bool rateGate = false;
    float gateA = 0.0045f;            // seconds
    float gateD = 0.3f;               // seconds
    float gateS = 1.0f;
    float gateR = 0.018f;             // seconds
    float inputGateMix = 1.0f;
    float voiceGateMix = 0.0f;
    bool compOn = true;
    bool limOn = true;
    float compThresh = -18.0f;        // dB
    float compRatio = 3.0f;
    float ceiling = -1.0f;            // dB
    float transition = 0.0f;
    std::array<TargetRange, numTransitionTargets> targets {};
    std::array<ModSlot, numModSlots> mods {};
};

//==============================================================================
/** The lane model the engine reads: fifteen lines of 1024 points over the whole build,
    their flags and the three sidechain shaper curves.
*/
struct Lanes
{
    Lanes() noexcept
    {
        for (auto& band : shaper)
            band.fill (1.0f);
        drawn[laneBuild] = true;
    }

    std::array<std::array<float, laneResolution>, numLanes> curves {}; // point i at build fraction i/1023
    std::array<bool, numLanes> drawn {};
    std::array<bool, numLanes> on {};
    bool masterOn = false;
    std::array<std::array<float, shaperResolution>, numBands> shaper {}; // low, mid, high gains, 1 = none
};

//==============================================================================
// The conversions a filler applies when it turns parameter values into a snapshot.

/** "pattern": truncated to an integer and clamped to 0..24. */
inline int patternFromValue (float value) noexcept
{
    const auto p = std::isfinite (value) ? static_cast<int> (std::clamp (value, -1.0f, 100.0f)) : 0;
    return std::clamp (p, 0, numPatterns - 1);
}

/** Looks a choice's item index up in a value table, clamping the index to the table. */
template <typename Table>
inline auto valueForIndex (const Table& table, int index) noexcept
{
    return table[(size_t) std::clamp (index, 0, (int) table.size() - 1)];
}

/** "length": item index to build bars. */
inline int barsFromLengthIndex (int index) noexcept { return valueForIndex (lengthBars, index); }

/** "dropGap": item index to beats of silence before the drop. */
inline double dropGapFromIndex (int index) noexcept { return valueForIndex (dropGapBeats, index); }

/** "tapeStop": item index to beats of tape stop. */
inline double tapeStopFromIndex (int index) noexcept { return valueForIndex (tapeStopBeats, index); }

/** Slot decay knob: its top end (9.985 s and above) means no decay. */
inline float slotDecayFromKnob (float seconds) noexcept { return seconds >= 9.985f ? 0.0f : seconds; }

/** Lane LFO shape parameter: nearest integer with halves to even, clamped to 0..8. */
inline int laneLfoShapeFromValue (float value) noexcept
{
    if (! std::isfinite (value))
        return 0;
    return std::clamp (static_cast<int> (std::nearbyint (std::clamp (value, -1.0f, 100.0f))), 0, 8);
}

/** Build beats per sample at a tempo and sample rate; a tempo below 1 BPM (or not a number)
    counts as 1 BPM. */
inline double beatsPerSample (double bpm, double sampleRate) noexcept
{
    return (bpm >= 1.0 ? bpm : 1.0) / 60.0 / sampleRate;
}

/** Step sequence length clamped to 1..16. */
inline int seqLenFromValue (int value) noexcept { return std::clamp (value, 1, 16); }

} // namespace ql
