// The Hit Rate lane: its tools, seeding, writing and painting.
#include "editor/RateLane.h"

#include "engine/HitPatterns.h"
#include "engine/LaneEval.h"
#include "engine/Lfo.h"
#include "engine/Records.h"
#include "processor/PluginProcessor.h"
#include "ui/ColourTables.h"
#include "ui/Fonts.h"
#include "ui/Look.h"
#include "ui/PlotLabel.h"
#include "ui/RoundedFill.h"

#include <limits>

#include <cmath>

namespace
{
constexpr int lane = ql::laneHitRate;
constexpr int lastSample = ql::laneResolution - 1;
constexpr float plotLeft = 8.0f, plotTop = 22.0f;
constexpr float tickTop = 16.0f;     // the hits' strip, between the title and the plot
constexpr float scaleInset = 8.0f;   // the scale's labels end this far inside the plot's right edge
constexpr float scaleColumn = 58.0f; // what the scale's labels take along the right edge
constexpr float titleSqueeze = 0.85f; // how narrow the title's letters may be drawn before it drops a phrase
constexpr int levels = ql::numDivisions - 1; // the scale's steps: one per synced division

juce::Colour laneColour() { return ui::laneColour (lane); }

juce::String freeRateText (double value)
{
    return juce::String (ql::freeHitRate (juce::jlimit (0.0, 1.0, value)), 1) + "/s";
}
} // namespace

RateLane::RateLane (QuillonAudioProcessor& p)
    : layer (ui::LayerCache::attach (*this)), processor (p), lanes (std::make_unique<ql::Lanes>())
{
    setMouseCursor (juce::MouseCursor::CrosshairCursor);

    points.getPoints = [this] { return processor.getPoints (lane); };
    points.setPoints = [this] (const std::vector<MiniPoints::Point>& list)
    {
        processor.setPoints (lane, list);
        repaint();
    };
    points.snapValue = [this] (float v)
    {
        // Ten levels while synced, one per division.
        return processor.isParameterOn ("hitSync") ? (float) ql::divisionIndex (v) / (float) levels : v;
    };
}

RateLane::~RateLane() = default;

//==============================================================================
juce::Rectangle<float> RateLane::plotArea() const noexcept
{
    const float w = (float) std::max (0, getWidth() - 16);
    const float h = (float) std::max (0, std::max (0, getHeight() - 12) + 6 - 22);
    return { plotLeft, plotTop, w, h };
}

juce::Rectangle<float> RateLane::cornerBox() const noexcept
{
    return { (float) getWidth() - 24.0f, 2.0f, 20.0f, 16.0f };
}

int RateLane::beatsInBuild() const
{
    return std::max (1, processor.makeSettings().bars) * 4;
}

juce::String RateLane::toolName (int t)
{
    static const char* const names[numTools] { "POINTS", "DRAW", "STEP" };
    return names[juce::jlimit (0, numTools - 1, t)];
}

void RateLane::nextTool()
{
    tool = (tool + 1) % numTools;
    repaint();
}

void RateLane::useRatePattern (bool on)
{
    processor.setLaneOn (lane, on);
    repaint();
}

void RateLane::flatten()
{
    processor.resetLane (lane);
    repaint();
}

juce::String RateLane::valueText (double value, bool synced)
{
    if (! synced)
        return freeRateText (value);

    if (! std::isfinite (value))
        return {};
    const double k = ql::roundHalfEven (levels * value);
    if (k < 0.0 || k > levels)
        return {};
    return ql::divisionNames[(size_t) k];
}

//==============================================================================
void RateLane::mouseDown (const juce::MouseEvent& e)
{
    pointsActive = false;
    pressInCorner = cornerBox().contains (e.position);
    if (pressInCorner)
        return;

    // A lane never drawn starts from the ride it followed, so the edit begins from what was heard.
    if (! processor.laneDrawn[(size_t) lane].load())
        processor.beginLaneEdit (lane);

    if (tool != toolPoints)
    {
        lastPos = e.position;
        write (e.position);
        return;
    }

    points.gridSteps = beatsInBuild(); // one step per beat
    pointsActive = points.mouseDown (e, plotArea());
    repaint();
}

void RateLane::mouseDrag (const juce::MouseEvent& e)
{
    if (pointsActive)
        points.mouseDrag (e, plotArea());
    else if (tool != toolPoints && ! pressInCorner)
        write (e.position);
}

void RateLane::mouseUp (const juce::MouseEvent& e)
{
    if (pressInCorner && cornerBox().contains (e.position))
    {
        pressInCorner = false;
        if (onExpand)
            onExpand();
        return;
    }

    if (pointsActive)
        points.mouseUp (e, plotArea());
    pointsActive = false;
    pressInCorner = false;
    repaint();
}

void RateLane::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (tool == toolPoints && points.mouseDoubleClick (e, plotArea()))
    {
        repaint();
        return;
    }

    if (! cornerBox().contains (e.position) && onExpand)
        onExpand();
}

//==============================================================================
float RateLane::valueAtY (float y, bool synced) const noexcept
{
    const auto plot = plotArea();
    const float v = juce::jlimit (0.0f, 1.0f, (plot.getBottom() - y) / plot.getHeight());
    return synced ? (float) ql::divisionIndex (v) / (float) levels : v;
}

void RateLane::store (int sample, float value)
{
    processor.storeLaneValue (lane, juce::jlimit (0, lastSample, sample), value);
}

void RateLane::wrote()
{
    processor.laneValuesDrawn (lane);
}

void RateLane::write (juce::Point<float> at)
{
    const auto plot = plotArea();
    if (plot.isEmpty() || tool == toolPoints || ! std::isfinite (at.x) || ! std::isfinite (at.y))
        return;

    const bool synced = processor.isParameterOn ("hitSync");
    const double w = plot.getWidth();

    if (tool == toolStep)
    {
        const int n = beatsInBuild();
        const double cellAt = std::trunc ((at.x - plotLeft) / w * n);
        const int cell = (int) juce::jlimit (0.0, (double) (n - 1), cellAt); // left of the plot is cell 0
        const float v = valueAtY (at.y, synced);
        // Neighbouring cells share their boundary sample; the later write wins.
        const int first = (int) std::floor ((double) cell * lastSample / n);
        const int last = (int) std::floor (((double) cell * lastSample + lastSample) / n);
        for (int i = first; i <= last; ++i)
            store (i, v);
    }
    else
    {
        const auto indexOf = [&] (float x)
        {
            const double i = std::round ((x - plotLeft) / w * lastSample); // halves away from zero
            return (int) juce::jlimit (0.0, (double) lastSample, i);
        };

        const int from = indexOf (lastPos.x), to = indexOf (at.x);
        if (from == to)
        {
            store (to, valueAtY (at.y, synced));
        }
        else
        {
            const int lo = std::min (from, to), hi = std::max (from, to);
            for (int i = lo; i <= hi; ++i)
            {
                const float t = (float) (i - from) / (float) (to - from);
                store (i, valueAtY (lastPos.y + (at.y - lastPos.y) * t, synced));
            }
        }
    }

    wrote();
    lastPos = at;
    repaint();
}

//==============================================================================
std::optional<juce::Rectangle<float>> RateLane::playheadLine (double position) const
{
    const auto plot = plotArea();
    const double beats = std::max (1, processor.makeSettings().bars) * 4.0;
    double p = std::fmod (position, beats);
    if (p < 0.0)
        p += beats;
    if (! std::isfinite (p) || plot.getBottom() <= tickTop)
        return std::nullopt;
    return juce::Rectangle<float> ((float) (int) (plotLeft + p / beats * plot.getWidth()), tickTop, 1.0f, plot.getBottom() - tickTop);
}

void RateLane::followPlayhead (bool running, double position)
{
    layer.movePlayhead (drawnPlayhead, running ? playheadLine (position) : std::nullopt);
}

void RateLane::paint (juce::Graphics& g)
{
    // The playhead runs under the lane's line: the picture is kept without it, and the strip
    // it stands in is painted whole.
    std::optional<double> position;
    if (processor.isPlaying.load())
        position = processor.playPosition.load();
    const auto line = position.has_value() ? playheadLine (*position) : std::nullopt;
    drawnPlayhead.reset();
    juce::RectangleList<int> live;
    if (line.has_value())
    {
        drawnPlayhead = line->getSmallestIntegerContainer().expanded (1);
        live.add (*drawnPlayhead);
    }

    layer.draw (g, [this] (juce::Graphics& still) { paintLane (still, std::nullopt); }, live,
                [this, position] (juce::Graphics& whole) { paintLane (whole, position); });
}

void RateLane::paintLane (juce::Graphics& g, std::optional<double> position)
{
    const auto& theme = ui::themeOf (*this);
    const auto settings = processor.makeSettings();
    const int bars = std::max (1, settings.bars);
    const bool synced = processor.isParameterOn ("hitSync");
    const bool drawn = processor.laneDrawn[(size_t) lane].load();
    const bool inUse = settings.pattern == ql::ratePatternIndex;
    const auto plot = plotArea();
    const auto colour = laneColour();

    g.setColour (theme.windowColour().withAlpha ((juce::uint8) 0x99));
    ui::fillRoundedRectangle (g, getLocalBounds().toFloat(), 6.0f);

    if (plot.getWidth() > 0.0f)
    {
        g.setColour (colour.withAlpha ((juce::uint8) 0x1F));
        for (int k = 0; k <= levels; ++k)
            g.fillRect (plotLeft, (float) (int) (plot.getBottom() - ((float) k / levels) * plot.getHeight()), plot.getWidth(), 1.0f);
    }

    if (plot.getHeight() > 0.0f)
    {
        g.setColour (theme.outlineColour());
        for (int i = 0; i <= bars; ++i)
            g.fillRect ((float) (int) (plotLeft + i * plot.getWidth() / bars), plotTop, 1.0f, plot.getHeight());
    }

    // The hits and the playhead run in the strip between the title and the plot, so neither
    // crosses the title's letters.
    const double beats = bars * 4.0;
    if (inUse)
    {
        g.setColour (theme.accentColour().withAlpha ((juce::uint8) 0xCC));
        for (const auto& h : processor.getHits())
            g.fillRect (juce::Rectangle<float> (plotLeft + (float) (h.time / beats) * plot.getWidth(), tickTop, 1.5f, plotTop - tickTop));
    }

    if (position.has_value())
    {
        if (const auto line = playheadLine (*position))
        {
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xD9));
            g.fillRect (*line);
        }
    }

    paintLine (g, plot, drawn, settings);

    if (inUse && tool == toolPoints && drawn)
    {
        points.gridSteps = bars * 4;
        points.paint (g, plot, colour, theme);
    }

    // A playhead strip reaches the scale, the title or the corner box only near them; what it
    // does not reach is not drawn. The margins cover the labels' backings and the box's frame,
    // and keep clear of the pixel of the right edge the kept picture paints with each strip.
    const auto reaches = [&g] (juce::Rectangle<float> area, int margin)
    { return g.clipRegionIntersects (area.getSmallestIntegerContainer().expanded (margin)); };
    if (reaches ({ plot.getRight() - scaleInset - 48.0f, plot.getY(), 48.0f, plot.getHeight() }, 4))
        paintScale (g, plot, synced);
    paintTitle (g, drawn);
    if (reaches (cornerBox(), 2))
        paintCornerBox (g);

    if (! inUse)
    {
        g.setColour (theme.windowColour().withAlpha ((juce::uint8) 0x8C));
        ui::fillRoundedRectangle (g, plot, 4.0f);

        // The message keeps clear of the scale and has a backing of its own, so neither the
        // line nor a label runs through it; a narrow lane takes it on two lines.
        const auto room = plot.withTrimmedRight (std::min (plot.getWidth(), scaleColumn)).reduced (6.0f, 0.0f);
        if (! reaches (room, 2))
            return;
        const auto font = ui::text (12.0f, true);
        const auto message = juce::String ("not in use - press USE RATE PATTERN (left)");
        const int lines = font.getStringWidthFloat (message) <= room.getWidth() ? 1 : 2;
        const float height = std::min (room.getHeight(), (float) lines * font.getHeight() + 8.0f);
        const auto box = room.withSizeKeepingCentre (room.getWidth(), height);
        if (! box.isEmpty())
        {
            g.setColour (theme.windowColour().withAlpha ((juce::uint8) 0xE6));
            g.fillRoundedRectangle (box, 4.0f);
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xCC));
            g.setFont (font);
            noteText.draw (g, font, message, box.toNearestInt(), juce::Justification::centred, lines, 1.0f);
        }
    }
}

juce::String RateLane::titleFor (bool drawn, int tool, const juce::Font& font, float width)
{
    if (drawn && tool != toolPoints)
        return "HIT RATE LANE (drawn)";

    // A narrow lane drops the hint's last phrases whole rather than cutting a word.
    const auto pieces = drawn ? juce::StringArray { "HIT RATE  -  click: point", ", drag: move", ", right click: delete", ", handle: bend" }
                              : juce::StringArray { "HIT RATE: From -> To with the master line", " - click to add points" };
    juce::String title;
    for (const auto& piece : pieces)
    {
        if (title.isNotEmpty() && font.getStringWidthFloat (title + piece) * titleSqueeze > width)
            break;
        title += piece;
    }
    return title;
}

void RateLane::paintTitle (juce::Graphics& g, bool drawn)
{
    const auto font = ui::text (10.0f, true);
    const auto strip = juce::Rectangle<float> (8.0f, 3.0f, std::max (0.0f, plotArea().getWidth() - 26.0f),
                                               std::min (std::max (0.0f, (float) getHeight() - 6.0f), 12.0f));
    if (drawn != titleShown.drawn || tool != titleShown.tool || strip.getWidth() != titleShown.width)
    {
        titleShown = { drawn, tool, strip.getWidth(), titleFor (drawn, tool, font, strip.getWidth()),
                        titleFor (drawn, tool, font, std::numeric_limits<float>::max()) };
        // What a narrow lane leaves out of its title is still there under the pointer.
        setTooltip (titleShown.shown == titleShown.whole ? juce::String() : titleShown.whole);
    }

    if (! g.clipRegionIntersects (strip.getSmallestIntegerContainer().expanded (12)))
        return;
    g.setColour (laneColour());
    g.setFont (font);
    titleText.draw (g, font, titleShown.shown, strip.toNearestInt(), juce::Justification::centredLeft, 1, titleSqueeze);
}

void RateLane::paintScale (juce::Graphics& g, juce::Rectangle<float> plot, bool synced) const
{
    const auto& theme = ui::themeOf (*this);
    const auto colour = laneColour();
    const float h = plot.getHeight(), bottom = plot.getBottom();
    // The labels end clear of the plot's right edge, where the last point sits, and stay
    // inside its top and bottom, clear of the corner box and the frame.
    const float right = plot.getRight() - scaleInset;
    const auto backing = theme.windowColour().withAlpha ((juce::uint8) 0xD9);

    g.setFont (ui::text (9.0f, true));
    for (int k = 0; k <= levels; ++k)
    {
        if (h >= 90.0f || k % 2 == 0)
        {
            const float y = bottom - ((float) k / levels) * h;
            const auto label = synced ? juce::String (ql::divisionNames[(size_t) k]) : freeRateText ((double) k / levels);
            ui::drawPlotLabel (g, label, { right - 48.0f, ui::labelTopWithin (y, 12.0f, plot.getY(), bottom), 48.0f, 12.0f },
                               juce::Justification::centredRight, colour.withAlpha ((juce::uint8) 0xCC), backing);
        }
    }
}

void RateLane::paintLine (juce::Graphics& g, juce::Rectangle<float> plot, bool drawn, const ql::Settings& settings)
{
    // The line reads the flags, the build's curve (its amount) and this lane's own curve; the
    // other lanes are not copied.
    processor.copyLaneFlags (*lanes);
    for (const int source : { (int) ql::laneBuild, lane })
    {
        const auto& from = processor.laneCurve[(size_t) source];
        auto& to = lanes->curves[(size_t) source];
        for (size_t i = 0; i < to.size(); ++i)
            to[i] = from[i].load (std::memory_order_relaxed);
    }
    const double tempo = processor.hostBpm.load();

    const int columns = (int) plot.getWidth();
    const float span = std::max (plot.getWidth(), 1.0f);
    juce::Path line;

    // Only the columns whose stroke can reach the clip (a playhead's strip): a piece of the
    // 6 px stroke, its joins included, stays within a dozen pixels of its own columns, so the
    // pixels inside the clip come out the same as from the whole line. The columns go in blocks;
    // a run of blocks near the clip is one stretch of line, ending well away from the clip.
    constexpr int reach = 24, block = 16;
    bool open = false;
    for (int start = 0; start <= columns; start += block)
    {
        const int end = std::min (columns, start + block);
        const juce::Rectangle<int> near ((int) plotLeft + start - reach, -reach, end - start + 2 * reach, getHeight() + 2 * reach);
        if (! g.clipRegionIntersects (near))
        {
            open = false;
            continue;
        }

        for (int i = open ? start + 1 : start; i <= end; ++i)
        {
            const double t = i / (double) span;
            const float m = ql::buildAmountAt (settings, *lanes, t, tempo);
            const float v = juce::jlimit (0.0f, 1.0f, ql::laneAt (settings, *lanes, lane, t, m, tempo));
            const juce::Point<float> at (plotLeft + (float) i, plot.getBottom() - v * plot.getHeight());
            if (i == start && ! open)
                line.startNewSubPath (at);
            else
                line.lineTo (at);
        }
        open = true;
    }

    const auto colour = laneColour();
    g.setColour (colour.withAlpha ((juce::uint8) 0x40));
    g.strokePath (line, juce::PathStrokeType (6.0f));
    g.setColour (drawn ? colour : colour.withAlpha ((juce::uint8) 0x99));
    g.strokePath (line, juce::PathStrokeType (2.0f));
}

void RateLane::paintCornerBox (juce::Graphics& g) const
{
    const auto& theme = ui::themeOf (*this);
    const auto colour = laneColour();
    const float w = (float) getWidth();
    const auto box = cornerBox();

    g.setColour (theme.panelColour());
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (colour);
    g.drawRoundedRectangle (box, 3.0f, 1.0f);

    juce::Path sign;
    sign.startNewSubPath (w - 19.0f, 8.5f);
    sign.lineTo (w - 19.0f, 5.5f);
    sign.lineTo (w - 16.0f, 5.5f);
    sign.startNewSubPath (w - 19.0f, 5.5f);
    sign.lineTo (w - 15.5f, 9.0f);
    sign.startNewSubPath (w - 9.0f, 11.5f);
    sign.lineTo (w - 9.0f, 14.5f);
    sign.lineTo (w - 12.0f, 14.5f);
    sign.startNewSubPath (w - 9.0f, 14.5f);
    sign.lineTo (w - 12.5f, 11.0f);
    g.strokePath (sign, juce::PathStrokeType (1.4f));
}
