#pragma once

#include "state/ThemeIndex.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>

/** The editor's colour themes.

    The table is constant; which row an editor paints with belongs to that editor's ui::Look
    (see themeOf), so two plug-in instances can show different themes side by side.
*/
namespace ui
{

/** One colour theme; the colours are 0xAARRGGBB. */
struct Theme
{
    const char* name;
    std::uint32_t window;  // window background
    std::uint32_t panel;   // panels and widget backgrounds
    std::uint32_t outline;
    std::uint32_t accent;
    std::uint32_t dimText; // captions and secondary text
    std::uint32_t panel2;  // the second panel colour

    juce::Colour windowColour() const  { return juce::Colour (window); }
    juce::Colour panelColour() const   { return juce::Colour (panel); }
    juce::Colour outlineColour() const { return juce::Colour (outline); }
    juce::Colour accentColour() const  { return juce::Colour (accent); }
    juce::Colour dimTextColour() const { return juce::Colour (dimText); }
    juce::Colour panel2Colour() const  { return juce::Colour (panel2); }
};

using ql::numThemes;
using ql::clampThemeIndex;

/** Ember, Acid, Rose, Violet, Gold, Mono: the order is the stored theme index. */
inline constexpr std::array<Theme, numThemes> themes { {
    { "Ember",  0xFF101216, 0xFF181B21, 0xFF2A2F38, 0xFFFF7A2F, 0xFF8A93A3, 0xFF1B1E26 },
    { "Acid",   0xFF0E110E, 0xFF161A16, 0xFF283028, 0xFFC6FF3A, 0xFF8B998B, 0xFF1A1F1A },
    { "Rose",   0xFF120F12, 0xFF1C171C, 0xFF302830, 0xFFFF4F8B, 0xFF9A8A96, 0xFF221C22 },
    { "Violet", 0xFF100F16, 0xFF181722, 0xFF2B2A3A, 0xFFA78BFA, 0xFF8E8AA3, 0xFF1D1C28 },
    { "Gold",   0xFF12110D, 0xFF1B1A14, 0xFF302D22, 0xFFFFC53D, 0xFF9C9682, 0xFF211F18 },
    { "Mono",   0xFF0F0F10, 0xFF18181A, 0xFF2C2C30, 0xFFE8ECF2, 0xFF8A8A90, 0xFF1C1C1F },
} };

} // namespace ui
