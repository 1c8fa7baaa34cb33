// The lane chips: geometry, clicks on release, and painting.

#include "editor/LaneBar.h"

#include "engine/Records.h"
#include "processor/PluginProcessor.h"
#include "ui/ColourTables.h"
#include "ui/Fonts.h"
#include "ui/Look.h"

#include <algorithm>

namespace
{
using juce::uint8;

// The reset box's width at the bar's right end; the chips share what is left after chipsMargin.
constexpr float resetWidth = 98.0f;
// E.g. a 600-wide bar with 8 lanes in the order gives (600 - 104) / 8 = 62 per chip.
constexpr float chipsMargin = 104.0f; // the reset box and the gap before it

// The lane's position in ui::laneOrder; a lane not in the order yields the order's size.
int slotOf (int lane)
{
    const auto& order = ui::laneOrder();
    return (int) (std::find (order.begin(), order.end(), lane) - order.begin());
}

/** Left and top edges inside, right and bottom edges outside. */
bool holds (juce::Rectangle<float> r, juce::Point<float> p)
{
    // Half-open, so a point on the edge shared by two chips falls in the right-hand chip only.
    return p.x >= r.getX() && p.x < r.getRight() && p.y >= r.getY() && p.y < r.getBottom();
}
} // namespace

LaneBar::LaneBar (QuillonAudioProcessor& p) : processor (p)
{
}

LaneBar::~LaneBar() = default;

// Every lane except laneLfoRate draws an on/off dot and answers clicks on it.
bool LaneBar::hasDot (int lane) noexcept
{
    return lane != ql::laneLfoRate;
}

juce::Rectangle<float> LaneBar::chip (int lane) const
{
    // The width is clamped at zero when the bar is narrower than chipsMargin.
    const float width = std::max (0.0f, (float) getWidth() - chipsMargin) / (float) ui::laneOrder().size();
    return { (float) slotOf (lane) * width, 0.0f, width, (float) getHeight() };
}

juce::Rectangle<float> LaneBar::dotArea (int lane) const
{
    // A 19 by 19 square at the chip's top left, tested before the rest of the chip on release.
    return { chip (lane).getX() + 1.0f, 0.0f, 19.0f, 19.0f };
}

juce::Rectangle<float> LaneBar::resetArea() const
{
    const float w = (float) getWidth();
    // On a bar narrower than resetWidth, the reset box covers the whole bar.
    const float width = std::min (w, resetWidth);
    return { w - width, 0.0f, width, (float) getHeight() };
}

// Acts on release: a release on a dot toggles that lane, and a release anywhere else in a chip
// selects its lane under the state lock. The reset box is tested after the chips, so it resets
// whichever lane is selected at that point.
void LaneBar::mouseUp (const juce::MouseEvent& e)
{
    const auto p = e.position;

    for (int lane : ui::laneOrder())
    {
        if (! holds (chip (lane), p))
            continue;

        if (hasDot (lane) && holds (dotArea (lane), p))
        {
            processor.setLaneOn (lane, ! processor.isLaneOn (lane));
        }
        else
        {
            const auto lock = processor.lockState();
            processor.setSelectedLane (lane);
        }
    }

    if (holds (resetArea(), p))
        processor.resetLane (processor.getSelectedLane());

    // Repaints and notifies on every release, even one that hit nothing.
    repaint();
    if (onChange)
        onChange();
}

void LaneBar::paint (juce::Graphics& g)
{
    const auto& theme = ui::themeOf (*this);
    const int selectedLane = processor.getSelectedLane();
    // The settings are taken once per paint and read only for the LFO markers.
    const auto settings = processor.makeSettings();

    for (int lane : ui::laneOrder())
    {
        const auto colour = ui::laneColour (lane);
        const bool isSelected = lane == selectedLane;
        const bool on = processor.isLaneOn (lane);
        const auto c = chip (lane);
        const juce::Rectangle<float> body (c.getX() + 2.0f, c.getY() + 1.0f, std::max (0.0f, c.getWidth() - 4.0f),
                                           std::max (0.0f, c.getHeight() - 2.0f));
        const auto ink = isSelected ? juce::Colours::black : colour; // what is drawn on the chip

        g.setColour (isSelected ? colour : theme.panelColour());
        g.fillRoundedRectangle (body, 5.0f);
        // An unselected chip's outline is its lane colour when on and the theme outline when off.
        g.setColour (isSelected ? colour : (on ? colour.withAlpha ((uint8) 0xB2) : theme.outlineColour()));
        g.drawRoundedRectangle (body, 5.0f, 1.0f);

        // The sparkline: the lane's line, or flat at its resting value while it is off.
        const float inner = std::max (0.0f, body.getHeight() - 6.0f);
        const float boxX = body.getX() + 4.0f, boxWidth = std::max (0.0f, body.getWidth() - 8.0f);
        const float bottom = body.getY() + 3.0f + inner;
        // The sparkline's height is capped at 36% of the chip body, so it stays below the name.
        const float height = std::min (inner, 0.36f * body.getHeight());
        // The build lane always draws its curve, so laneOffValues[lane - 1] is read only for other
        // lanes.
        const bool drawsLine = lane == ql::laneBuild || on;
        juce::Path spark;
        for (int k = 0; k <= 24; ++k)
        {
            // Samples 25 points; the index 1023 * k / 24 spans the curve evenly, e.g. k = 12 reads
            // entry 511 and k = 24 reads entry 1023.
            const float v = drawsLine ? processor.laneCurve[(size_t) lane][(size_t) (1023 * k / 24)].load()
                                      : ql::laneOffValues[(size_t) lane - 1];
            const juce::Point<float> at (boxX + (float) k * boxWidth / 24.0f, bottom - std::clamp (v, 0.0f, 1.0f) * height);
            if (k == 0)
                spark.startNewSubPath (at);
            else
                spark.lineTo (at);
        }
        // The line is drawn more faintly on lanes that are off.
        g.setColour (ink.withAlpha ((uint8) (on ? 0xD9 : 0x4C)));
        g.strokePath (spark, juce::PathStrokeType (1.0f));

        // The name, beside the dot where there is one.
        const int nameX = (int) (body.getX() + 3.0f + (hasDot (lane) ? 10.0f : 0.0f));
        // The name's right edge stays 3 px inside the body's right edge.
        const int nameRight = (int) (body.getX() + 3.0f + std::max (0.0f, body.getWidth() - 6.0f));
        g.setColour (isSelected ? juce::Colours::black : (on ? colour : theme.dimTextColour()));
        g.setFont (ui::text (10.5f, true));
        g.drawFittedText (juce::String (ql::laneNames[(size_t) lane]).toUpperCase(),
                          juce::Rectangle<int> (nameX, (int) body.getY(), std::max (0, nameRight - nameX), (int) (0.62f * body.getHeight())),
                          juce::Justification::centredBottom, 1, 0.75f);

        if (hasDot (lane))
        {
            g.setColour (isSelected ? juce::Colours::black.withAlpha ((uint8) 0x99) : theme.outlineColour().brighter (0.4f));
            g.drawEllipse (c.getX() + 5.5f, 4.5f, 10.0f, 10.0f, 1.2f);
            if (on)
            {
                g.setColour (ink);
                g.fillEllipse (c.getX() + 7.5f, 6.5f, 6.0f, 6.0f);
            }
        }

        // A "~" in the top-right corner marks lanes whose LFO is on in the current settings.
        if (settings.laneLfos[(size_t) lane].on)
        {
            g.setColour (ink);
            g.setFont (ui::text (11.0f, true));
            g.drawText ("~", juce::Rectangle<float> (body.getRight() - 13.0f, body.getY(), 12.0f, 12.0f), juce::Justification::centred, false);
        }
    }

    // The reset box, in the selected lane's colour.
    const auto box = resetArea();
    const juce::Rectangle<float> drawn (box.getX() + 2.0f, 1.0f, std::max (0.0f, box.getWidth() - 4.0f), std::max (0.0f, box.getHeight() - 2.0f));
    const auto colour = ui::laneColour (selectedLane).withAlpha ((uint8) 0xB2);
    g.setColour (theme.panelColour().brighter (0.1f));
    g.fillRoundedRectangle (drawn, 5.0f);
    g.setColour (colour);
    g.drawRoundedRectangle (drawn, 5.0f, 1.0f);
    g.setFont (ui::text (10.5f, true));
    // The label names what a reset does to the selected lane, with its own wording for laneBuild.
    g.drawFittedText (selectedLane == ql::laneBuild ? "RESET DRY/WET" : "RESET LINE", drawn.toNearestInt(), juce::Justification::centred, 1, 0.8f);
}
