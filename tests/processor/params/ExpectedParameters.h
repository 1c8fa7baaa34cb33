/*
 * Lists every parameter of one edition as a Param record, built by five small factories that fill
 * range, step, skew, default and label for each kind. allParameters pushes the records group by
 * group in index order, and the group comments name each index range. An added or moved entry
 * therefore shifts every later index. The effect flag changes only the defaults of compOn, input
 * and gateMix and the name of gateMix. Choice item lists shared by several parameters are kept as
 * tables above it.
 */
#pragma once

// The parameter set as the product defines it, typed independently of the layout code:
// every parameter in index order with its kind, ID, name, range, default, label and items.

#include <string>
#include <vector>

namespace expected
{

// Floats and integers use min, max, interval and skew as given. Booleans and choices get fixed
// values for these from their factories.
enum class Kind { floating, boolean, choice, integer };

// The factories fill this by aggregate initialisation in member order, so reordering the fields
// would silently swap values in every record.
struct Param
{
    Kind kind;
    std::string id;
    std::string name;
    // An interval of 0, as in echoFb, the curves and the chop envelope times, leaves the range
    // without a step.
    float min = 0.0f, max = 1.0f, interval = 0.0f, skew = 1.0f; // floats and ints
    // Vol, for example, stores -9 inside its -30..0 dB range, not a normalised value.
    float def = 0.0f;                                          // real units; bool 0/1; choice index
    std::string label;
    std::vector<std::string> items; // choices only
};

// A 0..1 float with no step, no skew and no label, used for most amounts.
inline Param unit (std::string id, std::string name, float def)
{
    return { Kind::floating, std::move (id), std::move (name), 0.0f, 1.0f, 0.0f, 1.0f, def, "", {} };
}

// The label is empty unless given, as for pan, echo feedback, the curves and the modulator depths.
inline Param real (std::string id, std::string name, float min, float max, float interval, float skew,
                   float def, std::string label = {})
{
    return { Kind::floating, std::move (id), std::move (name), min, max, interval, skew, def, std::move (label), {} };
}

// The range stays 0..1, and the bool default becomes 1 or 0.
inline Param toggle (std::string id, std::string name, bool def)
{
    return { Kind::boolean, std::move (id), std::move (name), 0.0f, 1.0f, 0.0f, 1.0f, def ? 1.0f : 0.0f, "", {} };
}

// The range runs from 0 to the last item index in steps of 1. Length's six items, for example,
// give max 5, and its default 3 picks "8 Bars".
inline Param choice (std::string id, std::string name, std::vector<std::string> items, int def)
{
    // The item count is converted to float before subtracting, so the size is never decremented as
    // an unsigned value.
    const auto top = (float) items.size() - 1.0f;
    return { Kind::choice, std::move (id), std::move (name), 0.0f, top, 1.0f, 1.0f, (float) def, "", std::move (items) };
}

// Bounds and default are stored as floats with step 1. seqLen, for example, runs 1..16 with
// default 16.
inline Param integer (std::string id, std::string name, int min, int max, int def)
{
    return { Kind::integer, std::move (id), std::move (name), (float) min, (float) max, 1.0f, 1.0f, (float) def, "", {} };
}

// Shared by the global LFO, every lane LFO and the three modulators. Nine items give each of them
// the range 0..8.
inline const std::vector<std::string> shapeItems { "Sine", "Triangle", "Square", "Saw Down", "Saw Up",
                                                   "Scratch", "Stairs", "Random (S&H)", "Pump" };

// Twenty-five patterns, so pattern runs 0..24 with default 0.
inline const std::vector<std::string> patternItems {
    "Roll Accelerate", "Straight 1/16", "Triplet Roll", "Exponential Rush", "Tresillo Build", "Offbeat Build",
    "Gallop", "Echo Tunnel", "Swing 1/16", "Clave Build", "Roll & Break", "Bouncing Ball", "Quarter Pump",
    "Half-Time Lift", "Double Bounce", "Reverse Bounce", "Long Bounce", "Fill Break", "Straight 1/8",
    "Steady 1/8", "Steady 1/4", "Steady Offbeat", "Steady 3-3-2", "Steady Clave", "Rate Pattern (LFO)"
};

// Twenty-three items with "On grid" at index 11, which is why offset defaults to 11.
inline const std::vector<std::string> offsetItems {
    "-8 bars", "-7 bars", "-6 bars", "-5 bars", "-4 bars", "-3 bars", "-2 bars", "-1 bar", "-3 beats",
    "-2 beats", "-1 beat", "On grid", "+1 beat", "+2 beats", "+3 beats", "+1 bar", "+2 bars", "+3 bars",
    "+4 bars", "+5 bars", "+6 bars", "+7 bars", "+8 bars"
};

// Thirteen targets. The modulators' defaults 0, 5 and 2 pick "HP Sweep", "Pan" and "LP (darker)".
inline const std::vector<std::string> modTargetItems { "HP Sweep", "LP (darker)", "Reverb", "Echo", "Width",
                                                       "Pan", "Volume", "Pitch", "Gate", "Chop", "BOMBER",
                                                       "Echo Feedback", "Reverb Decay" };

/** All 307 parameters of one edition, in index order. */
inline std::vector<Param> allParameters (bool effect)
{
    // Only push_back is used, so a record's position in the vector is its parameter index.
    std::vector<Param> p;

    // Global parameters, 0-22.
    p.push_back (unit ("transition", "BOMBER", 0));
    p.push_back (unit ("dryWet", "Dry/Wet", 1));
    p.push_back (choice ("pattern", "Pattern", patternItems, 0));
    // Indices 0..5 stand for 1, 2, 4, 8, 16 and 32 bars.
    p.push_back (choice ("length", "Length", { "1 Bar (fill)", "2 Bars (fill)", "4 Bars", "8 Bars", "16 Bars", "32 Bars" }, 3));
    p.push_back (choice ("offset", "Grid Offset", offsetItems, 11));
    p.push_back (choice ("macroMode", "Line Source", { "Drawn Line", "Host Automation" }, 0));
    p.push_back (unit ("build", "Host Build", 0));
    p.push_back (real ("pitch", "Bend Range", 1, 48, 1, 1, 12, "st"));
    p.push_back (toggle ("glide", "Pitch Glide", true));
    p.push_back (unit ("hp", "HP Sweep", 1));
    p.push_back (unit ("lp", "LP Open", 1));
    p.push_back (unit ("reverb", "Reverb", 1));
    p.push_back (unit ("delay", "Echo", 1));
    p.push_back (real ("volStart", "Vol", -30, 0, 0.1f, 1, -9, "dB"));
    p.push_back (unit ("gate", "Gate", 0.25f));
    p.push_back (unit ("width", "Width", 1));
    p.push_back (real ("pan", "Pan", -1, 1, 0.01f, 1, 0));
    // The default 2 is "1/8".
    p.push_back (choice ("dropGap", "Drop Gap", { "Off", "1/16", "1/8", "1/4", "1/2 Bar", "1 Bar" }, 2));
    p.push_back (toggle ("gapTail", "Drop Gap Tail", false));
    p.push_back (toggle ("midiOnly", "MIDI Only", false));
    p.push_back (real ("out", "Output", -24, 6, 0.1f, 1, 0, "dB"));
    p.push_back (toggle ("preview", "Preview", false));
    p.push_back (real ("tempo", "Tempo (no host)", 60, 200, 0.01f, 1, 126, "BPM"));

    // Slots, 23-72.
    for (int k = 0; k < 5; ++k)
    {
        // IDs use s0..s4 while names count from 1. For k = 1 this yields "s1Dec" named "Slot 2
        // Decay".
        const std::string s = "s" + std::to_string (k), n = "Slot " + std::to_string (k + 1) + " ";
        p.push_back (unit (s + "Level", n + "Level", 0.8f));
        // Only slot 0 departs from the pattern, with smpStart, smpLength and reverse. Its Level,
        // Loop and the other fields still use "s0".
        p.push_back (unit (k == 0 ? "smpStart" : s + "Start", n + "Start", 0));
        p.push_back (unit (k == 0 ? "smpLength" : s + "Length", n + "Length", 1));
        p.push_back (toggle (k == 0 ? "reverse" : s + "Rev", n + "Reverse", false));
        p.push_back (toggle (s + "Loop", n + "Loop", false));
        p.push_back (real (s + "Pitch", n + "Pitch", -24, 24, 1, 1, 0, "st"));
        p.push_back (choice (s + "Mode", n + "Pitch Mode", { "Repitch", "Warp", "Formant" }, 0));
        p.push_back (real (s + "Att", n + "Attack", 0, 2, 0.001f, 0.35f, 0, "s"));
        p.push_back (real (s + "Rel", n + "Release", 0.004f, 4, 0.001f, 0.35f, 0.005f, "s"));
        // The decay default equals its maximum of 9.99.
        p.push_back (real (s + "Dec", n + "Decay", 0.02f, 9.99f, 0.001f, 0.35f, 9.99f, "s"));
    }

    // Global LFO, 73-78.
    p.push_back (unit ("lfoDepth", "LFO Depth", 0));
    // These two defaults recur in hitFrom/hitTo, the lane LFOs' rate/to and the modulator rates.
    p.push_back (unit ("lfoFrom", "LFO Rate From", 1.0f / 3.0f));
    p.push_back (unit ("lfoTo", "LFO Rate To", 5.0f / 9.0f));
    p.push_back (toggle ("lfoSync", "LFO Sync", true));
    p.push_back (choice ("lfoShape", "LFO Shape", shapeItems, 0));
    p.push_back (choice ("lfoTarget", "LFO Target", { "Volume", "Filter", "Pan" }, 0));

    // Chop, tape stop, end fill, chop rows, 79-86.
    p.push_back (unit ("glitch", "Chop", 0));
    p.push_back (choice ("tapeStop", "Tape Stop", { "Off", "1/4", "1/2", "1 Bar", "2 Bars" }, 0));
    p.push_back (choice ("endFill", "End Fill",
                         { "Off", "Tape stop (last bar)", "+12 then -12 (last bar)", "Roll 1/32 (last bar)",
                           "Stutter 1/16 (last 2 beats)", "Reverse (last beat)", "Break (mute last beat)" }, 0));
    // All five chop rows start switched on.
    p.push_back (toggle ("chopRow0", "Chop Row REPEAT", true));
    p.push_back (toggle ("chopRow1", "Chop Row PITCH", true));
    p.push_back (toggle ("chopRow2", "Chop Row REVERSE", true));
    p.push_back (toggle ("chopRow3", "Chop Row DECAY / MUTE / RELEASE", true));
    p.push_back (toggle ("chopRow4", "Chop Row TAPE", true));

    // Dynamics, 87-91.
    p.push_back (toggle ("compOn", "Compressor", ! effect));
    p.push_back (real ("compThresh", "Comp Threshold", -36, 0, 0.1f, 1, -18, "dB"));
    p.push_back (real ("compRatio", "Comp Ratio", 1, 10, 0.1f, 0.5f, 3, ":1"));
    p.push_back (toggle ("limOn", "Limiter", true));
    p.push_back (real ("ceiling", "Limiter Ceiling", -6, 0, 0.1f, 1, -1, "dB"));

    // Hit rate and step sequencer, 92-96.
    p.push_back (unit ("hitFrom", "Hit Rate From", 1.0f / 3.0f));
    p.push_back (unit ("hitTo", "Hit Rate To", 5.0f / 9.0f));
    p.push_back (toggle ("hitSync", "Hit Rate Sync", true));
    p.push_back (toggle ("seqOn", "Sequencer", false));
    p.push_back (integer ("seqLen", "Sequencer Steps", 1, 16, 16));

    // Reverb, echo, band split, 97-108.
    p.push_back (choice ("revType", "Reverb Type",
                         { "Room", "Hall", "Plate", "Dark Hall", "Bright Hall", "Huge Space", "Slap Room" }, 1));
    p.push_back (unit ("revSize", "Reverb Size", 0.5f));
    p.push_back (unit ("revTone", "Reverb Tone", 0.5f));
    p.push_back (real ("revPre", "Reverb Pre-Delay", 0, 150, 1, 1, 0, "ms"));
    p.push_back (choice ("echoType", "Echo Type", { "Ping-Pong", "Stereo", "Mono", "Tape", "Filtered" }, 0));
    p.push_back (choice ("echoTime", "Echo Time",
                         { "1/16", "1/8", "1/8 dotted", "1/4", "1/4 dotted", "1/2", "1/8 triplet", "1/4 triplet" }, 2));
    p.push_back (real ("echoFb", "Echo Feedback", 0, 0.85f, 0, 1, 0.15f));
    p.push_back (unit ("echoTone", "Echo Tone", 1));
    p.push_back (real ("echoHp", "Echo Low Cut", 20, 2000, 1, 0.35f, 220, "Hz"));
    p.push_back (real ("echoLp", "Echo High Cut", 1000, 20000, 1, 0.35f, 8000, "Hz"));
    p.push_back (real ("bandLow", "Band Low / Mid", 40, 1000, 1, 0.4f, 150, "Hz"));
    p.push_back (real ("bandHigh", "Band Mid / High", 800, 12000, 1, 0.4f, 2500, "Hz"));

    // Band switches and sidechain depths, band by band, 109-120.
    const char* bands[] = { "Low", "Mid", "High" };
    for (int b = 0; b < 3; ++b)
    {
        const auto i = std::to_string (b);
        const std::string band = bands[b];
        p.push_back (toggle ("revBand" + i, "Reverb " + band, true));
        p.push_back (toggle ("echoBand" + i, "Echo " + band, true));
        p.push_back (toggle ("widthBand" + i, "Width " + band, true));
        p.push_back (unit ("scDepth" + i, "Sidechain " + band, 1));
    }

    // Sidechain, 121-124.
    p.push_back (toggle ("scOn", "Sidechain", false));
    p.push_back (toggle ("scMulti", "Sidechain Multiband", false));
    p.push_back (toggle ("scFollow", "Sidechain Follows BOMBER", false));
    p.push_back (choice ("scLen", "Sidechain Length", { "1/16", "1/8", "1/4", "1/2", "1 Bar", "2 Bars", "1/8T", "1/4T" }, 2));

    // Input and triggers, 125-130.
    p.push_back (real ("input", "Input", 0, 2, 0, 1, effect ? 1.0f : 0.0f));
    p.push_back (choice ("fxMode", "Build Runs",
                         { "Loop (every N bars)", "Once from Start Bar", "When Build On is switched on" }, 0));
    p.push_back (integer ("startBar", "Start Bar", 1, 999, 1));
    p.push_back (toggle ("buildOn", "Build On", false));
    p.push_back (choice ("trigMode", "Trigger",
                         { "Synced (song position)", "MIDI Trigger", "Audio Trigger (sidechain)" }, 0));
    p.push_back (real ("trigThresh", "Audio Trigger Threshold", -60, 0, 0.1f, 1, -24, "dB"));

    // BOMBER targets, 131-154.
    struct Target { const char* id; const char* name; bool on; float hi; };
    const Target targets[] = { { "pitch", "Pitch", false, 0.5f }, { "hp", "HP Filter", true, 0.5f },
                               { "lp", "LP Filter", false, 0.5f }, { "reverb", "Reverb", true, 0.7f },
                               { "delay", "Echo", false, 0.6f },  { "gate", "Gate", false, 0.5f },
                               { "width", "Width", false, 0.8f }, { "glitch", "Chop", false, 0.6f } };
    // Each target adds three records, so target i begins at 131 + 3i. Chop (i = 7), for example,
    // covers 152..154. Only the HP and reverb targets start on.
    for (const auto& t : targets)
    {
        const std::string id = t.id, name = t.name;
        p.push_back (toggle ("tk_on_" + id, "Bomber > " + name, t.on));
        p.push_back (unit ("tk_lo_" + id, "Bomber " + name + " From", 0));
        p.push_back (unit ("tk_hi_" + id, "Bomber " + name + " To", t.hi));
    }

    // Later additions, 155-159.
    p.push_back (unit ("pitchAmt", "Pitch", 1));
    p.push_back (choice ("widthType", "Width Type", { "Stereo (M/S)", "Haas", "Chorus", "Dimension" }, 0));
    p.push_back (unit ("swing", "Swing", 0));
    p.push_back (choice ("swingGrid", "Swing Grid", { "1/16", "1/8" }, 0));
    p.push_back (choice ("seqMode", "Sequencer Mode", { "Steps", "MIDI" }, 0));

    // Master line and lane switches, 160-171.
    p.push_back (toggle ("masterOn", "Dry/Wet Line", false));
    const std::pair<const char*, const char*> switched[] = {
        { "pitch", "Pitch" }, { "hp", "HP" }, { "lp", "LP" }, { "reverb", "Reverb" }, { "delay", "Echo" },
        { "vol", "Vol" }, { "gate", "Gate" }, { "width", "Width" }, { "pan", "Pan" },
        { "lfoDepth", "LFO Depth" }, { "bomber", "Bomber" }
    };
    for (const auto& [id, name] : switched)
        p.push_back (toggle (std::string ("on_") + id, std::string (name) + " Lane On", false));

    // Lane LFOs, 172-283 (no LFO on the Chop lane).
    const std::pair<const char*, const char*> lfoLanes[] = {
        { "build", "Dry/Wet" }, { "pitch", "Pitch" }, { "hp", "HP" }, { "lp", "LP" }, { "reverb", "Reverb" },
        { "delay", "Echo" }, { "vol", "Vol" }, { "gate", "Gate" }, { "width", "Width" }, { "pan", "Pan" },
        { "lfoDepth", "LFO Depth" }, { "lfoRate", "LFO Rate" }, { "hitRate", "Hit Rate" }, { "bomber", "Bomber" }
    };
    for (const auto& [laneId, laneName] : lfoLanes)
    {
        // Prefixes such as "lfo_pitch_" and "LFO Pitch " are joined with each field's suffix.
        const std::string id = std::string ("lfo_") + laneId + "_", name = std::string ("LFO ") + laneName + " ";
        p.push_back (toggle (id + "on", name + "On", false));
        p.push_back (toggle (id + "sync", name + "Sync", true));
        p.push_back (choice (id + "shape", name + "Shape", shapeItems, 0));
        p.push_back (unit (id + "rate", name + "Rate", 1.0f / 3.0f));
        p.push_back (unit (id + "depth", name + "Depth", 0.5f));
        p.push_back (toggle (id + "ramp", name + "From > To", false));
        p.push_back (unit (id + "to", name + "Rate To", 5.0f / 9.0f));
        // The curve runs -1..1 with no step and defaults to 0.
        p.push_back (real (id + "curve", name + "Curve", -1, 1, 0, 1, 0));
    }

    // Modulators, 284-301.
    const int targetDefaults[] = { 0, 5, 2 };
    // k counts from 1, giving IDs mod1..mod3, so the default is read at k - 1.
    for (int k = 1; k <= 3; ++k)
    {
        const std::string id = "mod" + std::to_string (k), name = "MOD " + std::to_string (k) + " ";
        p.push_back (toggle (id + "On", name + "On", false));
        p.push_back (choice (id + "Shape", name + "Shape", shapeItems, 0));
        p.push_back (toggle (id + "Sync", name + "Sync", true));
        p.push_back (unit (id + "Rate", name + "Rate", 1.0f / 3.0f));
        // Unlike the lane LFO depths, modulator depths range -1..1 and default to 0.5.
        p.push_back (real (id + "Depth", name + "Depth", -1, 1, 0, 1, 0.5f));
        p.push_back (choice (id + "Target", name + "Target", modTargetItems, targetDefaults[k - 1]));
    }

    // Hit envelope, 302-306.
    p.push_back (unit ("gateMix", effect ? "Chop Dry/Wet" : "Pattern Envelope Dry/Wet", effect ? 1.0f : 0.0f));
    // The four time ranges have no step. Decay and release share the range 1..2000 ms and the same
    // skew but have different defaults.
    p.push_back (real ("gateA", "Chop Attack", 0.5f, 500, 0, 0.2449961f, 4.5f, "ms"));
    p.push_back (real ("gateD", "Chop Decay", 1, 2000, 0, 0.2669590f, 300, "ms"));
    p.push_back (unit ("gateS", "Chop Sustain", 1));
    p.push_back (real ("gateR", "Chop Release", 1, 2000, 0, 0.2669590f, 18, "ms"));

    // The result holds 307 records, indices 0..306.
    return p;
}

} // namespace expected
