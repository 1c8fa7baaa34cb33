#pragma once

#include "engine/ShaperPresets.h"

#include <cstdint>
#include <vector>

/** The constant preset tables the plug-in ships: 138 factory presets, 18 LFO presets and, from
    the engine, the 22 sidechain shaper presets. A row's index is its identity everywhere it is
    stored or referred to, so rows are only ever appended, never reordered.
*/
namespace ql
{

/** One factory preset in the older knob-based vocabulary; the preset conversion turns it into
    settings and lanes of the current lane-based model. */
struct Preset
{
    /** One drawn lane: from + (to - from) x lane shape. A lane outside 0..14 marks the slot empty. */
    struct Curve
    {
        int lane;
        int shape;   ///< lane shape index of shapeValue()
        float from;  ///< lane value where the shape is 0
        float to;    ///< lane value where the shape is 1
    };

    /** One lane LFO. A lane outside 0..14 marks the slot empty. */
    struct Lfo
    {
        int lane;
        int shape;      ///< LFO shape 0..8
        int rateIndex;  ///< sync division 0..9; the lane LFO's rate is rateIndex / 9
        float depth;
    };

    const char* category;  ///< rows of one category lie together ("Rhythmic Sequencer" has two runs)
    const char* name;
    int pattern;           ///< hit pattern 0..24
    float pitchRange;      ///< semitones of pitch rise, 0 = none
    bool glide;
    float hp, lp, reverb, delay;
    float volStart;        ///< dB at the build start
    float gate, width;
    int dropGap;           ///< "dropGap" choice index; used only when dropGapOn is set
    int buildShape;        ///< lane shape of the Dry/Wet line
    std::uint8_t bomberMask; ///< bit k switches BOMBER target k on (transitionTargetId order)
    int length;            ///< "length" choice index
    float lfoDepth;
    float lfoFrom, lfoTo;  ///< global LFO rate 0..1 at the build start and end
    int lfoShape, lfoTarget;
    bool lfoDepthLane;     ///< the LFO Depth lane is drawn flat at 1
    bool lfoFree;          ///< the global LFO runs free instead of tempo-synced
    float glitch;          ///< Chop amount
    float pan;
    int tapeStop;          ///< "tapeStop" choice index
    int chopStyle;         ///< generateChops style, 0 = none; non-zero also draws the Chop lane at 1
    Curve curves[4];
    Lfo laneLfos[3];
    int seqPattern;        ///< step-sequencer preset 0..32, 0 = off
    int sound;             ///< built-in sound for slot 0, -1 = pick from the category's pool
    int shaper;            ///< shaper preset row, -1 = sidechain shaper off
    int endFill;
    bool dropGapOn;
    float hitFrom, hitTo;  ///< hit rate 0..1 at the build start and end
    bool hitSync;
    int revType, echoType, echoTime;
};

/** One LFO preset, applied to the global LFO or to one lane's LFO. */
struct LfoPreset
{
    const char* name;
    int shape;       ///< LFO shape 0..8
    int rateIndex;   ///< sync division 0..9, used when sync is set
    bool sync;       ///< rate = rateIndex / 9 when set, else freeRate
    float depth;
    float freeRate;  ///< free-running rate 0..1 (0 in synced rows)
    bool stretch;    ///< applied to the global LFO, also draws the LFO Rate lane
};

/** The 138 factory presets in row order. Built once on first use (thread-safe), then never changed:
    any thread may read it. Compare an index with the size before reading a row. */
const std::vector<Preset>& presets();

/** The 18 LFO presets in row order; built and shared like presets(). */
const std::vector<LfoPreset>& lfoPresets();

} // namespace ql
