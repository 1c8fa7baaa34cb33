#pragma once

#include "engine/Settings.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cmath>
#include <cstdint>

/** The nine LFO wave shapes, the tempo-synced divisions, the rate mappings and the rate texts
    shared by the lane LFOs, the global LFO and the MOD slots. Everything here is pure and may be
    called from the audio thread and the message thread alike.
*/
namespace ql
{

constexpr int numDivisions = 10;
constexpr int numLfoShapes = 9;
constexpr int numLfoTargets = 3;
constexpr int numModTargets = 13;

/** Tempo-synced rates in cycles per beat (a beat is a quarter note). */
inline constexpr std::array<double, numDivisions> lfoDivisions {
    0.25, 0.5, 1.0, 2.0, 3.0, 4.0, 6.0, 8.0, 12.0, 16.0
};

inline constexpr std::array<const char*, numDivisions> divisionNames {
    "1 bar", "1/2", "1/4", "1/8", "1/8T", "1/16", "1/16T", "1/32", "1/32T", "1/64"
};

enum LfoShape : int
{
    lfoSine = 0,
    lfoTriangle,
    lfoSquare,
    lfoSawDown,
    lfoSawUp,
    lfoScratch,
    lfoStairs,
    lfoRandom,
    lfoPump
};

inline constexpr std::array<const char*, numLfoShapes> lfoShapeNames {
    "Sine", "Triangle", "Square", "Saw Down", "Saw Up", "Scratch", "Stairs", "Random (S&H)", "Pump"
};

/** Targets of the global LFO (Settings::lfoTarget). */
enum LfoTarget : int
{
    lfoTargetVolume = 0,
    lfoTargetFilter,
    lfoTargetPan
};

inline constexpr std::array<const char*, numLfoTargets> lfoTargetNames { "Volume", "Filter", "Pan" };

/** Targets of a MOD slot (ModSlot::target). */
enum ModTarget : int
{
    modHpSweep = 0,
    modLp,
    modReverb,
    modEcho,
    modWidth,
    modPan,
    modVolume,
    modPitch,
    modGate,
    modChop,
    modBomber,
    modEchoFeedback,
    modReverbDecay
};

inline constexpr std::array<const char*, numModTargets> modTargetNames {
    "HP Sweep", "LP (darker)", "Reverb", "Echo", "Width", "Pan", "Volume", "Pitch", "Gate", "Chop",
    "BOMBER", "Echo Feedback", "Reverb Decay"
};

/** True for the MOD targets that take the wave as 2u - 1 (Pan, Pitch, Reverb Decay). */
constexpr bool modTargetIsBipolar (int target) noexcept
{
    return target == modPan || target == modPitch || target == modReverbDecay;
}

//==============================================================================
/** x rounded to the nearest whole number, halves to the even neighbour (2.5 gives 2, 3.5 gives 4),
    whatever the floating-point rounding mode. */
double roundHalfEven (double x) noexcept;

/** Division index 0..9 of a rate 0..1: 9 x rate rounded to nearest, ties to even (0.5 gives 4). */
int divisionIndex (float rate) noexcept;

/** Free rate in Hz of a lane LFO: 0.05 x 800^rate (0.05 .. 40 Hz). */
double laneLfoFreeHz (float rate) noexcept;

/** Free rate in Hz of the global LFO and the MOD slots: 0.02 x 100000^rate (0.02 .. 2000 Hz). */
double lfoFreeHz (float rate) noexcept;

/** Cycles per beat of a lane LFO: its division when synced, else laneLfoFreeHz at the tempo
    (below 1 BPM, and not a number, count as 1 BPM). */
double laneCyclesPerBeat (float rate, bool sync, double bpm) noexcept;

/** Cycles per beat of the global LFO: its division when synced, else lfoFreeHz at the tempo. */
double lfoCyclesPerBeat (float rate, bool sync, double bpm) noexcept;

/** Value 0..1 of LFO shape `shape` at `phase` (0 <= phase < 1) of cycle number `cycle`.
    Only Random (S&H) reads the cycle; unknown shapes give the Sine. */
float lfoValue (int shape, double phase, std::int64_t cycle) noexcept;

/** A running phase split into its whole cycles and the position inside the cycle (0 <= frac < 1). */
struct PhaseSplit
{
    double frac = 0.0;
    std::int64_t cycle = 0;
};

/** Splits a phase into floor(phase) and the fraction, keeping frac strictly below 1 and
    treating a non-finite phase as 0. */
PhaseSplit splitPhase (double phase) noexcept;

/** lfoValue at a running phase: the shape at frac(phase) of cycle floor(phase). */
float lfoValueAtPhase (int shape, double phase) noexcept;

/** Value 0..1 of a lane LFO `beats` beats after the build start at tempo `bpm`; `rampBeats` is the
    length of the rate ramp (the build length). The phase counts from the build start, so a synced
    lane LFO stays on the build's beat grid and restarts with every start or loop of the build. */
float laneLfoWave (const LaneLfo& lfo, double beats, double bpm, double rampBeats) noexcept;

/** Rate text of the global LFO and MOD slots: the division name when synced, else hzText of the free rate. */
juce::String lfoRateText (float rate, bool sync);

/** A frequency as text with a full stop as decimal mark: "1.50 kHz", "0.050 Hz", "2.83 Hz",
    "40.0 Hz", "112.468 Hz", "200 Hz". */
juce::String hzText (double hz);

//==============================================================================
// Small pure steps of the engine's global LFO and MOD slots; the running state itself
// (phases, cycle counts, the gain smoother) lives in the engine.

/** Global LFO gain on the Volume target: 1 - depth x (1 - v) when depth exceeds 0.001, else 1. */
float globalLfoVolumeGain (float depthAmount, float v) noexcept;

/** Advances the free-running global LFO by one sample: `phase` += step, whole cycles move into
    `cycles`, so phase stays in 0..1. Inline: it runs every sample, whatever the LFO's depth. */
inline void advanceFreeLfoPhase (double& phase, std::int64_t& cycles, double step) noexcept
{
    phase += step;
    if (phase >= 1.0)
    {
        const double whole = std::floor (phase);
        cycles += static_cast<std::int64_t> (whole);
        phase -= whole;
    }
}

/** Advances a free MOD slot phase by one chunk of `numSamples` samples and folds it back to its
    fractional part once it passes 1e6 cycles. Returns the new phase. */
double advanceModPhase (double phase, float rate, int numSamples, double sampleRate) noexcept;

/** A MOD slot's phase: synced slots lock to the build position, free slots use their stored phase. */
double modSlotPhase (const ModSlot& slot, double buildPos, double freePhase) noexcept;

/** Whether a MOD slot takes part in a chunk: on, |depth| at least 0.001 and a known target. */
bool modSlotActive (const ModSlot& slot) noexcept;

/** One MOD slot's contribution to its target, depth x u with u bipolar (2u - 1) for Pan, Pitch
    and Reverb Decay. */
float modContribution (const ModSlot& slot, float u) noexcept;

/** Factor a Volume-target MOD slot applies to the volume gain: 1 - |depth| x (1 - u) for a positive
    depth, 1 - |depth| x u for a negative one. */
float modVolumeFactor (float depth, float u) noexcept;

} // namespace ql
