// The hit grid: geometry, mouse editing and painting of the build's hits, eight bars at a time.
#include "editor/HitGrid.h"

#include "processor/PluginProcessor.h"
#include "ui/Fonts.h"
#include "ui/Look.h"
#include "ui/Modifiers.h"

#include <cmath>
#include <limits>

namespace
{
// Top left of the cells; bar labels sit left of `left` and cell numbers above `top`.
constexpr float left = 50.0f, top = 20.0f;
// A page shows eight bars, one per row, each split into sixteen cells of a quarter beat.
constexpr int rowsPerPage = 8, cellsPerRow = 16;
constexpr double beatsPerBar = 4.0;
constexpr double cellEpsilon = 0.000001;  // a beat this close below a cell line belongs to the cell
constexpr double heldEpsilon = 0.000001;  // a duration above this is a held hit
// Tolerance for empty spans and for where the drop gap starts.
constexpr double gapEpsilon = 0.000000001;
constexpr double eraseReach = 0.02;       // beats
constexpr float gripReach = 6.0f;         // px either side of a hit's end
constexpr int dragThreshold = 5;          // px before a press counts as a drag
constexpr double fallbackStep = 0.25;

/** Where a hit's box ends: its held length, else up to a sixteenth or the next hit. */
double drawnEnd (const ql::Hit& h) noexcept
{
    // A generated hit of length 0.1 ends at time + 0.1, and one longer than 0.25 ends at time +
    // 0.25.
    return h.duration > heldEpsilon ? h.time + h.duration : h.time + std::min (0.25, h.length);
}
} // namespace

HitGrid::HitGrid (QuillonAudioProcessor& p) : layer (ui::LayerCache::attach (*this)), processor (p)
{
}

HitGrid::~HitGrid() = default;

//==============================================================================
juce::Rectangle<float> HitGrid::cellArea() const noexcept
{
    // The cells take the width less 56 px and the height less 24 px, never negative: 600 by 200
    // gives 544 by 176, so rows are 22 px.
    const float gw = (float) std::max (0, std::max (0, getWidth() - 12) - 44);
    const float gh = (float) std::max (0, std::max (0, getHeight() - 8) - 16);
    return { left, top, gw, gh };
}

int HitGrid::bars() const
{
    return std::max (1, processor.makeSettings().bars);
}

int HitGrid::rowsInUse() const
{
    // Bars left on this page, held to 0..8: with 12 bars, page 1 has 4 rows and page 2 has none.
    return juce::jlimit (0, rowsPerPage, bars() - page * rowsPerPage);
}

double HitGrid::usableStep() const noexcept
{
    // The page sets the step from its fixed table; anything else paints sixteenths.
    return std::isfinite (step) && step > 0.001 ? step : fallbackStep;
}

double HitGrid::beatAt (juce::Point<float> at) const
{
    const auto area = cellArea();
    const float rh = area.getHeight() / rowsPerPage;
    const int n = rowsInUse();

    // The row is held to the rows in use, or to row 0 when there are none.
    int row = rh > 0.0f ? (int) std::floor ((at.y - top) / rh) : 0;
    row = juce::jlimit (0, std::max (n, 1) - 1, row);

    // The fraction stays below 1, so a point at the right edge stays in its own bar. Example: page
    // 0, row 2, halfway across gives beat 10.
    const double f = area.getWidth() > 0.0f ? juce::jlimit (0.0, 0.9999, (double) (at.x - left) / area.getWidth()) : 0.0;
    return (page * rowsPerPage + row) * beatsPerBar + beatsPerBar * f;
}

double HitGrid::snapped (double beat) const noexcept
{
    const double s = usableStep();
    // A beat just below a line counts as on it: step 0.25 and beat 0.9999999 give 1.0.
    return std::floor (beat / s + cellEpsilon) * s;
}

float HitGrid::xOfBeat (double beat) const noexcept
{
    const double bar = std::floor (beat / beatsPerBar);
    // Gives x inside the beat's own bar row; the row is found separately, and a beat on a bar line
    // maps to the left edge.
    return left + (float) ((beat - beatsPerBar * bar) / beatsPerBar) * cellArea().getWidth();
}

int HitGrid::edgeAt (juce::Point<float> at) const
{
    const auto area = cellArea();
    const float rh = area.getHeight() / rowsPerPage;
    const auto hits = processor.getHits();

    // The first hit in list order whose end is within grip reach wins.
    for (size_t i = 0; i < hits.size(); ++i)
    {
        const double e = drawnEnd (hits[i]);
        // An end on a bar line belongs to the bar before.
        const double bar = std::floor ((e - heldEpsilon) / beatsPerBar);
        // Example: an end at beat 8.0 gives bar 1, so x is at the right end of bar 2's row, not
        // the left of bar 3's.
        const float x = left + (float) ((e - beatsPerBar * bar) / beatsPerBar) * area.getWidth();
        const float rowTop = top + (float) (bar - page * rowsPerPage) * rh;

        if (std::abs (at.x - x) <= gripReach && at.y >= rowTop && at.y < rowTop + rh)
            return (int) i;
    }

    return -1;
}

int HitGrid::hitBoxAt (juce::Point<float> at) const
{
    const auto area = cellArea();
    const float rh = area.getHeight() / rowsPerPage;
    if (! (rh > 0.0f) || at.y < top || at.y >= top + rowsPerPage * rh)
        return -1;

    const int row = (int) std::floor ((at.y - top) / rh);
    if (row >= rowsInUse())
        return -1;

    const auto settings = processor.makeSettings();
    // Hits starting in the last dropGap beats are not drawn, so they cannot be picked: 8 bars and
    // a gap of 2 start the gap at beat 30.
    const double gapStart = std::max (1, settings.bars) * beatsPerBar - settings.dropGap - gapEpsilon;
    const double barStart = beatsPerBar * (page * rowsPerPage + row), barEnd = barStart + beatsPerBar;
    const auto xAt = [&] (double beat) { return left + (float) ((beat - barStart) / beatsPerBar) * area.getWidth(); };
    const auto hits = processor.getHits();

    // The last drawn box under the point wins, as it is painted on top.
    for (int i = (int) hits.size() - 1; i >= 0; --i)
    {
        const auto& h = hits[(size_t) i];
        // The hit's span is clipped to this row's bar, so a held hit crossing bar lines can be
        // picked in each row it covers.
        const double s = std::max (h.time, barStart), e = std::min (drawnEnd (h), barEnd);
        if (h.time >= gapStart || e - s <= gapEpsilon)
            continue;

        // At least 3 px wide, close to the box paintRow draws.
        const float xs = xAt (s), xe = std::max (xs + 3.0f, xAt (e));
        if (at.x >= xs && at.x <= xe)
            return i;
    }

    return -1;
}

//==============================================================================
void HitGrid::mouseMove (const juce::MouseEvent& e)
{
    // The hover cell shows only inside the cells, snapped to the step.
    hoverBeat = cellArea().contains (e.position) ? snapped (beatAt (e.position)) : -1.0;
    setMouseCursor (edgeAt (e.position) >= 0 ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void HitGrid::mouseExit (const juce::MouseEvent&)
{
    hoverBeat = -1.0;
    repaint();
}

void HitGrid::mouseDown (const juce::MouseEvent& e)
{
    // A press the grid ignores also leaves its drag and release alone.
    active = cellArea().expanded (2.0f).contains (e.position);
    if (! active)
        return;

    // The snapped start that painting spans from for the whole gesture.
    downBeat = snapped (beatAt (e.position));
    dragBeat = -1.0;
    dragged = false;
    edgeHit = -1;

    // Kept for mouseUp, which opens the menu only for a right click.
    menuClick = ui::isSecondaryClick (e.mods);
    erasing = menuClick || e.mods.isAltDown();
    painting = ! erasing;

    if (erasing)
    {
        // What is drawn is what erases; a press just before a hit's start still finds it.
        int hit = hitBoxAt (e.position);
        if (hit < 0)
            hit = processor.hitIndexAt (beatAt (e.position), eraseReach);
        if (hit >= 0)
        {
            auto hits = processor.getHits();
            if (hit < (int) hits.size())
            {
                hits.erase (hits.begin() + hit);
                processor.setHits (std::move (hits));
            }
            // A press that erased counts as dragged, so releasing it never opens the menu and a
            // short drag keeps erasing.
            painting = false;
            dragged = true;
        }
        repaint();
        return;
    }

    edgeHit = edgeAt (e.position);
    if (edgeHit >= 0)
    {
        // This snapshot is what stretch starts from on every drag step.
        edgeStart = processor.getHits(); // a length drag follows
        return;
    }

    // A plain press paints one step at once, before any drag.
    processor.paintHits (downBeat, downBeat, usableStep(), true);
    repaint();
}

void HitGrid::mouseDrag (const juce::MouseEvent& e)
{
    if (! active)
        return;

    // Measured from the press, so once 5 px is reached the press stays dragged even if the pointer
    // comes back.
    if (juce::roundToInt (e.mouseDownPosition.getDistanceFrom (e.position)) >= dragThreshold)
        dragged = true;

    dragBeat = snapped (beatAt (e.position));

    if (edgeHit >= 0)
        stretch (beatAt (e.position));
    else if (erasing)
    {
        // An erasing press under the drag threshold never paints.
        if (dragged)
            processor.paintHits (downBeat, dragBeat, usableStep(), false);
    }
    else if (painting)
        processor.paintHits (downBeat, dragBeat, usableStep(), true);

    repaint();
}

void HitGrid::mouseUp (const juce::MouseEvent& e)
{
    if (! active)
        return;

    // Only a right click on an empty cell opens the menu; an Alt-click just erases.
    if (erasing && menuClick && ! dragged && cellArea().contains (e.position) && onMenu)
        onMenu();

    // painting and dragged are not cleared here, because mouseDown sets them afresh.
    active = false;
    edgeHit = -1;
    dragBeat = -1.0;
    erasing = false;
    repaint();
}

void HitGrid::stretch (double beat)
{
    if (edgeHit < 0 || edgeHit >= (int) edgeStart.size())
        return;

    // Every step starts again from the list at the press, so shortening the hit brings back
    // what it swallowed earlier in the same gesture.
    auto hits = edgeStart;
    const double s = usableStep();
    const double time = hits[(size_t) edgeHit].time;
    // Example: start 4.0, step 0.25 and pointer 5.1 give an end of 5.0 and a duration of 1.0. The
    // length is never less than one step.
    const double end = std::round (beat / s) * s; // halves away from zero
    const double duration = std::max (end - time, s);
    hits[(size_t) edgeHit].duration = duration;

    std::vector<ql::Hit> kept;
    kept.reserve (hits.size());
    for (size_t i = 0; i < hits.size(); ++i)
    {
        const double t = hits[i].time;
        // Only hits starting strictly inside the held span are removed; a hit starting exactly at
        // its end stays.
        const bool swallowed = (int) i != edgeHit && t > time + heldEpsilon && t < time + duration - heldEpsilon;
        if (! swallowed)
            kept.push_back (hits[i]);
    }

    processor.setHits (std::move (kept));
}

//==============================================================================
std::optional<juce::Rectangle<float>> HitGrid::playheadLine (double position) const
{
    const int totalBars = bars();
    const double length = totalBars * beatsPerBar;
    // Wraps into 0..length, negative positions included; a non-finite position gives no line.
    double p = std::fmod (position, length);
    if (p < 0.0)
        p += length;
    if (! std::isfinite (p))
        return std::nullopt;

    const auto area = cellArea();
    const float rh = area.getHeight() / rowsPerPage;
    const int n = juce::jlimit (0, rowsPerPage, totalBars - page * rowsPerPage);
    const int barOfP = (int) (p / beatsPerBar);
    const int row = barOfP - page * rowsPerPage;
    // No line when the position's bar is on another page.
    if (row < 0 || row >= n)
        return std::nullopt;
    return juce::Rectangle<float> (left + (float) ((p - beatsPerBar * barOfP) / beatsPerBar) * area.getWidth(), top + row * rh, 2.0f, rh);
}

void HitGrid::followPlayhead (bool running, double position)
{
    // Gives the layer the area painted last and the new line, or no line when transport is
    // stopped.
    layer.movePlayhead (drawnPlayhead, running ? playheadLine (position) : std::nullopt);
}

void HitGrid::paint (juce::Graphics& g)
{
    layer.draw (g, [this] (juce::Graphics& still) { paintStill (still); });

    // The playhead over the picture; the next tick repaints where it was drawn.
    drawnPlayhead.reset();
    // The playhead shows only while playing.
    if (processor.isPlaying.load())
    {
        if (const auto line = playheadLine (processor.playPosition.load()))
        {
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xD9));
            g.fillRect (*line);
            drawnPlayhead = line->getSmallestIntegerContainer().expanded (1);
        }
    }
}

void HitGrid::paintStill (juce::Graphics& g)
{
    const auto& theme = ui::themeOf (*this);
    const auto settings = processor.makeSettings();
    const int totalBars = std::max (1, settings.bars);
    const auto hits = processor.getHits();
    const double gapStart = totalBars * beatsPerBar - settings.dropGap - gapEpsilon;

    const auto area = cellArea();
    const float gw = area.getWidth(), rh = area.getHeight() / rowsPerPage, cw = gw / cellsPerRow;
    const int n = juce::jlimit (0, rowsPerPage, totalBars - page * rowsPerPage);

    g.setFont (ui::text (9.5f, true));
    for (int k = 0; k < cellsPerRow; ++k)
    {
        // Numbers 1, 5, 9 and 13, where the beats start, are white.
        g.setColour (k % 4 == 0 ? juce::Colours::white : theme.dimTextColour());
        g.drawText (juce::String (k + 1), juce::Rectangle<float> (left + k * cw, 5.0f, cw, 14.0f), juce::Justification::centred, false);
    }

    for (int r = 0; r < rowsPerPage; ++r)
    {
        const float boxTop = top + r * rh + 1.5f;
        const float bh = std::max (0.0f, rh - 3.0f);

        // Rows past the build's end are drawn as one dim, empty box.
        if (r >= n)
        {
            g.setColour (theme.windowColour().withAlpha ((juce::uint8) 0x40));
            g.fillRoundedRectangle (left, boxTop, gw, bh, 3.0f);
            continue;
        }

        const int bar = page * rowsPerPage + r;
        g.setColour (theme.dimTextColour());
        g.setFont (ui::text (10.5f, true));
        g.drawText ("BAR " + juce::String (bar + 1), juce::Rectangle<float> (6.0f, boxTop, 40.0f, bh),
                    juce::Justification::centredLeft, false);

        for (int k = 0; k < cellsPerRow; ++k)
        {
            const double beat = beatsPerBar * bar + k / 4.0;
            const bool inGap = beat >= gapStart;
            const bool strongBeat = (k / 4) % 2 == 0;
            // Cells inside the drop gap are tinted red; otherwise beats 1 and 3 are shaded lighter
            // than beats 2 and 4.
            g.setColour (inGap ? juce::Colours::red.withAlpha ((juce::uint8) 0x1F)
                               : theme.windowColour().withAlpha ((juce::uint8) (strongBeat ? 0xBF : 0x80)));
            g.fillRoundedRectangle (left + k * cw + 1.0f, boxTop, std::max (0.0f, cw - 2.0f), bh, 2.0f);
        }

        // Step lines are drawn only for steps shorter than a bar: step 1 gives lines at beats 1, 2
        // and 3.
        if (step > 0.001 && step < 3.999999)
        {
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x38));
            for (int m = 1; m * step < 3.999999; ++m)
                g.fillRect ((float) (int) (left + (m * step / 4.0) * gw), boxTop, 1.0f, bh);
        }

        // The hover cell is drawn in its own bar's row, at least 2 px wide.
        if (hoverBeat >= 0.0 && (int) (hoverBeat / beatsPerBar) == bar)
        {
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x14));
            g.fillRect (left + (float) ((hoverBeat - beatsPerBar * bar) / beatsPerBar) * gw, boxTop,
                        std::max (2.0f, (float) (usableStep() / beatsPerBar) * gw), bh);
        }

        paintRow (g, r, bar, hits, gapStart);
    }
}

void HitGrid::paintRow (juce::Graphics& g, int row, int bar, const std::vector<ql::Hit>& hits, double gapStart) const
{
    const auto& theme = ui::themeOf (*this);
    const auto area = cellArea();
    const float gw = area.getWidth(), rh = area.getHeight() / rowsPerPage;
    const float boxTop = top + row * rh + 1.5f;
    const float bh = std::max (0.0f, rh - 3.0f);
    const double barStart = beatsPerBar * bar, barEnd = barStart + beatsPerBar;
    const auto xAt = [&] (double beat) { return left + (float) ((beat - barStart) / beatsPerBar) * gw; };

    for (const auto& h : hits)
    {
        if (h.time >= gapStart)
            continue;

        const double end = drawnEnd (h);
        // Each hit is clipped to this bar, so a held hit crossing bar lines shows a piece in each
        // row.
        const double s = std::max (h.time, barStart), e = std::min (end, barEnd);
        if (e - s <= gapEpsilon)
            continue;

        const bool held = h.duration > heldEpsilon;
        const float xs = xAt (s), xe = xAt (e);
        // Height grows with velocity from 45% to 100% of the box: velocity 0 gives 0.45.
        const float v = 0.45f + 0.55f * juce::jlimit (0.0f, 1.0f, h.velocity);
        const float height = std::max (0.0f, v * (bh - 4.0f));
        // At least 2 px wide even for a very short span.
        const juce::Rectangle<float> box (xs + 1.0f, boxTop + bh - 2.0f - height, std::max (xs + 3.0f, xe - 1.0f) - (xs + 1.0f), height);

        // Held hits are fainter but outlined.
        g.setColour (theme.accentColour().withAlpha ((juce::uint8) (held ? 0xA6 : 0xE6)));
        g.fillRoundedRectangle (box, 2.0f);
        if (held)
        {
            g.setColour (theme.accentColour());
            g.drawRoundedRectangle (box, 2.0f, 1.2f);
        }

        // A dark tab marks the row where a hit really ends, matching the grip that edgeAt finds.
        if (std::abs (e - end) <= gapEpsilon)
        {
            g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x66));
            g.fillRect (box.withLeft (box.getRight() - 3.0f));
        }
    }
}
