/*
 * Shows the build's hits as notes along one lane spanning four beats per bar, and edits them with
 * the mouse. The geometry helpers map beats to x linearly over the width. hitAt looks for the note
 * drawn under a point, checking each note's right edge before its body. mouseDown picks a gesture:
 * erase, add a note and stretch it, move a note, or stretch one. Each drag step rebuilds the list
 * from the snapshot taken at the press and writes it whole through the processor. The still
 * picture is cached in `layer`; the playhead is painted over it, and its last rectangle is kept so
 * followPlayhead repaints only what changed.
 */
#include "editor/GateRoll.h"

#include "processor/PluginProcessor.h"
#include "ui/Fonts.h"
#include "ui/Look.h"
#include "ui/Modifiers.h"

#include <algorithm>
#include <cmath>

namespace
{
// Tolerance in beats for two times being equal, and the duration at or below which a hit counts as
// generated rather than a note.
constexpr double sameTime = 1.0e-6;
// A drag never makes a note shorter than this, and a move never starts a note later than this
// before the build's end.
constexpr double shortestNote = 1.0 / 64.0;
// Grid lines, the hover cell and the playhead start this far down; note boxes start lower, at 28
// px.
constexpr float laneTop = 22.0f;
// The grab zone runs 6 px inside and 4 px outside a note's drawn right end; every note is treated
// as at least 4 px wide.
constexpr float edgeLeft = 6.0f, edgeRight = 4.0f, narrowest = 4.0f;
const juce::Colour noteBlue (0xff60a5fa);

// A note shows its duration; a generated hit shows 55% of its length, but at least 0.03 beats
// (length 0.5 gives 0.275).
double shownLength (const ql::Hit& h) noexcept
{
    return h.duration > sameTime ? h.duration : std::max (0.03, 0.55 * h.length);
}

// Stable, so hits with equal times keep their relative order.
void sortByTime (std::vector<ql::Hit>& hits)
{
    std::stable_sort (hits.begin(), hits.end(), [] (const ql::Hit& a, const ql::Hit& b) { return a.time < b.time; });
}
} // namespace

GateRoll::GateRoll (QuillonAudioProcessor& p) : layer (ui::LayerCache::attach (*this)), processor (p) {}

GateRoll::~GateRoll() = default;

// Bars come from the settings, at least one: 8 bars give 32 beats, and 0 or fewer bars give 4.
double GateRoll::totalBeats() const
{
    return 4.0 * std::max (1, processor.makeSettings().bars);
}

float GateRoll::xOfBeat (double beat) const
{
    return (float) (beat / totalBeats()) * std::max (0.0f, (float) getWidth());
}

// A zero-width roll or a non-finite x gives beat 0; otherwise the result is held to 0..total.
// Example: width 400, total 32, x 100 gives beat 8.
double GateRoll::beatAt (float x) const
{
    const double w = std::max (0.0f, (float) getWidth());
    if (! (w > 0.0) || ! std::isfinite (x))
        return 0.0;
    return std::clamp (x / w * totalBeats(), 0.0, totalBeats());
}

// Relies on the list being sorted by time, because only the next entry is checked. Example: a hit
// at 2.0 with duration 1.0 and the next hit at 2.5 ends at 2.5.
double GateRoll::drawnEnd (const std::vector<ql::Hit>& hits, size_t index, double total)
{
    const auto& h = hits[index];
    double end = std::min (h.time + shownLength (h), total);
    if (index + 1 < hits.size())
        end = std::min (end, hits[index + 1].time);
    return end;
}

// A non-finite or non-positive snap turns the grid off.
bool GateRoll::snapping() const noexcept { return std::isfinite (snap) && snap > 0.0; }

double GateRoll::nearestGrid (double beat) const
{
    // Example: snap 0.25 and beat 1.13 give 4.52, which rounds to 5, so 1.25.
    return snapping() ? std::round (beat / snap) * snap : beat; // halves away from zero
}

int GateRoll::hitAt (juce::Point<float> at, bool& onEdge) const
{
    onEdge = false;
    // Works on a fresh copy of the processor's list each call; y is never looked at.
    const auto hits = processor.getHits();
    const double total = totalBeats();

    // What is drawn is what can be grabbed: a note cut by the next hit has no hidden edge.
    for (int i = (int) hits.size() - 1; i >= 0; --i)
    {
        const float xs = xOfBeat (hits[(size_t) i].time);
        // The width is widened to 4 px so that very short notes can still be grabbed.
        const float xe = std::max (xOfBeat (drawnEnd (hits, (size_t) i, total)), xs + narrowest);
        // The edge is tested before the body, so the last 6 px of a note grab its edge rather than
        // moving it.
        if (at.x >= xe - edgeLeft && at.x <= xe + edgeRight)
        {
            onEdge = true;
            return i;
        }
        if (at.x >= xs && at.x < xe)
            return i;
    }
    return -1;
}

void GateRoll::eraseAt (juce::Point<float> at)
{
    bool onEdge = false;
    // Nothing changes and no onChange fires when no note is under the point.
    const int i = hitAt (at, onEdge);
    if (i < 0)
        return;

    auto hits = processor.getHits();
    hits.erase (hits.begin() + i);
    processor.setHits (std::move (hits));
    if (onChange)
        onChange();
    repaint();
}

void GateRoll::mouseMove (const juce::MouseEvent& e)
{
    bool onEdge = false;
    const int i = hitAt (e.position, onEdge);
    // The cursor shows what a press would do: resize on an edge, drag on a body, normal over empty
    // space.
    setMouseCursor (i < 0 ? juce::MouseCursor::NormalCursor
                    : onEdge ? juce::MouseCursor::LeftRightResizeCursor
                             : juce::MouseCursor::DraggingHandCursor);

    if (i >= 0 || ! snapping())
        hoverBeat = -1.0;
    else
    {
        // Floors to the cell holding the pointer, and sameTime lets a beat a hair below a line
        // count as on it. The cell is kept whole inside the build: snap 0.25, total 32 and beat
        // 31.9 give 31.75.
        const double v = std::floor (beatAt (e.position.x) / snap + sameTime) * snap;
        hoverBeat = v < 0.0 ? 0.0 : std::min (totalBeats() - snap, v);
    }
    repaint();
}

void GateRoll::mouseDown (const juce::MouseEvent& e)
{
    dragMode = 0;
    // Erase mode lasts for the rest of the drag, so mouseDrag keeps erasing along the path.
    if (ui::isSecondaryClick (e.mods) || e.mods.isAltDown())
    {
        dragMode = 3;
        eraseAt (e.position);
        return;
    }

    bool onEdge = false;
    int i = hitAt (e.position, onEdge);
    auto hits = processor.getHits();
    const double total = totalBeats();
    // Without a grid, added notes are a quarter beat long.
    const double step = snapping() ? snap : 0.25;

    if (i < 0)
    {
        double t = beatAt (e.position.x);
        // With Ctrl the note starts exactly at the pointer. Otherwise it starts on the cell's
        // line, no later than one step before the end, so a full step fits.
        if (! ui::isCommandDown (e.mods))
        {
            t = std::floor (t / step + sameTime) * step;
            t = t < 0.0 ? 0.0 : std::min (total - step, t);
        }

        ql::Hit added;
        added.time = t;
        added.duration = step;
        added.velocity = 0.0f;
        hits.push_back (added);
        sortByTime (hits);
        // The processor may change what it stores, so the list is read back and the new note is
        // found again by its time; the last match wins.
        processor.setHits (hits);
        hits = processor.getHits();

        i = -1;
        for (size_t k = 0; k < hits.size(); ++k)
            if (std::abs (hits[k].time - t) <= sameTime)
                i = (int) k;
        if (i < 0)
            return; // the processor kept no note there (at the build's very end)
        // The new note is grabbed by its edge, so the same press goes on to stretch it.
        onEdge = true;
    }

    // Guards against an index past a list that the processor shortened.
    if (i >= (int) hits.size())
        return;

    if (hits[(size_t) i].duration <= sameTime)
    {
        // A generated hit becomes a note of the length it is drawn with.
        auto& h = hits[(size_t) i];
        h.duration = shownLength (h);
        if ((size_t) i + 1 < hits.size())
            h.duration = std::min (h.duration, hits[(size_t) i + 1].time - h.time);
        // Written and read back so the drag snapshot holds what the processor actually keeps.
        processor.setHits (hits);
        hits = processor.getHits();
        if (i >= (int) hits.size())
            return;
    }

    // Each drag step restarts from this snapshot, so dragging back undoes what the gesture did
    // earlier. grabOffset keeps the note from jumping: grabbing at 3.1 on a note at 3.0 keeps it
    // 0.1 beats behind the pointer.
    startHits = hits;
    dragIndex = i;
    grabOffset = beatAt (e.position.x) - hits[(size_t) i].time;
    dragMode = onEdge ? 2 : 1;
    if (onChange)
        onChange();
    repaint();
}

void GateRoll::mouseDrag (const juce::MouseEvent& e)
{
    if (dragMode == 3)
    {
        eraseAt (e.position);
        return;
    }
    if ((dragMode != 1 && dragMode != 2) || dragIndex < 0 || dragIndex >= (int) startHits.size())
        return;

    // dragIndex indexes the snapshot, so sorting the copy below never loses track of the dragged
    // hit.
    auto hits = startHits;
    auto& hit = hits[(size_t) dragIndex];
    const double total = totalBeats();
    const bool free = ui::isCommandDown (e.mods);

    if (dragMode == 1)
    {
        double t = beatAt (e.position.x) - grabOffset;
        if (! free)
            t = nearestGrid (t);
        // The start is held to 0..total − shortestNote, and the duration is cut so the note ends
        // by the build's end.
        t = t < 0.0 ? 0.0 : std::min (total - shortestNote, t);
        hit.time = t;
        hit.duration = std::min (total - t, hit.duration);
        sortByTime (hits);
    }
    else
    {
        double b = beatAt (e.position.x);
        if (! free)
            b = nearestGrid (b);
        const double d = b - hit.time;
        // Length runs from the note's start to the pointer, from shortestNote up to the build's
        // end: start 2.0 and pointer 2.01 give 1/64.
        hit.duration = d < shortestNote ? shortestNote : std::min (total - hit.time, d);
    }

    processor.setHits (std::move (hits));
    if (onChange)
        onChange();
    repaint();
}

void GateRoll::mouseUp (const juce::MouseEvent&)
{
    // startHits stays filled, but the -1 index makes mouseDrag ignore it.
    dragMode = 0;
    dragIndex = -1;
}

void GateRoll::mouseDoubleClick (const juce::MouseEvent& e)
{
    bool onEdge = false;
    // Nothing happens on a double-click over empty space.
    if (hitAt (e.position, onEdge) >= 0)
        eraseAt (e.position);
}

std::optional<juce::Rectangle<float>> GateRoll::playheadLine (double position) const
{
    // Same lane height as paintStill uses; no line when the lane has no height.
    const float noteH = std::max (0.0f, std::max (0.0f, (float) getHeight() - 8.0f) - 18.0f);
    if (noteH <= 0.0f)
        return std::nullopt;
    // The play position wraps into the build's length, so the playhead repeats each pass. Negative
    // or non-finite positions show at beat 0.
    const double at = std::isfinite (position) ? std::fmod (std::max (position, 0.0), totalBeats()) : 0.0;
    return juce::Rectangle<float> ((float) (int) xOfBeat (at), laneTop, 1.0f, noteH);
}

void GateRoll::followPlayhead (double position)
{
    const auto line = playheadLine (position);
    // Compares the whole-pixel area, grown by one, with what the last paint covered, so repeated
    // positions cost nothing.
    const auto now = line.has_value() ? std::optional<juce::Rectangle<int>> (line->getSmallestIntegerContainer().expanded (1)) : std::nullopt;
    if (now == drawnPlayhead)
        return;
    if (drawnPlayhead.has_value())
        layer.repaintMoving (*drawnPlayhead);
    if (now.has_value())
        layer.repaintMoving (*now);
}

void GateRoll::paint (juce::Graphics& g)
{
    layer.draw (g, [this] (juce::Graphics& still) { paintStill (still); });

    // The playhead over the picture; the next move repaints where it was drawn.
    drawnPlayhead.reset();
    if (const auto line = playheadLine (processor.playPosition.load()))
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xcc));
        g.fillRect (*line);
        drawnPlayhead = line->getSmallestIntegerContainer().expanded (1);
    }
}

void GateRoll::paintStill (juce::Graphics& g)
{
    const auto& theme = ui::themeOf (*this);
    const float W = std::max (0.0f, (float) getWidth());
    const float H = (float) getHeight();
    const float noteH = std::max (0.0f, std::max (0.0f, H - 8.0f) - 18.0f);
    const double total = totalBeats();

    g.setColour (theme.windowColour().withAlpha ((juce::uint8) 0x99));
    g.fillRoundedRectangle (0.0f, 0.0f, W, H, 6.0f);

    // A snap step so fine that the grid would be denser than a line per pixel draws bars only.
    const double step = snapping() && total / snap <= 4.0 * std::max (1.0f, W) ? snap : 4.0;
    g.setFont (ui::text (10.0f, true));
    // Runs up to and including a line at the build's end.
    for (int k = 0;; ++k)
    {
        const double t = k * step;
        if (t >= total + sameTime)
            break;
        const float x = xOfBeat (t);
        const double bars = t / 4.0;
        const bool barLine = std::abs (bars - std::round (bars)) < sameTime;
        const double beats = t - std::round (t);
        const bool beatLine = std::abs (beats) < sameTime;

        if (noteH > 0.0f)
        {
            // Bar lines are brightest, then beat lines, then finer grid lines.
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (barLine ? 0x59 : beatLine ? 0x24 : 0x0d)));
            g.fillRect ((float) (int) x, laneTop, 1.0f, noteH);
        }
        if (barLine)
        {
            g.setColour (theme.dimTextColour());
            // Bar numbers count from 1.
            g.drawText (juce::String ((int) std::floor (bars + sameTime) + 1), juce::Rectangle<float> (x + 3.0f, 0.0f, 30.0f, 16.0f),
                        juce::Justification::centredLeft, true);
        }
    }

    if (hoverBeat >= 0.0)
    {
        const float x0 = xOfBeat (hoverBeat);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x0f));
        // The hover cell is at least 2 px wide.
        g.fillRect (x0, laneTop, std::max (xOfBeat (hoverBeat + snap) - x0, 2.0f), noteH);
    }

    const auto hits = processor.getHits();
    const float boxH = noteH - 12.0f;
    for (size_t i = 0; i < hits.size(); ++i)
    {
        const float xs = xOfBeat (hits[i].time), xe = xOfBeat (drawnEnd (hits, i, total));
        const float width = std::max (xe - xs - 1.0f, 3.0f);
        // Notes with a duration are more opaque than generated hits.
        g.setColour (noteBlue.withAlpha ((juce::uint8) (hits[i].duration > sameTime ? 0xf2 : 0xb2)));
        g.fillRoundedRectangle (xs, 28.0f, width, boxH, 3.0f);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x99));
        // A white grip on the box's right 3 px, across the middle 40% of its height, marks the
        // edge that can be dragged.
        g.fillRect (xs + width - 3.0f, 28.0f + 0.3f * boxH, 3.0f, std::max (0.0f, 0.4f * boxH));
    }
}
