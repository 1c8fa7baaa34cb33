// The theme table, the fixed lane, chop and band colours and the lane display order,
// against values typed from the design.

#include "ui/ColourTables.h"
#include "ui/Themes.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
TEST (ThemeTables, SixThemesInStoredOrder)
{
    // One theme as the design lists it: its name and six ARGB colours.
    struct Row { const char* name; juce::uint32 window, panel, outline, accent, dimText, panel2; };
    const Row expected[] = {
        { "Ember",  0xFF101216, 0xFF181B21, 0xFF2A2F38, 0xFFFF7A2F, 0xFF8A93A3, 0xFF1B1E26 },
        { "Acid",   0xFF0E110E, 0xFF161A16, 0xFF283028, 0xFFC6FF3A, 0xFF8B998B, 0xFF1A1F1A },
        { "Rose",   0xFF120F12, 0xFF1C171C, 0xFF302830, 0xFFFF4F8B, 0xFF9A8A96, 0xFF221C22 },
        { "Violet", 0xFF100F16, 0xFF181722, 0xFF2B2A3A, 0xFFA78BFA, 0xFF8E8AA3, 0xFF1D1C28 },
        { "Gold",   0xFF12110D, 0xFF1B1A14, 0xFF302D22, 0xFFFFC53D, 0xFF9C9682, 0xFF211F18 },
        { "Mono",   0xFF0F0F10, 0xFF18181A, 0xFF2C2C30, 0xFFE8ECF2, 0xFF8A8A90, 0xFF1C1C1F },
    };

    // Stops here on a count mismatch, so the loop below never indexes past either table.
    ASSERT_EQ (ui::themes.size(), std::size (expected));

    for (size_t i = 0; i < std::size (expected); ++i)
    {
        const auto& t = ui::themes[i];
        const auto& e = expected[i];
        SCOPED_TRACE (e.name);
        // Both sides are turned into std::string so the text is compared rather than pointers.
        EXPECT_EQ (std::string (t.name), e.name);
        EXPECT_EQ (t.window, e.window);
        EXPECT_EQ (t.panel, e.panel);
        EXPECT_EQ (t.outline, e.outline);
        EXPECT_EQ (t.accent, e.accent);
        EXPECT_EQ (t.dimText, e.dimText);
        EXPECT_EQ (t.panel2, e.panel2);
    }
}

TEST (ThemeTables, StoredThemeIndexIsClampedToTheTable)
{
    // Pairs of stored value and expected index: below 0 gives 0, above 5 gives 5, anything in
    // between is kept, and the int extremes must clamp the same way.
    const std::pair<int, int> cases[] = { { -7, 0 }, { -1, 0 }, { 0, 0 }, { 3, 3 }, { 5, 5 }, { 6, 5 }, { 1000, 5 },
                                          { std::numeric_limits<int>::min(), 0 }, { std::numeric_limits<int>::max(), 5 } };

    for (auto [stored, index] : cases)
        EXPECT_EQ (ui::clampThemeIndex (stored), index) << stored;
}

TEST (ColourTables, LaneColoursInLaneOrderWithClampedIndex)
{
    // Fifteen colours, indexed by lane number.
    const juce::uint32 expected[] = { 0xFFE2E8F0, 0xFFFFD23F, 0xFFFF6B6B, 0xFF4CD964, 0xFFA78BFA,
                                      0xFF2DD4BF, 0xFFFF9F43, 0xFFF472B6, 0xFF93C5FD, 0xFFC6FF3A,
                                      0xFF34D399, 0xFFFBBF24, 0xFFF43F5E, 0xFF60A5FA, 0xFF3FD1FF };

    for (int lane = 0; lane < 15; ++lane)
        EXPECT_EQ (ui::laneColour (lane).getARGB(), expected[lane]) << lane;

    // Out-of-range lanes take the nearest end of the table: -3 gets lane 0's colour and 20 gets
    // lane 14's.
    EXPECT_EQ (ui::laneColour (-3).getARGB(), 0xFFE2E8F0u);  // Dry/Wet
    EXPECT_EQ (ui::laneColour (20).getARGB(), 0xFF3FD1FFu);  // Bomber
    EXPECT_EQ (ui::laneColour (std::numeric_limits<int>::min()).getARGB(), 0xFFE2E8F0u);
}

TEST (ColourTables, ChopAndBandColoursWithClampedIndex)
{
    // Thirteen chop colours by kind; 13 falls back to the last entry and -1 to the first.
    const juce::uint32 chops[] = { 0xFF8A93A3, 0xFF3FD1FF, 0xFF60A5FA, 0xFFA78BFA, 0xFFE879F9, 0xFFFF9F43, 0xFFFFD23F,
                                   0xFF2DD4BF, 0xFFF472B6, 0xFF9CA3AF, 0xFFFF6B6B, 0xFFC084FC, 0xFF86EFAC };

    for (int kind = 0; kind < 13; ++kind)
        EXPECT_EQ (ui::chopColour (kind).getARGB(), chops[kind]) << kind;

    EXPECT_EQ (ui::chopColour (13).getARGB(), 0xFF86EFACu);
    EXPECT_EQ (ui::chopColour (-1).getARGB(), 0xFF8A93A3u);

    // Three band colours; 5 clamps to band 2 and -2 to band 0.
    EXPECT_EQ (ui::bandColour (0).getARGB(), 0xFFFF6B6Bu);
    EXPECT_EQ (ui::bandColour (1).getARGB(), 0xFFFFD23Fu);
    EXPECT_EQ (ui::bandColour (2).getARGB(), 0xFF3FD1FFu);
    EXPECT_EQ (ui::bandColour (5).getARGB(), 0xFF3FD1FFu);
    EXPECT_EQ (ui::bandColour (-2).getARGB(), 0xFFFF6B6Bu);
}

TEST (ColourTables, LaneOrderPutsDryWetThenBomberAndLeavesOutGateAndChop)
{
    // Thirteen of the fifteen lanes: lane 0, then lane 14, then the rest in ascending order with 7
    // and 12 absent.
    const std::vector<int> expected { 0, 14, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 13 };
    EXPECT_EQ (ui::laneOrder(), expected);
    // Equal addresses on two calls show the function hands back one stored vector rather than a
    // new one each time.
    EXPECT_EQ (&ui::laneOrder(), &ui::laneOrder()); // built once
}
} // namespace
