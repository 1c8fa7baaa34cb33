#pragma once

#include "engine/ChopPatterns.h"
#include "engine/Records.h"
#include "engine/Settings.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>
#include <vector>

/** Fixed colours of the lanes, chop actions and sidechain bands, the same in every theme. */
namespace ui
{

namespace detail
{
inline constexpr std::array<std::uint32_t, ql::numLanes> laneColours {
    0xFFE2E8F0, // Dry/Wet
    0xFFFFD23F, // Pitch
    0xFFFF6B6B, // HP
    0xFF4CD964, // LP
    0xFFA78BFA, // Reverb
    0xFF2DD4BF, // Echo
    0xFFFF9F43, // Vol
    0xFFF472B6, // Gate
    0xFF93C5FD, // Width
    0xFFC6FF3A, // Pan
    0xFF34D399, // LFO Depth
    0xFFFBBF24, // LFO Rate
    0xFFF43F5E, // Chop
    0xFF60A5FA, // Hit Rate
    0xFF3FD1FF, // Bomber
};

/** One per chop action, in the order of ql::chopActionNames. */
inline constexpr std::array<std::uint32_t, ql::numChopActions> chopColours {
    0xFF8A93A3, 0xFF3FD1FF, 0xFF60A5FA, 0xFFA78BFA, 0xFFE879F9, 0xFFFF9F43, 0xFFFFD23F,
    0xFF2DD4BF, 0xFFF472B6, 0xFF9CA3AF, 0xFFFF6B6B, 0xFFC084FC, 0xFF86EFAC,
};

/** LOW, MID, HIGH. */
inline constexpr std::array<std::uint32_t, ql::numBands> bandColours { 0xFFFF6B6B, 0xFFFFD23F, 0xFF3FD1FF };

template <size_t n>
juce::Colour clampedColour (const std::array<std::uint32_t, n>& table, int index) noexcept
{
    return juce::Colour (table[(size_t) juce::jlimit (0, (int) n - 1, index)]);
}
} // namespace detail

/** Colour of a lane; out-of-range lanes take the nearest end (Dry/Wet or Bomber). */
inline juce::Colour laneColour (int lane) noexcept { return detail::clampedColour (detail::laneColours, lane); }

/** Colour of a chop action kind, clamped to the action list. */
inline juce::Colour chopColour (int kind) noexcept { return detail::clampedColour (detail::chopColours, kind); }

/** Colour of a sidechain band, clamped to 0..2. */
inline juce::Colour bandColour (int band) noexcept { return detail::clampedColour (detail::bandColours, band); }

/** The order in which lane chips and lane lists show the lanes: Dry/Wet, Bomber, then the rest.
    Gate and Chop are edited elsewhere and are not listed. */
inline const std::vector<int>& laneOrder()
{
    static const std::vector<int> order { 0, 14, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 13 };
    return order;
}

} // namespace ui
