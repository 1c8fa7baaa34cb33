#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>
#include <vector>

/** The small plain records the engine and everything that feeds it exchange.

    Pattern, chop, note and sample records are shared between threads only as immutable
    objects behind shared pointers to const: whoever makes one fills it completely before
    handing it over, and a change is always a new object replacing the old pointer.
*/
namespace ql
{

/** One trigger of the build's one-shots. Lists are kept sorted by time. */
struct Hit
{
    double time = 0.0;      // beats from the build start
    double length = 0.0;    // beats to the next hit of its list (the last one: to the build end)
    float velocity = 1.0f;  // 0..1
    double duration = 0.0;  // explicit note length in beats, 0 = follows length and gate
    float pitch = 0.0f;     // semitones, used only when hasPitch is set
    bool hasPitch = false;
};

/** Hits the user edited, bound to the pattern and bar count they were edited for. */
struct CustomPattern
{
    int pattern = 0;
    int bars = 8;
    std::vector<Hit> hits;
};

/** The 25 hit patterns; the last takes its hits from the hit-rate lane. */
enum class Pattern : int
{
    rollAccelerate = 0,
    straight16,
    tripletRoll,
    exponentialRush,
    tresilloBuild,
    offbeatBuild,
    gallop,
    echoTunnel,
    swing16,
    claveBuild,
    rollAndBreak,
    bouncingBall,
    quarterPump,
    halfTimeLift,
    doubleBounce,
    reverseBounce,
    longBounce,
    fillBreak,
    straight8,
    steady8,
    steady4,
    steadyOffbeat,
    steady332,
    steadyClave,
    ratePattern
};

constexpr int numPatterns = 25;
constexpr int ratePatternIndex = static_cast<int> (Pattern::ratePattern);

/** Display names of the patterns, also the choice list of the "pattern" parameter. */
inline constexpr std::array<const char*, numPatterns> patternNames {
    "Roll Accelerate", "Straight 1/16",  "Triplet Roll",    "Exponential Rush", "Tresillo Build",
    "Offbeat Build",   "Gallop",         "Echo Tunnel",     "Swing 1/16",       "Clave Build",
    "Roll & Break",    "Bouncing Ball",  "Quarter Pump",    "Half-Time Lift",   "Double Bounce",
    "Reverse Bounce",  "Long Bounce",    "Fill Break",      "Straight 1/8",     "Steady 1/8",
    "Steady 1/4",      "Steady Offbeat", "Steady 3-3-2",    "Steady Clave",     "Rate Pattern (LFO)"
};

/** One sixteenth-note step of a chop pattern. */
struct ChopStep
{
    static constexpr int numRows = 5; // repeat, pitch, reverse, envelope, tape

    std::array<std::uint8_t, numRows> rows {}; // one action code per row, 0 = none
    float threshold = 0.0f;                    // chop amount from which the step acts (0: always)
};

/** The chop steps of the build: 16 a bar, repeating when the build is longer. */
struct ChopPattern
{
    int bars = 1;
    int style = 0;
    std::uint32_t seed = 0;
    std::vector<ChopStep> steps; // bars x 16; readers index modulo the size
};

/** One note of the MIDI sequencer. */
struct Note
{
    double start = 0.0;  // beats from the start of the note pattern
    double length = 0.0; // beats
    int note = 0;        // semitones relative to the one-shots' root
};

/** The MIDI sequencer's melody, repeating every 4 x max (1, bars) beats. */
struct NotePattern
{
    int bars = 1;
    std::vector<Note> notes; // sorted by start

    double loopBeats() const noexcept { return 4.0 * (bars < 1 ? 1 : bars); }
};

/** One immutable one-shot sample. */
struct SampleData
{
    juce::AudioBuffer<float> audio; // one or two channels, normalised
    double sampleRate = 48000.0;    // Hz of audio; the engine resamples while playing
    juce::String name;
    double period = 0.0;            // pitch period in samples of audio, used by Formant playback
};

//==============================================================================
// Lane vocabulary: fifteen lanes with fixed indexes.

constexpr int numLanes = 15;

enum LaneIndex : int
{
    laneBuild = 0,
    lanePitch,
    laneHp,
    laneLp,
    laneReverb,
    laneDelay,
    laneVol,
    laneGate,
    laneWidth,
    lanePan,
    laneLfoDepth,
    laneLfoRate,
    laneGlitch,
    laneHitRate,
    laneBomber
};

/** Identifiers used in parameter IDs and state keys ("on_" + id, "lfo_" + id + "_" + field, "lane_" + id). */
inline constexpr std::array<const char*, numLanes> laneId {
    "build", "pitch", "hp", "lp", "reverb", "delay", "vol", "gate",
    "width", "pan", "lfoDepth", "lfoRate", "glitch", "hitRate", "bomber"
};

inline constexpr std::array<const char*, numLanes> laneNames {
    "Dry/Wet", "Pitch", "HP", "LP", "Reverb", "Echo", "Vol", "Gate",
    "Width", "Pan", "LFO Depth", "LFO Rate", "Chop", "Hit Rate", "Bomber"
};

/** What a switched-off lane contributes, for lanes 1..14 (index lane - 1). */
inline constexpr std::array<float, numLanes - 1> laneOffValues {
    0.5f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.5f, 0.5f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f
};

/** Where the dry/wet knob and the master line pull lanes 1..10 (index lane - 1; only 1..10 are pulled). */
inline constexpr std::array<float, numLanes - 1> laneNeutralValues {
    0.5f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.5f, 0.5f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f
};

} // namespace ql
