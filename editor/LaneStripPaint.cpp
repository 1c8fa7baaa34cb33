// What the lane strip paints under its children, the BOMBER panel and the frame around the
// selected lane's knob, and the knobs' live arcs while the build runs.

#include "editor/LaneStrip.h"

#include "engine/LaneEval.h"
#include "engine/Lfo.h"
#include "engine/Records.h"
#include "engine/Settings.h"
#include "processor/PluginProcessor.h"
#include "ui/ColourTables.h"
#include "ui/Fonts.h"
#include "ui/Look.h"

#include <cmath>
#include <cstring>

namespace
{
using Rect = juce::Rectangle<int>;

const juce::Colour bomberBlue { 0xff3fd1ff };
} // namespace

void LaneStrip::paint (juce::Graphics& g)
{
    // Drawn in the window's coordinates: a rounded outline anti-aliases by where its points lie,
    // so the panel and the frame come out the same to the last shade whichever view paints them.
    const auto offset = getPosition();
    // bomberArea and the child bounds are in the strip's own pixels. Adding the offset and
    // shifting the origin back by it cancels out on screen, but the shapes are drawn with window
    // coordinates. Both must change together.
    g.setOrigin (-offset);
    paintBomberPanel (g, bomberArea + offset);
    paintSelectedKnobFrame (g, offset);
}

void LaneStrip::paintBomberPanel (juce::Graphics& g, Rect area) const
{
    const auto& theme = ui::themeOf (*this);
    const bool bomberSelected = processor.getSelectedLane() == ql::laneBomber;
    const auto b = area.toFloat();

    g.setColour (theme.panelColour());
    g.fillRoundedRectangle (b, 8.0f);
    g.setColour (bomberBlue.withAlpha ((juce::uint8) (bomberSelected ? 0xe6 : 0x59)));
    // The 0.5 inset puts the stroke on pixel centres. The width and height are clamped so a
    // collapsed panel draws nothing odd. The BOMBER lane's selection makes the outline more opaque
    // and thicker.
    g.drawRoundedRectangle ({ b.getX() + 0.5f, b.getY() + 0.5f, std::max (0.0f, b.getWidth() - 1.0f),
                              std::max (0.0f, b.getHeight() - 1.0f) },
                            8.0f, bomberSelected ? 1.6f : 1.0f);

    // The title row is inset 12 at the sides and 6 at the top, and is at most 22 high. The title
    // sits at its left and the tagline at its right, both clipped with ellipses when the row is
    // narrow.
    const Rect titleRow (area.getX() + 12, area.getY() + 6, std::max (0, area.getWidth() - 24),
                         std::min (std::max (0, area.getHeight() - 12), 22));
    g.setColour (bomberBlue);
    g.setFont (ui::title (22.0f));
    g.drawText ("BOMBER", titleRow, juce::Justification::topLeft, true);
    g.setColour (theme.dimTextColour());
    g.setFont (ui::text (10.0f, true));
    g.drawText ("pushes the ticked targets up to their limits", titleRow, juce::Justification::topRight, true);
}

void LaneStrip::paintSelectedKnobFrame (juce::Graphics& g, juce::Point<int> offset) const
{
    const int selected = processor.getSelectedLane();
    for (const auto& knob : laneKnobs)
    {
        // Only the knob of the selected lane is framed. The Output knob (lane below 0) never is.
        if (knob->lane < 0 || knob->lane != selected)
            continue;
        const auto dial = knob->slider.getBounds() + offset, caption = knob->caption.getBounds() + offset;
        // The frame covers the dial and the caption together, or whichever one has a size.
        // Example: dial (10,20,80,100) and caption (10,4,80,17) give (10,4,80,116), so the frame
        // is (8,1,84,122).
        const auto r = dial.isEmpty() ? caption : (caption.isEmpty() ? dial : dial.getUnion (caption));
        const juce::Rectangle<float> frame ((float) r.getX() - 2.0f, (float) r.getY() - 3.0f,
                                            (float) std::max (0, r.getWidth() + 4), (float) std::max (0, r.getHeight() + 6));
        const auto colour = ui::laneColour (knob->lane);
        g.setColour (colour.withAlpha ((juce::uint8) 0x1a));
        g.fillRoundedRectangle (frame, 6.0f);
        g.setColour (colour.withAlpha ((juce::uint8) 0x99));
        g.drawRoundedRectangle (frame, 6.0f, 1.0f);
    }
}

//==============================================================================
namespace
{
/** Takes a knob's live arc away; repaints only when it had one. "liveBipolar" stays. */
void clearLive (juce::Slider& slider)
{
    if (slider.getProperties().contains ("live"))
    {
        slider.getProperties().remove ("live");
        slider.repaint();
    }
}

/** Gives a knob its live arc; repaints only what the arc's move changes. */
void setLive (juce::Slider& slider, double live, bool bipolar)
{
    auto& properties = slider.getProperties();
    const bool had = properties.contains ("live");
    const double was = had ? (double) properties["live"] : 0.0;
    const bool wasBipolar = properties.contains ("liveBipolar");

    // The bit-wise compare treats the same NaN as unchanged and +0 and -0 as different. A tick
    // that leaves the arc as it was costs no repaint.
    if (had && std::memcmp (&was, &live, sizeof live) == 0 && wasBipolar == bipolar)
        return;

    properties.set ("live", live);
    if (bipolar)
        properties.set ("liveBipolar", true);
    else
        properties.remove ("liveBipolar");

    // Only a move of an existing arc of the same kind can repaint a partial area; a new arc or a
    // change of kind repaints the whole knob.
    if (had && wasBipolar == bipolar)
        slider.repaint (ui::Look::liveArcChange (slider, was, live));
    else
        slider.repaint();
}
} // namespace

void LaneStrip::showLiveArcs (bool running, double position)
{
    if (! running)
    {
        for (auto& knob : laneKnobs)
            clearLive (knob->slider);
        clearLive (bomberKnob.slider);
        return;
    }

    const auto settings = processor.makeSettings();
    auto& lanes = *liveLanes;
    processor.copyLanes (lanes);
    const double bpm = processor.hostBpm.load();

    // Positions are wrapped into one build of bars × 4 beats, at least 4. With 2 bars (8 beats):
    // 19 gives 3, so pos01 is 0.375; -1 gives 7, so pos01 is 0.875.
    const double total = std::max (1, settings.bars) * 4.0;
    double pos = std::fmod (position, total);
    if (pos < 0.0)
        pos += total;
    const double pos01 = pos / total;
    // The lanes are copied into the kept liveLanes record rather than a fresh one. The build
    // amount at this position feeds each laneAt below.
    const float master = ql::buildAmountAt (settings, lanes, pos01, bpm);

    for (auto& knob : laneKnobs)
    {
        auto& slider = knob->slider;
        const int lane = knob->lane;

        if (lane < 0 || ! processor.isLaneOn (lane))
        {
            clearLive (slider);
            continue;
        }

        const double v = ql::laneAt (settings, lanes, lane, pos01, master, bpm);
        // p is where the user set the knob, as 0..1. Most lanes scale their live value by it, so
        // the arc never reaches past the knob.
        const double p = slider.valueToProportionOfLength (slider.getValue());
        double live = 0.0;
        bool bipolar = false;

        switch (lane)
        {
            case ql::lanePitch: live = v; bipolar = true; break;
            case ql::laneLp: live = (1.0 - v) * p; break;
            case ql::laneVol:
            {
                const double k = settings.volStart;
                double level = -100.0;
                // From 0.04 up, the level runs linearly from volStart dB to 0 dB; below that, the
                // gain fades to silence. With volStart -24: v 0.52 gives -12 dB, and v 0.02 gives
                // about -30 dB.
                if (v >= 0.04)
                    level = (1.0 - v) * k / 0.96;
                else if (const double gain = (k > -100.0 ? std::pow (10.0, k / 20.0) : 0.0) * v / 0.04; gain > 0.0)
                    level = 20.0 * std::log10 (gain);
                // Silence is floored at -100 dB or the slider's minimum, whichever is higher,
                // before being turned into a knob proportion.
                level = std::max ({ level, -100.0, slider.getMinimum() });
                live = slider.valueToProportionOfLength (level);
                break;
            }
            case ql::laneWidth: live = juce::jlimit (0.0, 1.0, 0.5 + (v - 0.5) * p); bipolar = true; break;
            // The lane's swing of ±1 is added to the Pan setting and the sum mapped to 0..1. With
            // pan 0 and v 0.75 that is 0.75; beyond the ends it clamps.
            case ql::lanePan: live = juce::jlimit (0.0, 1.0, ((v - 0.5) * 2.0 + settings.pan + 1.0) * 0.5); bipolar = true; break;
            default: live = v * p; break; // HP, Reverb, Echo
        }

        setLive (slider, live, bipolar);
    }

    if (lanes.on[ql::laneBomber])
    {
        // BOMBER reads its curve directly, plus its lane LFO when that is active. The current
        // liveBipolar flag is passed back unchanged, so only the value moves.
        float bomber = ql::readLane (lanes.curves[ql::laneBomber], pos01);
        const auto& lfo = settings.laneLfos[ql::laneBomber];
        if (ql::laneLfoActive (lfo))
            bomber = ql::applyLaneLfo (ql::laneBomber, bomber, ql::laneLfoWave (lfo, pos01 * total, bpm, total), lfo.depth);
        auto& properties = bomberKnob.slider.getProperties();
        setLive (bomberKnob.slider, (double) juce::jlimit (0.0f, 1.0f, bomber), properties.contains ("liveBipolar"));
    }
    else
    {
        clearLive (bomberKnob.slider);
    }
}
