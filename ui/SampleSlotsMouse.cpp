// The strip's mouse: markers under the pointer, dragging the region edges and fade handles, and
// clicks on the tabs and the waveform.

#include "ui/SampleSlots.h"

#include "engine/Records.h"
#include "processor/PluginProcessor.h"
#include "ui/Modifiers.h"

#include <cmath>

namespace ui
{
namespace
{
constexpr double minRegion = 0.02;    // the narrowest region, as a fraction of the sample
// The start edge cannot be dragged past 95% of the sample.
constexpr double latestStart = 0.95;
constexpr double fadeSnap = 0.01;     // closer to its edge than this, a fade returns to its default
// These bound the fade drags. The default release is what a release handle returns to when it
// snaps back.
constexpr double defaultRelease = 0.005, shortestRelease = 0.004, longestRelease = 4.0, longestAttack = 2.0;
constexpr double releaseShown = 0.0075; // releases up to this draw no ramp
// Grab distances in pixels: a radius around each handle, a half-width for the band above the
// handles, and a half-width for the region edges.
constexpr float handleGrab = 7.0f, handleBandGrab = 8.0f, edgeGrab = 6.0f;
constexpr float handleY = 32.0f, handleBandBottom = 42.0f;

// Non-finite input becomes 0 before the clamp.
double clamp01 (double v) { return juce::jlimit (0.0, 1.0, std::isfinite (v) ? v : 0.0); }

/** The length that makes a region end at `end` after `start`, kept within 0.02..1. */
double lengthFor (double start, double end)
{
    // Length is a fraction of what follows the start. With start 0.2 and end 0.6 it is 0.4 / 0.8 =
    // 0.5. The 0.001 floor avoids dividing by zero when the start is 1.
    return juce::jlimit (minRegion, 1.0, (end - start) / std::max (1.0 - start, 0.001));
}
} // namespace

juce::Range<double> SampleSlots::shownRegion() const
{
    const auto start = startBar.getValue();
    // With start 0.2 and length 0.5 the end is 0.6. When reversed the shown region is mirrored to
    // 0.4..0.8.
    const auto end = start + lengthBar.getValue() * (1.0 - start);
    if (revToggle.getToggleState())
        return { 1.0 - end, 1.0 - start };
    return { start, end };
}

double SampleSlots::edgeX (double fraction) const noexcept
{
    // There is a 10 px left inset, and fractions 0..1 span the wave width.
    return 10.0 + fraction * waveWidth();
}

double SampleSlots::regionSeconds() const
{
    std::shared_ptr<const ql::SampleData> sample;
    {
        const auto lock = processor.lockState();
        sample = processor.slotSamples[(size_t) juce::jlimit (0, ql::numSlots - 1, processor.selectedSlot)];
    }

    // Without a sample or a positive rate the region counts as 1 s, so the fade maths always has a
    // nonzero divisor.
    if (sample == nullptr || ! (sample->sampleRate > 0.0))
        return 1.0;

    const auto start = startBar.getValue();
    // 48000 samples at 48 kHz with start 0.5 and length 0.5 give 0.25 s. The result never falls
    // below 0.01 s.
    return std::max (0.01, sample->audio.getNumSamples() * (1.0 - start) * lengthBar.getValue() / sample->sampleRate);
}

juce::Point<float> SampleSlots::fadeHandle (int which) const
{
    const auto region = shownRegion();
    const auto xL = edgeX (region.getStart()), xR = edgeX (region.getEnd());
    const auto w = std::max (1.0, xR - xL);
    const auto seconds = regionSeconds();

    if (which == 0)
        return { (float) (xL + clamp01 (attBar.getValue() / seconds) * w), handleY };

    const auto rel = relBar.getValue();
    // Releases up to 7.5 ms put the handle on the right edge, matching the ramp that is not drawn.
    const auto r = rel > releaseShown ? clamp01 (rel / seconds) : 0.0;
    return { (float) (xR - r * w), handleY };
}

int SampleSlots::markerAt (juce::Point<float> point) const
{
    if (peaks.empty())
        return -1;

    // Handles are tested before the edges, so they win where the two overlap.
    const auto h0 = fadeHandle (0), h1 = fadeHandle (1);
    if (point.getDistanceFrom (h0) <= handleGrab)
        return 2;
    if (point.getDistanceFrom (h1) <= handleGrab)
        return 3;

    // The grab band above the handles ends at the tab row, so the tabs always stay clickable.
    if (point.y <= handleBandBottom && point.y >= 6.0f + (float) tabHeight())
    {
        if (std::abs (point.x - h0.x) <= handleBandGrab)
            return 2;
        if (std::abs (point.x - h1.x) <= handleBandGrab)
            return 3;
    }

    const auto v = (float) waveWidth();
    // A point outside the waveform's area hits no edge.
    if (point.x < 4.0f || point.x >= v + 16.0f || point.y < 30.0f || point.y >= (float) barHeight() + 34.0f)
        return -1;

    const auto region = shownRegion();
    if (std::abs (point.x - (float) edgeX (region.getStart())) <= edgeGrab)
        return 0;
    if (std::abs (point.x - (float) edgeX (region.getEnd())) <= edgeGrab)
        return 1;
    return -1;
}

int SampleSlots::cellAt (juce::Point<float> point) const
{
    const auto cells = tabCells (readSlots());
    for (int i = 0; i < ql::numSlots; ++i)
        if (cells[(size_t) i].getWidth() > 0.0f && cells[(size_t) i].contains (point))
            return i;
    return -1;
}

void SampleSlots::mouseMove (const juce::MouseEvent& e)
{
    const int m = markerAt (e.position);
    setMouseCursor (m < 0 ? juce::MouseCursor::NormalCursor
                          : (m < 2 ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::PointingHandCursor));
    setTooltip (m == 2 ? "Fade in (Attack): drag right" : (m == 3 ? "Fade out (Release): drag left" : ""));
}

void SampleSlots::mouseDown (const juce::MouseEvent& e)
{
    secondaryPress = isSecondaryClick (e.mods);
    // A secondary press never starts a drag; mouseUp uses the flag to open the menu from a tab.
    dragMarker = secondaryPress ? -1 : markerAt (e.position);
}

void SampleSlots::mouseDrag (const juce::MouseEvent& e)
{
    if (dragMarker < 0)
        return;

    const auto v = (double) waveWidth();
    const bool reversed = revToggle.getToggleState();

    if (dragMarker <= 1)
    {
        // The pointer becomes a fraction of the wave width and is mirrored when reversed, so it is
        // always in sample terms.
        auto f = clamp01 ((e.position.x - 10.0) / std::max (v, 1.0));
        if (v <= 0.0)
            f = 0.0;
        if (reversed)
            f = 1.0 - f;

        const auto start = startBar.getValue();
        const auto end = start + lengthBar.getValue() * (1.0 - start);
        // In the reversed view the left edge is the sample's end, so which edge moves the start
        // flips.
        const bool movesStart = (dragMarker == 0) != reversed;

        if (movesStart)
        {
            // The start stays at least minRegion before the end and at most 0.95. The length is
            // then recomputed so the end stays where it was.
            const auto newStart = juce::jlimit (0.0, 1.0, std::min ({ f, end - minRegion, latestStart }));
            // Synchronous notifications make the attachments write the parameters during the drag.
            startBar.setValue (newStart, juce::sendNotificationSync);
            lengthBar.setValue (lengthFor (newStart, end), juce::sendNotificationSync);
        }
        else
        {
            lengthBar.setValue (lengthFor (start, std::max (start + minRegion, f)), juce::sendNotificationSync);
        }
    }
    else
    {
        const auto region = shownRegion();
        const auto xL = edgeX (region.getStart()), xR = edgeX (region.getEnd());
        const auto w = std::max (1.0, xR - xL);
        const auto seconds = regionSeconds();
        // The distance is measured inward from each handle's edge, so dragging toward the middle
        // lengthens the fade.
        const auto d = dragMarker == 2 ? e.position.x - xL : xR - e.position.x;
        const auto frac = clamp01 (d / w);

        // Within 1% of its edge a fade snaps to no attack or to the default release.
        if (dragMarker == 2)
            attBar.setValue (juce::jlimit (0.0, longestAttack, frac < fadeSnap ? 0.0 : seconds * frac), juce::sendNotificationSync);
        else
            relBar.setValue (juce::jlimit (shortestRelease, longestRelease, frac < fadeSnap ? defaultRelease : seconds * frac),
                             juce::sendNotificationSync);
    }

    repaint();
}

void SampleSlots::mouseUp (const juce::MouseEvent& e)
{
    if (dragMarker >= 0)
    {
        // Releasing after a drag is not a click.
        dragMarker = -1;
        return;
    }

    const int cell = cellAt (e.position);
    const auto slots = readSlots();

    if (cell < 0)
    {
        const auto v = (float) waveWidth(), c = (float) waveHeight();
        // A click inside the waveform opens the library for the selected slot.
        if (e.position.x >= 10.0f && e.position.y >= 32.0f && e.position.x < 10.0f + v && e.position.y < 32.0f + c)
            showLibrary (slots.selected);
        return;
    }

    if (cell < slots.used)
    {
        const auto box = tabBoxes (slots)[(size_t) cell];
        // The right 18 px of the selected tab is its cross, which removes the slot.
        if (cell == slots.selected && e.position.x >= box.getRight() - 18.0f && e.position.x <= box.getRight())
        {
            processor.removeSlot (cell);
            refresh();
            return;
        }

        processor.setSelectedSlot (cell);
        if (secondaryPress)
            showLibrary (cell);
        refresh();
        return;
    }

    if (cell == slots.used)
    {
        // "+" adds a slot, selects it and opens the library for it.
        processor.setUsedSlots (slots.used + 1);
        processor.setSelectedSlot (slots.used);
        showLibrary (slots.used);
        refresh();
        return;
    }

    refresh();
}

} // namespace ui
