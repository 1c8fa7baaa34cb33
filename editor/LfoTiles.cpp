// The LFO preset strip: tile grid, paging, picking and the wave drawings.
#include "editor/LfoTiles.h"

#include "engine/Lfo.h"
#include "state/FactoryPresets.h"
#include "ui/Fonts.h"
#include "ui/Look.h"

#include <cmath>

namespace
{
constexpr int margin = 20;      // each side, where the page buttons sit
// The narrowest a tile may be. The width between the margins decides how many tiles fit.
constexpr float minCell = 56.0f;
// The number of line segments per tile's wave.
constexpr int segments = 60;

// Stretch, synced and free presets each get their own colour, used for the wave and for the frame
// of the picked tile.
constexpr juce::uint32 stretchColour = 0xfffbbf24, syncedColour = 0xff34d399, freeColour = 0xff93c5fd;
} // namespace

LfoTiles::LfoTiles()
{
    prevButton.onClick = [this] { pageBack(); };
    nextButton.onClick = [this] { pageOn(); };
    addAndMakeVisible (prevButton);
    addAndMakeVisible (nextButton);
}

LfoTiles::~LfoTiles() = default;

std::vector<int> LfoTiles::items() const
{
    // Holds indices into lfoPresets. The mod strip lists every preset and the lane strip leaves
    // out stretch ones. picked and onPick therefore carry preset indices, not tile positions.
    std::vector<int> rows;
    const auto& presets = ql::lfoPresets();
    for (size_t r = 0; r < presets.size(); ++r)
        if (modStrip || ! presets[r].stretch)
            rows.push_back ((int) r);
    return rows;
}

int LfoTiles::tileCount() const noexcept
{
    // The count of minimum-width cells that fit between the margins, at least 1. For a width of
    // 400, 360 / 56 = 6.4 gives 6 tiles of 60 px.
    return std::max (1, (int) ((float) (getWidth() - 2 * margin) / minCell));
}

float LfoTiles::cellWidth() const noexcept
{
    return (float) (getWidth() - 2 * margin) / (float) tileCount();
}

void LfoTiles::pageBack()
{
    // Goes back a full page, no further than the first item.
    first = std::max (0, first - tileCount());
    repaint();
}

void LfoTiles::pageOn()
{
    const int count = (int) items().size();
    // Stops where the last page is full. With 20 items, 6 tiles and first = 12, the result is min
    // (18, 14) = 14. With fewer items than tiles, first stays 0.
    first = std::min (first + tileCount(), std::max (0, count - tileCount()));
    repaint();
}

void LfoTiles::mouseUp (const juce::MouseEvent& e)
{
    const auto rows = items();
    const int n = tileCount();
    const float cell = cellWidth();
    const auto at = e.position;

    // A release above or below the strip picks nothing.
    if (at.y < 0.0f || at.y >= (float) getHeight())
        return;

    // Clicks in the margins or past the last item match no tile.
    for (int k = 0; k < n && first + k < (int) rows.size(); ++k)
    {
        const float x0 = (float) margin + (float) k * cell;
        if (at.x >= x0 && at.x < x0 + cell)
        {
            // Stores the preset index and repaints before telling the owner.
            picked = rows[(size_t) (first + k)];
            repaint();
            if (onPick)
                onPick (picked);
            return;
        }
    }
}

void LfoTiles::paint (juce::Graphics& g)
{
    const auto& theme = ui::themeOf (*this);
    const auto& presets = ql::lfoPresets();
    const auto rows = items();
    const int n = tileCount();
    const float cell = cellWidth();
    const float h = (float) getHeight();

    for (int k = 0; k < n && first + k < (int) rows.size(); ++k)
    {
        const int r = rows[(size_t) (first + k)];
        const auto& p = presets[(size_t) r];
        // The stretch colour wins over the sync colour.
        const juce::Colour c (p.stretch ? stretchColour : p.sync ? syncedColour : freeColour);

        // Each tile sits 2 px inside its cell at the sides and 1 px at the top and bottom.
        const juce::Rectangle<float> tile ((float) margin + (float) k * cell + 2.0f, 1.0f,
                                           std::max (0.0f, cell - 4.0f), std::max (0.0f, h - 2.0f));
        const bool isPicked = r == picked;
        g.setColour (isPicked ? c.withAlpha ((juce::uint8) 0x40) : theme.windowColour().withAlpha ((juce::uint8) 0xb2));
        g.fillRoundedRectangle (tile, 4.0f);
        g.setColour (isPicked ? c : theme.outlineColour());
        g.drawRoundedRectangle (tile, 4.0f, 1.0f);

        // The wave: depth 1 spans the area, a smaller depth keeps the wave near the top.
        const float left = tile.getX() + 5.0f, top = 5.0f;
        const float width = std::max (0.0f, tile.getWidth() - 10.0f);
        const float height = std::max (0.0f, tile.getHeight() - 20.0f);
        const float bottom = top + height;
        // y(v) = bottom - (1 - (1 - v) * depth) * height. v = 1 always lands on the top line. v =
        // 0 lands on the bottom at depth 1 and halfway down at depth 0.5.
        const auto y = [&] (float v) { return bottom - (1.0f - (1.0f - v) * p.depth) * height; };

        // The cycle numbers seed the Random shape, so each tile's steps stay put.
        const auto seed = (std::int64_t) (7 * r);
        juce::Path wave;
        wave.startNewSubPath (left, y (ql::lfoValue (p.shape, 0.0, seed)));
        for (int j = 1; j <= segments; ++j)
        {
            const double t = (double) j / segments;
            // Stretch presets run 9 * t^2.2 cycles, so the cycles crowd toward the right and reach
            // 9 at the end; t = 0.5 is at about 1.96. Others draw exactly two cycles.
            const double phase = p.stretch ? 9.0 * std::pow (t, 2.2) : 2.0 * t;
            const double cycle = std::floor (phase);
            // Each cycle passes its fraction and its own seed, cycle plus the tile's seed.
            const float v = ql::lfoValue (p.shape, phase - cycle, (std::int64_t) cycle + seed);
            wave.lineTo (left + (float) t * width, y (v));
        }
        g.setColour (c);
        g.strokePath (wave, juce::PathStrokeType (1.3f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xd9));
        g.setFont (ui::text (8.5f, true));
        // The name is fitted into a 12 px line near the tile's bottom and may be squeezed to 60%
        // width.
        g.drawFittedText (p.name, juce::roundToInt (tile.getX()), juce::roundToInt (tile.getHeight() - 11.0f),
                          juce::roundToInt (tile.getWidth()), 12, juce::Justification::centred, 1, 0.6f);
    }
}

void LfoTiles::resized()
{
    // The page buttons are 18 px wide at each side, inside the 20 px margins that the tiles leave
    // free.
    prevButton.setBounds (0, 0, 18, getHeight());
    nextButton.setBounds (getWidth() - 18, 0, 18, getHeight());
}
