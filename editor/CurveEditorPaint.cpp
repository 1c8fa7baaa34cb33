// The lane editor's painting: grid, axes, shading, the LFO views, the lane's line with its
// points, the playhead with every lane's live value, the shape picker and the header. Every
// value comes from the engine's own evaluators over snapshots taken when the paint starts.

#include "editor/CurveEditor.h"

#include "engine/LaneEval.h"
#include "engine/LaneShapes.h"
#include "engine/Lfo.h"
#include "ui/ColourTables.h"
#include "ui/ColumnStroke.h"
#include "ui/Fonts.h"
#include "ui/Look.h"
#include "ui/PlotLabel.h"
#include "ui/RoundedFill.h"
#include "ui/ShadeUnder.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace
{
using juce::uint8;

constexpr int endFillTapeStop = 1;       // "Tape stop (last bar)": the tail covers the last bar at least
// Fill for the tape-stop tail in paintShading. The 0x17 alpha byte keeps it faint, so the grid
// shows through.
const juce::Colour tapeShade { 0x17FF6B6B };
const juce::Colour globalLfoBars { 0x4734D399 }, globalLfoLine { 0x8C34D399 };
constexpr int labelAlpha = 0xE6; // axis labels in the lane's colour, strong enough to read on their backing

// Sets the alpha on the 0 to 255 byte scale. Callers pass byte constants such as 0x8C or
// labelAlpha.
juce::Colour alpha (juce::Colour c, int a)
{
    return c.withAlpha ((uint8) a);
}

// Keeps every plotted value inside the plot. NaN and both infinities go to 0 instead of being
// clamped: unit (1.3) is 1, unit (-0.2) is 0, and unit (inf) is 0.
float unit (float v)
{
    return std::isfinite (v) ? std::clamp (v, 0.0f, 1.0f) : 0.0f;
}

// Draws a one-pixel-wide bar from top to bottom. An empty or inverted span draws nothing, so a
// layout whose columnsBottom sits at or above plotY leaves no mark.
void fillColumn (juce::Graphics& g, float x, float top, float bottom)
{
    if (bottom > top)
        g.fillRect (x, top, 1.0f, bottom - top);
}
} // namespace

// Maps beats 0..beats linearly onto plotX..plotX + w. With 16 beats and w = 800, beat 4 lands at
// plotX + 200.
float CurveEditor::Frame::xOfBeat (double beat, double beats) const
{
    return plotX + (float) (beat / beats) * w;
}

// Gives the build amount at position pos (0..1 across the lane), evaluated from this frame's own
// settings, lanes and bpm. Every lane reading in this file passes it in as the master value.
float CurveEditor::Frame::master (double pos) const
{
    return ql::buildAmountAt (settings, lanes, pos, bpm);
}

CurveEditor::Frame CurveEditor::frame() const
{
    // Everything is read once here, so every painter below works from the same settings, lane copy
    // and tempo even if the processor changes mid-paint.
    Frame f;
    f.lane = currentLane();
    f.settings = processor.makeSettings();
    processor.copyLanes (f.lanes);
    f.bpm = processor.hostBpm.load();
    f.layout = getLayout();
    const auto plot = f.layout.plot;
    f.w = plot.getWidth();
    f.h = plot.getHeight();
    f.bottom = plot.getBottom();
    f.right = plot.getRight();
    // Pixels per beat. An 800 px plot over 32 beats gives 25.
    f.ppb = (float) (f.w / lengthBeats());
    f.laneColour = ui::laneColour (f.lane);
    // The build lane always counts as having its own line. LFO rate, glitch and hit rate count
    // only once laneDrawn is set; until then they follow the master line in paintLine. Every other
    // lane counts as its own.
    f.own = f.lane == ql::laneBuild || (f.lane != ql::laneLfoRate && f.lane != ql::laneGlitch && f.lane != ql::laneHitRate)
            || processor.laneDrawn[(size_t) f.lane].load();
    // The build lane is always active; any other lane asks isLaneOn.
    f.active = f.lane == ql::laneBuild || processor.isLaneOn (f.lane);
    f.lfoOn = f.settings.laneLfos[(size_t) f.lane].on;
    return f;
}

void CurveEditor::paint (juce::Graphics& g)
{
    const auto f = frame();
    // The still picture goes through layer.draw, which paints it with this same frame. The
    // overlays below are painted straight onto g on each call.
    layer.draw (g, [this, &f] (juce::Graphics& still) { paintStill (still, f); });

    // Over the picture, in this order: the shape picker covers the playhead, and the header
    // (whose line a dot at the top reaches) stays on top of both.
    paintPlayhead (g, f);
    if (shapesOpen)
        paintShapes (g, f);
    paintHeader (g, f);
}

void CurveEditor::paintStill (juce::Graphics& g, const Frame& f)
{
    const auto& theme = ui::themeOf (*this);
    // The panel background is filled first; every later step draws over it.
    ui::fillRoundedRectangle (g, getLocalBounds().toFloat(), 8.0f, theme.panelColour(), layer.canvas());

    paintGrid (g, f);
    paintAxis (g, f);
    paintShading (g, f);
    paintGlobalLfo (g, f);
    // Collects the glow and line strokes from paintLine and paintLaneLfo, then draws them in one
    // strokeByColumns pass. The exception is paintLaneLfo's band view, which flushes and clears
    // them itself.
    std::vector<ui::ColumnStroke> strokes;
    paintLine (g, f, strokes);
    paintLaneLfo (g, f, strokes);
    ui::strokeByColumns (g, strokes, layer.canvas());
    paintPoints (g, f);
    paintLabels (g, f);

    // During a band drag, the current band is washed faintly and outlined above the plotted
    // picture, with paintRows still drawn after it.
    if (drag == dragBand)
    {
        g.setColour (juce::Colours::white.withAlpha ((uint8) 0x14));
        g.fillRect (band);
        g.setColour (juce::Colours::white.withAlpha ((uint8) 0x80));
        g.drawRect (band, 1.0f);
    }

    paintRows (g, f);
}

//==============================================================================
void CurveEditor::paintGrid (juce::Graphics& g, const Frame& f) const
{
    const auto& theme = ui::themeOf (*this);
    const double beats = lengthBeats();
    const float columnsBottom = f.layout.columnsBottom();
    // Flooring means a partial last beat gets no line of its own. For 16.5 beats, lines run from 0
    // to 16.
    const int lastBeat = (int) std::floor (beats);

    // Bar and beat lines; their numbers are drawn over the line (paintLabels).
    for (int b = 0; b <= lastBeat; ++b)
    {
        // Every fourth beat, counted from beat 0, is a bar. Bar lines always show; plain beat
        // lines only show when beats stand at least 7 px apart.
        const bool onBar = b % 4 == 0;
        if (! onBar && f.ppb < 7.0f)
            continue;

        // Floored to whole pixels so the 1 px columns land on pixel boundaries.
        const float x = std::floor (f.xOfBeat (b, beats));
        g.setColour (onBar ? theme.outlineColour().brighter (0.3f) : theme.outlineColour());
        fillColumn (g, x, plotY, columnsBottom);
    }

    // Quarter lines across the plot.
    if (f.w > 0.0f)
    {
        g.setColour (theme.outlineColour());
        // Three lines at 25, 50 and 75 % of the plot height.
        for (int k = 1; k <= 3; ++k)
            g.fillRect (plotX, std::floor (plotY + f.h * (float) k / 4.0f), f.w, 1.0f);
    }

    // Grid lines between the beat (or bar) lines, only where they stand 4 px apart.
    const double grid = gridBeats();
    // With a grid of 0.25 beat, 20 px per beat gives 5 px spacing, so the lines are drawn. At 12
    // px per beat the spacing is 3 px and none are drawn.
    if (grid * f.ppb >= 4.0 && f.h > 0.0f)
    {
        g.setColour (alpha (theme.outlineColour(), 0x8C));
        // Matches the lines already drawn above: every beat line when ppb is at least 7, otherwise
        // only bar lines. Grid positions that fall on those are left out.
        const double skipEvery = f.ppb >= 7.0f ? 1.0 : 4.0;
        // The 1e-6 margin stops the loop short of the lane's end, so no grid line falls on the
        // right edge.
        for (int k = 1; k * grid < beats - 1e-6; ++k)
        {
            const double t = k * grid;
            const double off = std::fmod (t, skipEvery);
            // Both sides of the remainder are tested because k * grid can land just under a whole
            // beat. With a grid of 1/3, k = 3 can give 0.9999999, whose remainder is almost
            // skipEvery.
            if (off < 1e-6 || skipEvery - off < 1e-6)
                continue;
            g.fillRect (std::floor (f.xOfBeat (t, beats)), plotY, 1.0f, f.h);
        }
    }

    // The sixteenth step under the mouse.
    if (hoverStep >= 0)
    {
        // hoverStep counts sixteenths, four to a beat. Step 5 covers beats 1.25 to 1.5.
        const float x0 = f.xOfBeat (hoverStep / 4.0, beats), x1 = f.xOfBeat (hoverStep / 4.0 + 0.25, beats);
        g.setColour (juce::Colours::white.withAlpha ((uint8) 0x0F));
        g.fillRect (juce::Rectangle<float> (x0, plotY, x1 - x0, columnsBottom - plotY));
    }
}

void CurveEditor::paintAxis (juce::Graphics& g, const Frame& f) const
{
    const auto& theme = ui::themeOf (*this);
    const int lane = f.lane;

    if (lane == ql::laneLfoRate || lane == ql::laneHitRate)
    {
        // The rate scale's lines; its labels go over the line (paintLabels).
        if (f.w > 0.0f)
        {
            g.setColour (alpha (f.laneColour, 0x1F));
            // Ten lines at i / 9 of the height from the bottom: the same levels paintAxisLabels
            // labels.
            for (int i = 0; i <= 9; ++i)
                g.fillRect (plotX, std::floor (plotY + f.h - f.h * (float) (i / 9.0)), f.w, 1.0f);
        }
        return;
    }

    // Only pitch, width and pan are bipolar; every other lane gets no axis.
    if (lane != ql::lanePitch && lane != ql::laneWidth && lane != ql::lanePan)
        return;

    // Bipolar lanes: a dashed centre line (the ends are named in paintLabels).
    const float middle = plotY + f.h / 2.0f;
    juce::Path centre, dashed;
    centre.startNewSubPath (plotX, middle);
    centre.lineTo (f.right, middle);
    const float dashes[] { 4.0f, 4.0f };
    // Dashes of 4 px on and 4 px off, turned into an outline that is then filled.
    juce::PathStrokeType (1.0f).createDashedStroke (dashed, centre, dashes, 2);
    g.setColour (alpha (theme.dimTextColour(), 0x99));
    g.fillPath (dashed);
}

void CurveEditor::paintLabels (juce::Graphics& g, const Frame& f) const
{
    const auto& theme = ui::themeOf (*this);
    const auto backing = alpha (theme.panelColour(), 0xD9);
    std::vector<juce::Rectangle<float>> taken;
    // Each label drawn through this lambda records the box drawPlotLabel returns. That is why axis
    // labels go first: the bar and beat numbers after them are tested against taken.
    const auto label = [&] (const juce::String& text, juce::Rectangle<float> area, juce::Justification j, juce::Colour colour)
    {
        taken.push_back (ui::drawPlotLabel (g, text, area, j, colour, backing));
    };

    paintAxisLabels (g, f, label);

    // Bar numbers, and beat numbers while there is room, right of their lines; a number that
    // would run into an axis label gives way.
    const double beats = lengthBeats();
    const int lastBeat = (int) std::floor (beats);
    // When a bar is 22 px or narrower, the mask is 3, so only bars 1, 5, 9 and so on (b / 4
    // divisible by 4) are numbered. For example, 5 px per beat makes 20 px bars. Wider bars are
    // all numbered.
    const int barMask = 4.0f * f.ppb <= 22.0f ? 3 : 0;
    const auto barFont = ui::text (10.5f, true), beatFont = ui::text (9.0f, true);
    for (int b = 0; b < lastBeat; ++b)
    {
        const bool onBar = b % 4 == 0;
        // Plain beats are numbered only at 18 px per beat or more.
        const bool numbered = onBar ? ((b / 4) & barMask) == 0 : f.ppb >= 18.0f;
        if (! numbered)
            continue;

        const float x = std::floor (f.xOfBeat (b, beats));
        // Bars are numbered from 1, and beats 1 to 4 within their bar. Beat index 9 is drawn as
        // "2", being beat 2 of bar 3.
        const auto text = juce::String (onBar ? b / 4 + 1 : b % 4 + 1);
        const auto area = onBar ? juce::Rectangle<float> (x + 3.0f, 30.0f, 30.0f, 14.0f) : juce::Rectangle<float> (x + 2.0f, 31.0f, 20.0f, 12.0f);
        const auto& font = onBar ? barFont : beatFont;
        const auto box = ui::plotLabelBox (font, text, area, juce::Justification::topLeft);
        // A number whose box meets any axis label is dropped, not moved. Numbers are not added to
        // taken themselves.
        if (std::any_of (taken.begin(), taken.end(), [&box] (const auto& r) { return r.intersects (box); }))
            continue;
        g.setFont (font);
        ui::drawPlotLabel (g, text, area, juce::Justification::topLeft, theme.dimTextColour(), backing);
    }
}

void CurveEditor::paintAxisLabels (juce::Graphics& g, const Frame& f,
                                   const std::function<void (const juce::String&, juce::Rectangle<float>, juce::Justification, juce::Colour)>& label) const
{
    // Scale labels stand clear of the plot's right edge, where the line's last point sits, and
    // inside its top and bottom, where the header and the chop panel begin.
    const int lane = f.lane;
    const float right = f.right - scaleInset;
    // row asks labelTopWithin for a label's top, bounded by plotY and the plot's bottom.
    const auto row = [&f] (float y, float height) { return ui::labelTopWithin (y, height, plotY, f.bottom); };

    if (lane == ql::laneLfoRate || lane == ql::laneHitRate)
    {
        // Ten divisions when synced, else the free rate's range.
        const bool synced = lane == ql::laneLfoRate ? f.settings.lfoSync : f.settings.hitSync;
        g.setFont (ui::text (9.5f, true));
        for (int i = 0; i <= 9; ++i)
        {
            // v is the level of line i in paintAxis. For a free hit rate it reads 0.5 * 60^v: 0.5
            // hits/s at the bottom, 30 at the top, and about 3.9 halfway.
            const double v = i / 9.0;
            juce::String text;
            if (synced)
                text = ql::divisionNames[(size_t) i];
            else if (lane == ql::laneLfoRate)
                text = ql::hzText (ql::lfoFreeHz ((float) v));
            else
                text = juce::String (0.5 * std::pow (60.0, v), 1) + " hits/s";

            const float y = plotY + f.h - f.h * (float) v;
            // Right-aligned 54 px boxes ending scaleInset short of the plot's right edge.
            label (text, { right - 54.0f, row (y, 14.0f), 54.0f, 14.0f }, juce::Justification::centredRight, alpha (f.laneColour, labelAlpha));
        }
        return;
    }

    if (lane != ql::lanePitch && lane != ql::laneWidth && lane != ql::lanePan)
        return;

    const auto colour = alpha (f.laneColour, labelAlpha);
    g.setFont (ui::text (10.0f, true));

    for (const auto& caption : axisCaptions (lane, f.settings.pitch))
    {
        // Ends sit inside the plot; captions in between are centred on their height.
        const float y = caption.level >= 1.0f   ? plotY
                        : caption.level <= 0.0f ? plotY + f.h - 14.0f
                                                : plotY + (1.0f - caption.level) * f.h - 7.0f;
        // Pan's L and R sit on the left from x 76. Width captions sit right in 70 px boxes, pitch
        // captions in 50 px boxes.
        if (lane == ql::lanePan)
            label (caption.text, { 76.0f, y, f.w, 14.0f }, juce::Justification::topLeft, colour);
        else if (lane == ql::laneWidth)
            label (caption.text, { right - 70.0f, y, 70.0f, 14.0f }, juce::Justification::centredRight, colour);
        else
            label (caption.text, { right - 50.0f, y, 50.0f, 14.0f }, juce::Justification::centredRight, colour);
    }
}

// Caption text with a level from 0 (plot bottom) to 1 (top). It returns an empty list for lanes
// without one of these three axes.
std::vector<CurveEditor::AxisCaption> CurveEditor::axisCaptions (int lane, float bendRange)
{
    if (lane == ql::laneWidth)
        return { { "WIDE", 1.0f }, { "STEREO", 0.5f }, { "MONO", 0.0f } };
    if (lane == ql::lanePan)
        return { { "R", 1.0f }, { "L", 0.0f } };
    if (lane != ql::lanePitch)
        return {};

    // The Bend Range in whole semitones, halved toward zero in between.
    const int n = std::isfinite (bendRange) ? juce::roundToInt (std::clamp (bendRange, -1000.0f, 1000.0f)) : 0;
    // Only positive values get a plus sign, so the centre shows "0 st".
    const auto semitones = [] (int v) { return (v > 0 ? "+" : "") + juce::String (v) + " st"; };
    return { { semitones (n), 1.0f }, { semitones (n / 2), 0.75f }, { semitones (0), 0.5f },
             { semitones (-(n / 2)), 0.25f }, { semitones (-n), 0.0f } };
}

// Works in beats. The gap runs from gapStart to the end; the tail ends at gapStart and reaches
// back tail beats, but never before 0. With 32 beats, a gap of 2, tapeStop 1 and end fill set to
// tape stop: tail 4, gapStart 30, tailStart 26.
CurveEditor::TapeSpan CurveEditor::tapeSpan (const ql::Settings& settings) const
{
    const double beats = lengthBeats();
    TapeSpan span;
    span.tail = std::isfinite (settings.tapeStop) ? std::max (settings.tapeStop, 0.0) : 0.0;
    if (settings.endFill == endFillTapeStop)
        span.tail = std::max (span.tail, 4.0);
    const double gap = std::isfinite (gapBeats) ? std::clamp (gapBeats, 0.0, beats) : 0.0;
    span.gapStart = beats - gap;
    span.tailStart = std::max (span.gapStart - span.tail, 0.0);
    return span;
}

void CurveEditor::paintShading (juce::Graphics& g, const Frame& f) const
{
    const double beats = lengthBeats();
    const float columnsBottom = f.layout.columnsBottom();
    const auto span = tapeSpan (f.settings);

    // The tail is shaded only when it has length, and the red gap only when gapBeats leaves room
    // before the end.
    if (span.tail > 0.0)
    {
        const float x0 = f.xOfBeat (span.tailStart, beats), x1 = f.xOfBeat (span.gapStart, beats);
        g.setColour (tapeShade);
        g.fillRect (juce::Rectangle<float> (x0, plotY, x1 - x0, columnsBottom - plotY));
    }
    if (span.gapStart < beats)
    {
        const float x0 = f.xOfBeat (span.gapStart, beats);
        g.setColour (juce::Colours::red.withAlpha ((uint8) 0x1F));
        g.fillRect (juce::Rectangle<float> (x0, plotY, f.right - x0, columnsBottom - plotY));
    }
}

void CurveEditor::paintGlobalLfo (juce::Graphics& g, const Frame& f) const
{
    const auto& s = f.settings;
    // Only on the two global LFO lanes, and only above 0.001 depth. The negated comparison also
    // skips a NaN depth.
    if ((f.lane != ql::laneLfoDepth && f.lane != ql::laneLfoRate) || ! (s.lfoDepth > 0.001f))
        return;

    const int columns = (int) std::floor (f.w);
    if (columns <= 0)
        return;

    // The global LFO over the build as it plays: rate from the LFO Rate lane, depth from the LFO
    // Depth lane, both riding the build amount.
    const double beats = std::max (1, s.bars) * 4.0;
    const auto positionOf = [beats] (double beat) { return std::clamp (beat / beats, 0.0, 1.0); };
    // Cycles per beat at a beat, from the LFO Rate lane's value there.
    const auto cyclesAt = [&] (double beat)
    {
        const double p = positionOf (beat);
        const float rate = ql::laneAt (s, f.lanes, ql::laneLfoRate, p, f.master (p), f.bpm);
        return ql::lfoCyclesPerBeat (rate, s.lfoSync, f.bpm);
    };
    const auto valueAtBeat = [&] (double beat)
    {
        const double p = positionOf (beat);
        const float m = f.master (p);
        const float rate = ql::laneAt (s, f.lanes, ql::laneLfoRate, p, m, f.bpm);
        // The phase is the beat times the cycles-per-beat read at that same beat.
        const double phase = beat * ql::lfoCyclesPerBeat (rate, s.lfoSync, f.bpm);
        const float depth = unit (s.lfoDepth * ql::laneAt (s, f.lanes, ql::laneLfoDepth, p, m, f.bpm));
        // splitPhase gives the whole cycle and the fraction within it, and lfoValue takes both.
        const auto split = ql::splitPhase (phase);
        return depth * ql::lfoValue (s.lfoShape, split.frac, split.cycle);
    };

    // Beats per column: 16 beats over 800 px is 0.02.
    const double perPixel = beats / f.w;
    std::vector<juce::Point<float>> line;
    line.reserve ((size_t) columns * 3);
    g.setColour (globalLfoBars);
    for (int px = 0; px < columns; ++px)
    {
        const double s0 = px * perPixel;
        const float x = plotX + (float) px;

        // Under 4 px a cycle: the column shows the highest of eight samples as a bar.
        if (f.w / (cyclesAt (s0) * beats) < 4.0)
        {
            float highest = 0.0f;
            for (int k = 0; k < 8; ++k)
                highest = std::max (highest, valueAtBeat (s0 + k * 0.125 * perPixel));
            if (highest * f.h > 0.0f)
                g.fillRect (x, f.bottom - highest * f.h, 1.0f, highest * f.h);
        }

        for (int k = 0; k < 3; ++k)
            line.push_back ({ x + (float) k / 3.0f, f.yOf (valueAtBeat (s0 + k * perPixel / 3.0)) });
    }
    // Round joins: at 1.1 px the pointed tips of mitred ones would show as a fraction of a pixel.
    ui::strokeByColumns (g, line, 1.1f, globalLfoLine, layer.canvas());
}

void CurveEditor::paintLine (juce::Graphics& g, const Frame& f, std::vector<ui::ColumnStroke>& strokes) const
{
    const auto& theme = ui::themeOf (*this);
    const int lane = f.lane;

    // A rate or chop lane without a line of its own follows the master line between its knobs;
    // laneAt gives that ride when the lane's own LFO is left out.
    auto plain = f.settings;
    // plain is a copy with this lane's LFO off. It is used only when the lane follows the master
    // line.
    plain.laneLfos[(size_t) lane].on = false;
    const auto valueOf = [&] (double t)
    {
        // A lane with its own line reads its curve directly. Any other lane goes through laneAt,
        // with the build curve's value as the master.
        if (f.own)
            return ql::readLane (f.lanes.curves[(size_t) lane], t);
        return ql::laneAt (plain, f.lanes, lane, t, ql::readLane (f.lanes.curves[ql::laneBuild], t), f.bpm);
    };

    // One segment per pixel, but never fewer than 64, and segments + 1 points from t = 0 to t = 1.
    const int segments = std::max (64, (int) std::floor (f.w));
    std::vector<juce::Point<float>> line;
    line.reserve ((size_t) segments + 1);
    for (int i = 0; i <= segments; ++i)
    {
        const double t = (double) i / segments;
        line.push_back ({ plotX + (float) t * f.w, f.yOf (unit (valueOf (t))) });
    }

    // Only an active lane with its own line gets the shade, glow and solid line. All three are
    // fainter, and the line thinner, while the lane's LFO is on.
    if (f.own && f.active)
    {
        ui::shadeUnder (g, line, f.bottom,
                        juce::ColourGradient (alpha (f.laneColour, f.lfoOn ? 0x1A : 0x38), 0.0f, plotY,
                                              alpha (f.laneColour, 0x00), 0.0f, f.bottom, false),
                        layer.canvas());

        // The glow, then the line.
        strokes.push_back ({ line, 7.0f, alpha (f.laneColour, f.lfoOn ? 0x1F : 0x40) });
        // The glow is queued first so the solid line strokes over it. The points are copied into
        // the glow entry and then moved into this one.
        strokes.push_back ({ std::move (line), f.lfoOn ? 1.5f : 2.5f, alpha (f.laneColour, f.lfoOn ? 0x80 : 0xFF) });
        return;
    }

    // A lane that follows the master line, or is switched off, gets a 6-on, 5-off dashed line at
    // lower alpha instead.
    juce::Path path, dashed;
    path.startNewSubPath (line.front());
    for (size_t i = 1; i < line.size(); ++i)
        path.lineTo (line[i]);
    const float dashes[] { 6.0f, 5.0f };
    juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered).createDashedStroke (dashed, path, dashes, 2);
    g.setColour (alpha (f.laneColour, 0x73));
    g.fillPath (dashed);

    // A switched-off lane also gets a solid line at its laneOffValues level and a notice over the
    // plot.
    if (! f.active)
    {
        // Where the switched-off lane rests.
        const float y = f.yOf (ql::laneOffValues[(size_t) lane - 1]);
        g.setColour (alpha (theme.dimTextColour(), 0xE6));
        g.drawLine (plotX, y, f.right, y, 2.0f);
        g.setFont (ui::title (16.0f));
        g.drawText ("OFF  -  draw or press ON to use this lane",
                    juce::Rectangle<float> (98.0f, 38.0f, std::max (f.w - 20.0f, 0.0f), std::max (f.h - 20.0f, 0.0f)),
                    juce::Justification::centredTop, true);
    }
}

void CurveEditor::paintLaneLfo (juce::Graphics& g, const Frame& f, std::vector<ui::ColumnStroke>& strokes) const
{
    // Nothing to draw unless the lane is on and its LFO is on.
    if (! f.active || ! f.lfoOn)
        return;

    const int columns = (int) std::floor (f.w);
    if (columns < 0)
        return;

    // The lane as its own LFO moves it, without the master line's pull.
    auto lanes = f.lanes;
    // Other lanes are read through this copy with masterOn cleared. The build lane shows the
    // master value itself.
    lanes.masterOn = false;
    const auto& lfo = f.settings.laneLfos[(size_t) f.lane];
    const double beats = lengthBeats();
    const double cycles = ql::laneCyclesPerBeat (lfo.rate, lfo.sync, f.bpm);
    // This decides the view. At 800 px, 32 beats and 0.25 cycles per beat it is 100 px, so the LFO
    // is traced; under 4 px, each column shows a band instead.
    const double pixelsPerCycle = f.w / (cycles * beats);
    const auto valueAtPos = [&] (double t)
    {
        const float m = f.master (t);
        return unit (f.lane == ql::laneBuild ? m : ql::laneAt (f.settings, lanes, f.lane, t, m, f.bpm));
    };

    // Each step is one column as a fraction of the lane; the max keeps a zero-width plot from
    // dividing by zero.
    const double step = 1.0 / std::max (columns, 1);
    if (pixelsPerCycle >= 4.0)
    {
        std::vector<juce::Point<float>> line;
        line.reserve ((size_t) columns + 1);
        for (int i = 0; i <= columns; ++i)
            line.push_back ({ plotX + (float) i, f.yOf (valueAtPos (i * step)) });
        strokes.push_back ({ line, 6.0f, alpha (f.laneColour, 0x40) });
        strokes.push_back ({ std::move (line), 2.0f, f.laneColour });
        return;
    }

    // Too fast to trace: each column shows the band the LFO sweeps, over the line.
    ui::strokeByColumns (g, strokes, layer.canvas());
    strokes.clear();
    g.setColour (alpha (f.laneColour, 0x73));
    for (int i = 0; i <= columns; ++i)
    {
        // lo and hi start crossed so the first sample sets both. The six samples are held at
        // position 1 in the last column.
        float lo = 1.0f, hi = 0.0f;
        for (int k = 0; k < 6; ++k)
        {
            const float v = valueAtPos (std::min (i * step + k * step / 6.0, 1.0));
            lo = std::min (lo, v);
            hi = std::max (hi, v);
        }
        // One extra pixel keeps a flat band, where lo equals hi, visible as a 1 px mark.
        const float top = f.yOf (hi), height = (f.yOf (lo) + 1.0f) - top;
        if (height > 0.0f)
            g.fillRect (plotX + (float) i, top, 1.0f, height);
    }
}

void CurveEditor::paintPoints (juce::Graphics& g, const Frame& f)
{
    // Points show only in points mode, with the shape picker closed, on a lane with its own line.
    if (mode != modePoints || shapesOpen || ! f.own)
        return;

    // A move or bend draws its own working copy; otherwise the lane's points as they are.
    if (drag != dragMovePoints && drag != dragBend)
        points = processor.getPoints (f.lane);

    const auto& theme = ui::themeOf (*this);
    const int n = (int) points.size();
    constexpr int manyPoints = 96;

    // A bend handle belongs to the segment from point k to k + 1 and appears only where hasHandle
    // allows. Handles are drawn only for 2 to 96 points; above that there are none and the dots
    // shrink from 4.5 to 2.5 px radius.
    if (n >= 2 && n <= manyPoints)
    {
        for (int k = 0; k + 1 < n; ++k)
        {
            if (! hasHandle (k))
                continue;
            const auto at = handlePosition (k);
            const auto ring = juce::Rectangle<float> (7.0f, 7.0f).withCentre (at);
            g.setColour (theme.panelColour());
            g.fillEllipse (ring);
            // The handle of bendSegment is drawn fully opaque.
            g.setColour (alpha (f.laneColour, k == bendSegment ? 0xFF : 0xB2));
            g.drawEllipse (ring, 1.2f);
        }
    }

    const float radius = n <= manyPoints ? 4.5f : 2.5f;
    for (int i = 0; i < n; ++i)
    {
        const auto& p = points[(size_t) i];
        const auto dot = juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre ({ plotX + p.x * f.w, f.yOf (p.y) });
        // Selection is a linear search of selected for each point.
        const bool isSelected = std::find (selected.begin(), selected.end(), i) != selected.end();
        g.setColour (isSelected ? juce::Colours::white : theme.windowColour());
        g.fillEllipse (dot);
        g.setColour (isSelected ? juce::Colours::white : f.laneColour);
        g.drawEllipse (dot, 1.6f);
    }
}

void CurveEditor::paintPlayhead (juce::Graphics& g, const Frame& f)
{
    // Cleared first, so nothing is recorded while stopped.
    drawnPlayhead.reset();
    if (! processor.isPlaying.load())
        return;

    const double beats = lengthBeats();
    const double position = processor.playPosition.load();
    // The play position wraps into the lane's length, and a negative remainder moves up one
    // length. 37 over 32 beats gives 5, -3 gives 29, and NaN or inf gives 0.
    double pos = std::isfinite (position) ? std::fmod (position, beats) : 0.0;
    if (pos < 0.0)
        pos += beats;
    const double t = pos / beats;
    const float x = plotX + (float) t * f.w;
    const float m = f.master (t);

    // The next tick repaints this strip, wherever the play position has gone by then.
    drawnPlayhead = f.layout.playheadX (t);

    g.setColour (juce::Colours::white.withAlpha ((uint8) 0xCC));
    fillColumn (g, std::floor (x), plotY, f.layout.columnsBottom());

    // Every lane with a chip shows its live value; the selected one larger.
    for (int lane : ui::laneOrder())
    {
        // The build lane always shows; other lanes only when on. Every value goes through laneAt
        // with the master value and is clamped by unit.
        if (lane != ql::laneBuild && ! processor.isLaneOn (lane))
            continue;
        const float v = lane == ql::laneBuild ? m : ql::laneAt (f.settings, f.lanes, lane, t, m, f.bpm);
        const float y = f.yOf (unit (v));
        // Other lanes get a 5 px dot. The selected lane gets an 18 px halo under an 8 px white
        // dot.
        if (lane != f.lane)
        {
            g.setColour (alpha (ui::laneColour (lane), 0xE6));
            g.fillEllipse (x - 2.5f, y - 2.5f, 5.0f, 5.0f);
        }
        else
        {
            g.setColour (alpha (f.laneColour, 0x59));
            g.fillEllipse (x - 9.0f, y - 9.0f, 18.0f, 18.0f);
            g.setColour (juce::Colours::white);
            g.fillEllipse (x - 4.0f, y - 4.0f, 8.0f, 8.0f);
        }
    }
}

void CurveEditor::paintShapes (juce::Graphics& g, const Frame& f) const
{
    const auto& theme = ui::themeOf (*this);
    const auto panel = shapePanel();
    g.setColour (alpha (theme.windowColour(), 0xF0));
    g.fillRoundedRectangle (panel, 6.0f);
    g.setColour (alpha (f.laneColour, 0x99));
    g.drawRoundedRectangle (panel, 6.0f, 1.0f);

    int current = -1;
    {
        // laneShape is read while the lock from lockState is held.
        const auto lock = processor.lockState();
        current = processor.laneShape[(size_t) f.lane];
    }

    const auto& shapes = ql::visibleShapes();
    for (int i = 0; i < (int) shapes.size(); ++i)
    {
        const int shape = shapes[(size_t) i];
        // One cell per visible shape, placed by shapeCell.
        const auto cell = shapeCell (i);
        const bool isCurrent = shape == current;
        g.setColour (isCurrent ? alpha (f.laneColour, 0x40) : theme.panelColour());
        g.fillRoundedRectangle (cell, 4.0f);
        g.setColour (isCurrent ? f.laneColour : theme.outlineColour());
        g.drawRoundedRectangle (cell, 4.0f, 1.0f);

        // A small picture of the shape over the build's bars.
        const float ew = std::max (cell.getWidth() - 12.0f, 0.0f);
        // The preview sits 6 px in from each side and 4 px from the top, with a 14 px strip left
        // at the bottom for the name.
        const float eh = std::max (std::max (cell.getHeight() - 8.0f, 0.0f) - 14.0f, 0.0f);
        juce::Path preview;
        for (int k = 0; k <= 48; ++k)
        {
            const float u = (float) k / 48.0f;
            // 49 samples of shapeValue for u from 0 to 1 over the build's bars; higher values sit
            // higher in the cell.
            const juce::Point<float> at (cell.getX() + 6.0f + u * ew, cell.getY() + 4.0f + eh - ql::shapeValue (shape, u, f.settings.bars) * eh);
            if (k == 0)
                preview.startNewSubPath (at);
            else
                preview.lineTo (at);
        }
        g.setColour (f.laneColour);
        g.strokePath (preview, juce::PathStrokeType (1.4f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

        g.setColour (juce::Colours::white.withAlpha ((uint8) 0xD9));
        g.setFont (ui::text (9.0f, true));
        // Fitted on one line, squeezing the text down to 0.6 of its width if needed.
        g.drawFittedText (ql::shapeNames[shape],
                          juce::Rectangle<float> (cell.getX() + 2.0f, cell.getBottom() - 14.0f, std::max (cell.getWidth() - 4.0f, 0.0f), 14.0f).toNearestInt(),
                          juce::Justification::centred, 1, 0.6f);
    }
}

void CurveEditor::paintHeader (juce::Graphics& g, const Frame& f) const
{
    const auto& theme = ui::themeOf (*this);
    // The title gets the width less 28 px and a further 612 px, never below 0: a 900 px editor
    // gives 260. The height is capped at 20.
    const float hw = (float) std::max (std::max (getWidth() - 28, 0) - 612, 0);
    const float hh = (float) std::min (std::max (getHeight() - 8, 0), 20);
    const int lane = f.lane;

    juce::String title = juce::String (ql::laneNames[(size_t) lane]).toUpperCase();
    // The build lane's title says whether the master line is on; any other lane's says LANE.
    if (lane == ql::laneBuild)
        title << (f.lanes.masterOn ? " LINE - ON (scales every lane)" : " LINE - OFF (each lane plays its own line)");
    else
        title << " LANE";

    const auto titleFont = ui::title (13.0f);
    g.setColour (f.laneColour);
    g.setFont (titleFont);
    g.drawText (title, juce::Rectangle<float> (14.0f, 4.0f, hw, hh), juce::Justification::centredLeft, true);

    juce::String hint;
    // Hint order: the hovered step first, then a lane without its own line, then particular lanes,
    // then the mode. Step 21 reads bar 2, beat 2, step 6 / 16.
    if (hoverStep >= 0)
        hint << "bar " << (hoverStep / 16 + 1) << "  -  beat " << ((hoverStep / 4) % 4 + 1) << "  -  step " << (hoverStep % 16 + 1) << " / 16";
    else if (! f.own)
        hint = "From -> To with the master line - draw to make your own";
    else if (lane == ql::laneBomber)
        hint = "rides the BOMBER knob over the build";
    else if (lane == ql::laneHitRate)
        hint = "how fast the rate pattern hits";
    else if (lane == ql::laneLfoRate)
        hint = f.settings.lfoSync ? "draw the rate: it snaps to divisions" : "draw the rate (free Hz, up to 2 kHz)";
    else if (mode != modePoints)
        hint = "B: back to points";
    else
        hint = "click: point  -  drag: move  -  right / double click: delete  -  handle: bend  -  B: draw";

    // The hint starts 28 px past the title's measured width and takes what is left of hw, never a
    // negative width.
    const float tw = (float) juce::roundToInt (titleFont.getStringWidthFloat (title));
    g.setColour (theme.dimTextColour());
    g.setFont (ui::text (10.5f, false));
    g.drawText (hint, juce::Rectangle<float> (tw + 28.0f, 4.0f, std::max (hw - tw - 14.0f, 0.0f), hh), juce::Justification::centredLeft, true);
}
