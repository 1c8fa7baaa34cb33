#pragma once

#include "engine/Lfo.h" // lfoTargetNames, the "lfoTarget" choice, lives with the LFOs

#include <juce_core/juce_core.h>

#include <array>

/** Name tables of the build's choice parameters that the editor shows as well.

    Each list is indexed like the value it names; where the engine maps a choice to a
    musical value (bars, beats) the value table in Settings.h has the same length and order.
*/
namespace ql
{

/** Build lengths, the "length" choice; values in lengthBars. */
inline constexpr std::array<const char*, 6> lengthNames {
    "1 Bar (fill)", "2 Bars (fill)", "4 Bars", "8 Bars", "16 Bars", "32 Bars"
};

/** Grid offsets of the build start, the "offset" choice; values in offsetBeats. */
inline constexpr std::array<const char*, 23> offsetNames {
    "-8 bars", "-7 bars", "-6 bars", "-5 bars", "-4 bars", "-3 bars", "-2 bars", "-1 bar",
    "-3 beats", "-2 beats", "-1 beat", "On grid", "+1 beat", "+2 beats", "+3 beats",
    "+1 bar", "+2 bars", "+3 bars", "+4 bars", "+5 bars", "+6 bars", "+7 bars", "+8 bars"
};

/** Silence before the drop, the "dropGap" choice; values in dropGapBeats. */
inline constexpr std::array<const char*, 6> dropGapNames {
    "Off", "1/16", "1/8", "1/4", "1/2 Bar", "1 Bar"
};

/** Playback modes of a sample slot (the voices' mode number). */
inline constexpr std::array<const char*, 3> slotModeNames { "Repitch", "Warp", "Formant" };

/** Tape stop length before the drop gap, the "tapeStop" choice; values in tapeStopBeats. */
inline constexpr std::array<const char*, 5> tapeStopNames {
    "Off", "1/4", "1/2", "1 Bar", "2 Bars"
};

inline constexpr std::array<const char*, 7> reverbTypeNames {
    "Room", "Hall", "Plate", "Dark Hall", "Bright Hall", "Huge Space", "Slap Room"
};

inline constexpr std::array<const char*, 5> echoTypeNames {
    "Ping-Pong", "Stereo", "Mono", "Tape", "Filtered"
};

/** Echo times, the "echoTime" choice; values in echoTimeBeats. */
inline constexpr std::array<const char*, 8> echoTimeNames {
    "1/16", "1/8", "1/8 dotted", "1/4", "1/4 dotted", "1/2", "1/8 triplet", "1/4 triplet"
};

inline constexpr std::array<const char*, 4> widthTypeNames {
    "Stereo (M/S)", "Haas", "Chorus", "Dimension"
};

/** Sidechain shaper cycle lengths, the "scLen" choice; values in scLengthBeats. */
inline constexpr std::array<const char*, 8> scLengthNames {
    "1/16", "1/8", "1/4", "1/2", "1 Bar", "2 Bars", "1/8T", "1/4T"
};

/** The three bands of the band split, low to high. */
inline constexpr std::array<const char*, 3> bandNames { "Low", "Mid", "High" };

/** How the effect edition's build windows run, the "fxMode" choice. */
inline constexpr std::array<const char*, 3> fxModeNames {
    "Loop (every N bars)", "Once from Start Bar", "When Build On is switched on"
};

/** How the build is started, the "trigMode" choice. */
inline constexpr std::array<const char*, 3> trigModeNames {
    "Synced (song position)", "MIDI Trigger", "Audio Trigger (sidechain)"
};

/** Display names of the eight BOMBER targets, in the order of transitionTargetId. */
inline constexpr std::array<const char*, 8> transitionTargetNames {
    "Pitch", "HP Filter", "LP Filter", "Reverb", "Echo", "Gate", "Width", "Chop"
};

/** What each BOMBER target reaches at BOMBER 100 % by default (the "tk_hi_" defaults). */
inline constexpr std::array<float, 8> transitionDefaultHi {
    0.5f, 0.5f, 0.5f, 0.7f, 0.6f, 0.5f, 0.8f, 0.6f
};

/** Copies a name table (an array or other range of C strings or juce::Strings) into a StringArray. */
template <typename Table>
juce::StringArray toStringArray (const Table& table)
{
    juce::StringArray items;

    for (const auto& name : table)
        items.add (juce::String (name));

    return items;
}

} // namespace ql
