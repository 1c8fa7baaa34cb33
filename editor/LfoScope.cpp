// The global LFO's scope: bar stepping, following the play position, the curve and its status line.
#include "editor/LfoScope.h"

#include "engine/Lfo.h"
#include "processor/PluginProcessor.h"
#include "ui/Fonts.h"
#include "ui/LfoAmount.h"
#include "ui/Look.h"
#include "ui/RoundedFill.h"

#include <cmath>
#include <vector>

namespace
{
// Used for the bar label and the curve.
constexpr juce::uint32 green = 0xff34d399;
// The plot's top-left corner inside the scope, which leaves room for the header above.
constexpr int plotLeft = 8, plotTop = 20;

template <typename Names>
const char* nameAt (const Names& names, int index)
{
    // An index outside the list yields an empty name instead of reading outside it.
    return index >= 0 && index < (int) names.size() ? names[(size_t) index] : "";
}
} // namespace

LfoScope::LfoScope (QuillonAudioProcessor& p) : processor (p)
{
}

LfoScope::~LfoScope() = default;

void LfoScope::mouseUp (const juce::MouseEvent& e)
{
    // At least one bar, so the modulo below stays defined.
    const int bars = std::max (1, processor.makeSettings().bars);
    const float x = e.position.x;

    if (x < 24.0f)
    {
        followPlay = false;
        // Steps back with wraparound. With 4 bars, bar 0 goes to 3.
        bar = (bar + bars - 1) % bars;
    }
    else if (x > (float) (std::max (0, getWidth() - 12) - 12))
    {
        followPlay = false;
        bar = (bar + 1) % bars;
    }
    else
    {
        followPlay = ! followPlay;
    }

    repaint();
}

int LfoScope::barAt (double position, int bars)
{
    // Counts four beats per bar and wraps the position into the build, bringing negative positions
    // back up. With 4 bars (16 beats), 37.5 gives 5.5 and bar 1, and -1 gives 15 and bar 3. A
    // non-finite position gives -1.
    const double beats = 4.0 * bars;
    double p = std::fmod (position, beats);
    if (p < 0.0)
        p += beats;
    return std::isfinite (p) ? (int) (p / 4.0) : -1;
}

void LfoScope::followPosition (int bars)
{
    // Only while following and the host plays. A result of -1 keeps the bar shown.
    if (followPlay && processor.isPlaying.load())
        if (const int playing = barAt (processor.playPosition.load(), bars); playing >= 0)
            bar = playing;

    // Keeps the bar inside the build, also when the build has shrunk since the bar was chosen.
    bar = juce::jlimit (0, bars - 1, bar);
}

void LfoScope::followPlayhead (bool running, double position)
{
    // Only decides whether to repaint. The bar itself moves in paint through followPosition, which
    // reads the processor's play position.
    if (! followPlay || ! running)
        return;
    const int bars = std::max (1, processor.makeSettings().bars);
    if (const int playing = barAt (position, bars); playing >= 0 && playing != bar)
        repaint();
}

juce::String LfoScope::statusText (const ql::Settings& s, const ql::Lanes& lanes, int bar, double bpm)
{
    // Takes the LFO at beat 4 * bar, the bar's first beat. Depth is shown as a rounded percentage,
    // so 0.504 shows 50%.
    const auto point = ui::lfoPointAt (s, lanes, 4.0 * bar, bpm);
    return "rate " + ql::lfoRateText (point.rate, s.lfoSync) + "  -  depth "
         + juce::String (juce::roundToInt (point.depth * 100.0f)) + "%  -  " + nameAt (ql::lfoShapeNames, s.lfoShape)
         + " > " + nameAt (ql::lfoTargetNames, s.lfoTarget);
}

void LfoScope::paint (juce::Graphics& g)
{
    const auto& theme = ui::themeOf (*this);
    const int w = getWidth(), h = getHeight();

    g.setColour (theme.windowColour().withAlpha ((juce::uint8) 0xb2));
    ui::fillRoundedRectangle (g, getLocalBounds().toFloat(), 6.0f);

    const auto s = processor.makeSettings();
    // Refreshes the member snapshot on each paint, so the curve and status line read the same
    // lanes.
    processor.copyLanes (lanes);
    const int bars = std::max (1, s.bars);
    const double beats = 4.0 * bars;
    const double bpm = processor.hostBpm.load();
    // Runs before the header is drawn, so the header names the bar the curve shows.
    followPosition (bars);

    // Header: the arrows and the bar.
    g.setFont (ui::text (10.0f, true));
    // The header is up to 14 px tall and inset 6 px at the sides. The arrows take 14 px at each
    // end, and the label sits between them.
    const juce::Rectangle<int> header (6, 3, std::max (0, w - 12), std::max (0, std::min (14, h - 6)));
    g.setColour (juce::Colours::white);
    g.drawText ("<", header.withWidth (std::min (14, header.getWidth())), juce::Justification::centred, false);
    g.drawText (">", header.withTrimmedLeft (std::max (0, header.getWidth() - 14)), juce::Justification::centred, false);
    g.setColour (juce::Colour (green));
    g.drawText ("BAR " + juce::String (bar + 1) + " / " + juce::String (bars) + (followPlay ? "  (follows play)" : ""),
                header.reduced (std::min (14, header.getWidth() / 2), 0), juce::Justification::centred, true);

    // The bar's sixteenths, the beats taller and numbered.
    const float W = (float) std::max (0, w - 16);
    // Leaves 20 px above the plot for the header and 18 px below it for the status line.
    const int H = std::max (0, h - 38);
    const int bottom = plotTop + H;
    const auto beatLine = theme.outlineColour().brighter (0.35f);
    const auto stepLine = theme.outlineColour().withAlpha ((juce::uint8) 0x99);
    g.setFont (ui::text (9.5f, true));

    // Draws seventeen lines, i = 0..16. Every fourth line marks a beat and runs the full height;
    // the others are 6 px ticks at the bottom. Beat numbers 1 to 4 skip the closing line.
    for (int i = 0; i <= 16; ++i)
    {
        const float x = (float) plotLeft + (float) i * W / 16.0f;
        const int xi = (int) x;
        const bool isBeat = i % 4 == 0;
        const int top = isBeat ? plotTop : bottom - 6;

        if (bottom - top > 0)
        {
            g.setColour (isBeat ? beatLine : stepLine);
            g.fillRect (xi, top, 1, bottom - top);
        }
        if (isBeat && i < 16)
        {
            g.setColour (theme.dimTextColour());
            g.drawText (juce::String (i / 4 + 1), juce::Rectangle<float> (x + 2.0f, (float) plotTop, 14.0f, 11.0f),
                        juce::Justification::centredLeft, false);
        }
    }

    // The curve, twice as many segments as pixels; the last point stays inside the build. A fast
    // LFO zigzags at every point, and one stroke of it all makes every scan line cross hundreds
    // of edges: it is stroked in runs of a dozen segments, each run starting where the last
    // one ended.
    const int n = std::max (2, 2 * (int) W);
    // For W = 300 there are 600 segments in 50 runs.
    constexpr int run = 12;
    std::vector<juce::Path> runs ((size_t) ((n + run - 1) / run));
    juce::Point<float> last;
    for (int j = 0; j <= n; ++j)
    {
        // Clamps just below the build's end, so the last point of the last bar does not wrap to
        // the start. With 4 bars and bar 3, j = n gives 16, which becomes 15.999999.
        const double beat = std::min (4.0 * bar + 4.0 * j / n, beats - 0.000001);
        const float a = ui::lfoAmountAt (s, lanes, beat, bpm);
        // An amount of 0 sits on the bottom line and 1 on plotTop.
        const juce::Point<float> p ((float) plotLeft + (float) j * W / (float) n, (float) bottom - a * (float) H);
        if (j > 0)
        {
            // Segment j belongs to run (j - 1) / 12. A run starts at the previous point, so the
            // runs join up without gaps.
            auto& path = runs[(size_t) ((j - 1) / run)];
            if (path.isEmpty())
                path.startNewSubPath (last);
            path.lineTo (p);
        }
        last = p;
    }
    // A wide translucent pass over every run, then a thin solid pass, so the line lies on top of
    // its glow.
    for (const auto& [colour, width] : { std::pair { juce::Colour (green).withAlpha ((juce::uint8) 0x40), 5.0f },
                                         std::pair { juce::Colour (green), 1.6f } })
    {
        g.setColour (colour);
        for (const auto& path : runs)
            g.strokePath (path, juce::PathStrokeType (width));
    }

    // The status line is up to 12 px tall and ends 2 px above the bottom edge.
    const int lineHeight = std::min (12, std::max (0, h - 4));
    g.setColour (theme.dimTextColour());
    g.setFont (ui::text (9.5f, true));
    g.drawText (statusText (s, lanes, bar, bpm), 6, std::max (0, h - 2 - lineHeight), std::max (0, w - 12), lineHeight,
                juce::Justification::centred, true);
}
