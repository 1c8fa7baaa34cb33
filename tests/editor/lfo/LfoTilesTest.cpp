// The LFO preset strip: how many tiles fit, paging, picking, which rows each strip offers and
// how a tile is painted.

#include "editor/LfoTiles.h"
#include "state/FactoryPresets.h"
#include "support/EditorKit.h"
#include "support/Pixels.h"
#include "ui/Look.h"

#include <gtest/gtest.h>

namespace
{
// The strip height is used both for sizing the component and as the first y below the strip in the
// click tests.
constexpr int stripHeight = 44;

// Each test gets one tile strip painted with theme 0's look; the destructor detaches the look
// again before the members go.
struct TilesFixture : ::testing::Test
{
    ui::Look look { 0 };
    LfoTiles tiles;

    TilesFixture() { tiles.setLookAndFeel (&look); }
    ~TilesFixture() override { tiles.setLookAndFeel (nullptr); }

    // The default y of 20 lies inside the 44-pixel strip, so only x decides which tile is hit.
    void clickAt (float x, float y = 20.0f) { editorkit::click (tiles, { x, y }); }
};

TEST_F (TilesFixture, TileCountFollowsTheWidth)
{
    // The counts fit (width - 40) / 56 rounded down, never below one: 151 gives 111 / 56 = 1, 152
    // gives 2, 320 gives 280 / 56 = 5, and 95 and 0 are held at one tile.
    struct Case { int width, tiles; };
    for (const auto c : { Case { 95, 1 }, Case { 96, 1 }, Case { 151, 1 }, Case { 152, 2 }, Case { 320, 5 }, Case { 0, 1 } })
    {
        tiles.setSize (c.width, stripHeight);
        EXPECT_EQ (tiles.tileCount(), c.tiles) << c.width;
    }
}

TEST_F (TilesFixture, PagingStopsAtBothEnds)
{
    // Next steps forward by a page of five but stops where the last page still fills: 17 - 5 = 12.
    // Prev steps back by five from there, 12 to 7 to 2, and is held at 0.
    tiles.setSize (320, stripHeight); // five tiles of the lane strip's 17
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i)
    {
        tiles.nextButton.onClick();
        seen.push_back (tiles.first);
    }
    EXPECT_EQ (seen, (std::vector<int> { 5, 10, 12, 12 }));

    seen.clear();
    for (int i = 0; i < 4; ++i)
    {
        tiles.prevButton.onClick();
        seen.push_back (tiles.first);
    }
    EXPECT_EQ (seen, (std::vector<int> { 7, 2, 0, 0 }));
}

TEST_F (TilesFixture, ClickingATilePicksItsRowEveryTime)
{
    tiles.setSize (320, stripHeight);
    std::vector<int> picks;
    tiles.onPick = [&picks] (int row) { picks.push_back (row); };

    // With first at 5, the tile at x 20 + 56 * 2 is the third one shown, so it picks row 5 + 2 =
    // 7.
    tiles.first = 5;
    clickAt (20.0f + 56.0f * 2 + 1.0f);  // the third tile, at its frame's gap
    // A second click on the tile already picked still calls onPick, so every click is reported.
    clickAt (20.0f + 56.0f * 2 + 30.0f); // the same again
    EXPECT_EQ (picks, (std::vector<int> { 7, 7 }));
    EXPECT_EQ (tiles.picked, 7);

    // The margins and the last row's right do nothing.
    tiles.first = 12;
    // The left margin ends at 20, and with first at 12 the five tiles end at 20 + 5 * 56 = 300, so
    // 310 lies past the last row.
    for (const float x : { 5.0f, 19.9f, 310.0f })
        clickAt (x);
    // y of -1 and y equal to the strip height both lie outside the strip, so neither click may
    // pick.
    clickAt (100.0f, -1.0f);
    clickAt (100.0f, (float) stripHeight);
    EXPECT_EQ (picks.size(), 2u);
}

TEST_F (TilesFixture, OnlyTheGlobalStripOffersTheStretchPreset)
{
    const auto& rows = ql::lfoPresets();
    // items() returns row indices into lfoPresets(); the lane strip holds the 17 rows that are not
    // stretch rows.
    const auto lane = tiles.items();
    EXPECT_EQ (lane.size(), 17u);
    for (int r : lane)
        EXPECT_FALSE (rows[(size_t) r].stretch);

    // The mod strip offers one more row, the stretch preset, at the end of its list.
    tiles.modStrip = true;
    const auto all = tiles.items();
    ASSERT_EQ (all.size(), 18u);
    EXPECT_TRUE (rows[(size_t) all.back()].stretch);
    EXPECT_STREQ (rows[(size_t) all.back()].name, "Stretch 2 kHz");
}

/** Pixels of a rectangle within a small distance of a colour. */
int pixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    // Counts pixels whose distance to the colour is under 40, so anti-aliased edges still count.
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += testpixels::distance (image.getPixelAt (x, y), colour) < 40 ? 1 : 0;
    return count;
}

TEST_F (TilesFixture, WavesAreColouredByKindAndThePickedTileIsFilled)
{
    tiles.modStrip = true;
    // (40 + 56 * 18 - 40) / 56 = 18 tiles, so every mod-strip row is shown at once. The loop below
    // reads rows[tile] directly, which relies on the 18 items being rows 0 to 17 in order.
    tiles.setSize (40 + 56 * 18, stripHeight); // every row on one strip
    tiles.picked = 1;

    juce::Image image (juce::Image::ARGB, tiles.getWidth(), tiles.getHeight(), true);
    {
        juce::Graphics g (image);
        // A black background makes the faint tile fills below comparable with a known colour laid
        // over black.
        g.fillAll (juce::Colours::black);
        tiles.paintEntireComponent (g, false);
    }

    // The wave area is the tile inset by 7 pixels on each side, from y 5 to 22 pixels above the
    // strip's bottom.
    const auto waveOf = [] (int tile) { return juce::Rectangle<int> (20 + 56 * tile + 7, 5, 56 - 14, stripHeight - 22); };
    const juce::Colour green (0xff34d399), blue (0xff93c5fd), amber (0xfffbbf24);
    const auto& rows = ql::lfoPresets();
    for (int tile = 0; tile < 18; ++tile)
    {
        const auto& row = rows[(size_t) tile];
        // A stretch row must draw amber, otherwise a sync row green and a free row blue, and no
        // pixel of the other two colours may appear in its wave area.
        const auto expected = row.stretch ? amber : row.sync ? green : blue;
        SCOPED_TRACE (row.name);
        EXPECT_GT (pixelsNear (image, waveOf (tile), expected), 3);
        for (const auto other : { green, blue, amber })
            if (other != expected)
                EXPECT_EQ (pixelsNear (image, waveOf (tile), other), 0);
    }

    // The picked tile's fill is its own colour, faint; the others' the theme's window.
    const auto fillOf = [&image] (int tile) { return image.getPixelAt (20 + 56 * tile + 4, stripHeight - 16); };
    // The picked tile 1 must show green at alpha 0x40 over black, within a distance of 4.
    EXPECT_LT (testpixels::distance (fillOf (1), testpixels::over (juce::Colours::black, green.withAlpha ((juce::uint8) 0x40))), 4);
    // An unpicked tile must show theme 0's window colour at alpha 0xb2 over black.
    EXPECT_LT (testpixels::distance (fillOf (0), testpixels::over (juce::Colours::black, ui::themes[0].windowColour().withAlpha ((juce::uint8) 0xb2))), 4);
}
} // namespace
