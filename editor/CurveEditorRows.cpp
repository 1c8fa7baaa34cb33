// The rows under the lane editor's plot: the five chop rows with their labels, switches, runs
// (bright where they fire at the chop amount of their step, faint where not) and the tape-stop
// wedge, then the hit row with its caption and the PATTERN EDITED mark.

#include "editor/CurveEditor.h"

#include "engine/ChopPatterns.h"
#include "engine/LaneEval.h"
#include "ui/ColourTables.h"
#include "ui/Fonts.h"
#include "ui/Look.h"
#include "ui/PlotLabel.h"
#include "ui/RoundedFill.h"

#include <algorithm>
#include <cmath>

namespace
{
using juce::uint8;

constexpr int shortDecay = 8;      // each Short Decay step is a cell of its own
// Index into the settings' targets; when that target is on, its lo..hi range is interpolated by
// the transition and added to every step's chop amount.
constexpr int glitchTarget = 7;    // the BOMBER target that pushes the chop amount
constexpr int ratePattern = 24;    // "Rate Pattern (LFO)": the effect edition's track gate
constexpr float scaleWidth = 74.0f; // the widest scale label along the plot's right edge
const juce::Colour panelFill { 0x12E879F9 }, panelOutline { 0x59E879F9 }, wedgeFill { 0xB2FF6B6B };

// The alpha is a byte, so 0x99 is 153 of 255, about 60 % opaque.
juce::Colour alpha (juce::Colour c, int a)
{
    return c.withAlpha ((uint8) a);
}

juce::String label (int kind)
{
    // A kind outside the action table yields an empty label, so row 0 would read "REPEAT "
    // followed by the pointer alone.
    return kind >= 0 && kind < ql::numChopActions ? juce::String (ql::chopActionLabels[kind]) : juce::String();
}

/** What ends the label of a row whose paint kind a click cycles. */
const juce::String morePointer = juce::String::fromUTF8 (" \xe2\x96\xb8");
} // namespace

// Only rows 0, 1 and 3 end with morePointer; paintRows looks for that ending to decide whether to
// draw a triangle. Row 3 is named by kind: 12, 11 and 9 have names of their own, and any other
// kind reads DECAY. Row 4 and any higher row read TAPE.
juce::String CurveEditor::rowLabel (int row, int kind)
{
    const auto& more = morePointer;
    switch (row)
    {
        case 0: return "REPEAT " + label (kind) + more;
        case 1: return "PITCH " + label (kind) + more;
        case 2: return "REVERSE";
        case 3: return juce::String (kind == 12 ? "SWELL" : kind == 11 ? "RELEASE" : kind == 9 ? "MUTE" : "DECAY") + more;
        default: return "TAPE";
    }
}

// The tail is in beats and four beats make a bar: a 2-beat choice with a 4-beat tail reads "TAPE
// STOP 1.00 BAR", and an 8-beat choice with an 8-beat tail reads "TAPE STOP 2 BAR".
juce::String CurveEditor::tapeStopText (double choiceBeats, double tail)
{
    // A tape stop chosen shorter than a bar reads in hundredths, also when the end fill draws it
    // over a whole bar.
    return "TAPE STOP " + juce::String (tail / 4.0, choiceBeats < 4.0 ? 2 : 0) + " BAR";
}

bool CurveEditor::midiOnlyShown() const
{
    // The midiOnly parameter is ignored in the effect edition.
    return ! processor.isEffectEdition() && processor.isParameterOn ("midiOnly");
}

juce::String CurveEditor::hitCaption() const
{
    // In the effect edition the caption reports the gate, not hits: only the rate pattern gates
    // the track.
    if (processor.isEffectEdition())
        return pattern == ratePattern ? "TRACK GATE" : "NO GATE";
    return midiOnlyShown() ? "MIDI NOTES" : "HITS " + gridBox.getText();
}

// Later steps paint over earlier ones: the panel, then the row bands and labels, the runs, the
// wedge over row 4, the hint, the hit row and finally the edited mark.
void CurveEditor::paintRows (juce::Graphics& g, const Frame& f) const
{
    const auto& theme = ui::themeOf (*this);
    const auto& s = f.settings;
    const double beats = lengthBeats();
    const float B = f.bottom;
    // Steps are sixteenths, four to a beat, with at least one: 6.3 beats gives floor(25.2) = 25
    // steps.
    const int nSteps = std::max (1, (int) std::floor (beats * 4.0));
    const float pxStep = f.w / (float) nSteps;
    const auto span = tapeSpan (s);
    const auto& layout = f.layout;
    const auto rowY = [&layout] (int r) { return layout.rowTop (r); };

    // Holding the shared_ptr keeps the pattern alive for the whole paint, even if the processor's
    // pointer is replaced meanwhile; only the copies need the lock.
    std::shared_ptr<const ql::ChopPattern> chops;
    std::array<int, ql::ChopStep::numRows> kinds {};
    {
        const auto held = processor.lockState();
        chops = processor.chopPattern;
        kinds = processor.chopPaintKind;
    }
    // Row switches are read after the lock is released.
    std::array<bool, ql::ChopStep::numRows> on {};
    for (int r = 0; r < ql::ChopStep::numRows; ++r)
        on[(size_t) r] = processor.isParameterOn ("chopRow" + juce::String (r));

    // 1. The chop panel.
    const auto panel = layout.chopPanel();
    ui::fillRoundedRectangle (g, panel, 4.0f, panelFill, layer.canvas());
    g.setColour (panelOutline);
    g.drawRoundedRectangle (panel, 4.0f, 1.0f);

    // 2. Row backgrounds, beat shading, label pills, switches and names.
    for (int r = 0; r < ql::ChopStep::numRows; ++r)
    {
        const float y = rowY (r);
        const int kind = kinds[(size_t) r];
        // The clamp keeps the colour index within 0..12; a row that is off shows its label, ring
        // and pointer in the dim text colour.
        const auto rc = on[(size_t) r] ? ui::chopColour (std::clamp (kind, 0, 12)) : theme.dimTextColour();

        ui::fillRoundedRectangle (g, layout.rowBand (r), 2.0f, alpha (theme.windowColour(), 0x99), layer.canvas());

        const int wholeBeats = (int) std::floor (beats);
        // Every other beat gets a faint shade, and only when a step is at least 3 px wide: 8 beats
        // shades beats 0, 2, 4 and 6.
        if (pxStep >= 3.0f && wholeBeats > 0)
        {
            g.setColour (juce::Colours::white.withAlpha ((uint8) 0x06));
            for (int b = 0; b < wholeBeats; b += 2)
            {
                const float x0 = f.xOfBeat (b, beats), x1 = f.xOfBeat (b + 1, beats);
                g.fillRect (juce::Rectangle<float> (x0, y, x1 - x0, 11.0f));
            }
        }

        g.setColour (alpha (rc, 0x2E));
        g.fillRoundedRectangle (layout.rowLabel (r), 3.0f);
        g.setColour (rc);
        // The ring is the row's on/off switch; the dot inside appears only when the row is on.
        g.drawEllipse (17.0f, y + 2.0f, 7.0f, 7.0f, 1.0f);
        if (on[(size_t) r])
            g.fillEllipse (18.5f, y + 3.5f, 4.0f, 4.0f);

        // The embedded font has no pointer glyph: the label's pointer is drawn as a triangle.
        auto text = rowLabel (r, kind);
        // The ending is recognised only because rowLabel appends exactly this string.
        const bool pointer = text.endsWith (morePointer);
        if (pointer)
            text = text.dropLastCharacters (morePointer.length());
        const auto font = ui::text (9.0f, true);
        // A label with a pointer loses 8 px of room for the triangle.
        const float room = pointer ? 43.0f : 51.0f;
        g.setFont (font);
        g.drawFittedText (text, juce::Rectangle<float> (29.0f, std::round (y), room, 11.0f).toNearestInt(),
                          juce::Justification::centredLeft, 1, 0.7f);
        if (pointer)
        {
            // The triangle sits 3 px past the text, with the width capped at the room, so a label
            // squeezed by drawFittedText still keeps the triangle beside it.
            const float px = 29.0f + std::min (font.getStringWidthFloat (text), room) + 3.0f;
            juce::Path triangle;
            triangle.addTriangle (px, y + 3.0f, px, y + 8.0f, px + 4.0f, y + 5.5f);
            g.fillPath (triangle);
        }
    }

    // 3. The runs of the chop pattern, repeated over the build.
    bool anyCell = false;
    if (chops != nullptr && ! chops->steps.empty())
    {
        const auto n = chops->steps.size();
        const auto& bomber = s.targets[glitchTarget];
        // For example, lo 0.2, hi 0.6 and a transition of 0.5 add 0.4 to every amount.
        const float bomb = bomber.on ? bomber.lo + (bomber.hi - bomber.lo) * s.transition : 0.0f;
        // The amount is sampled at the centre of step i as a fraction of the build: with 16 steps,
        // step 3 samples at 3.5 / 16 = 0.21875. It is clamped to 0..1.
        const auto amountAt = [&] (int i)
        {
            const double t = (i + 0.5) / nSteps;
            const float m = ql::buildAmountAt (s, f.lanes, t, f.bpm);
            const float c = ql::laneAt (s, f.lanes, ql::laneGlitch, t, m, f.bpm);
            return std::clamp (c * s.glitch + bomb, 0.0f, 1.0f);
        };

        for (int r = 0; r < ql::ChopStep::numRows; ++r)
        {
            const float y = rowY (r);
            // Steps wrap modulo the pattern length, so a 16-step pattern repeats four times over
            // 64 steps.
            const auto code = [&] (int i) { return (int) chops->steps[(size_t) i % n].rows[(size_t) r]; };

            for (int i = 0; i < nSteps;)
            {
                const int k = code (i);
                int e = i + 1;
                // Equal codes merge into one run, except Short Decay, which stays one cell per
                // step.
                if (k != shortDecay)
                    while (e < nSteps && code (e) == k)
                        ++e;

                // Code 0 is an empty step, and i * 0.25 turns the step into beats, so nothing is
                // drawn from the drop gap onward.
                if (k != 0 && i * 0.25 < span.gapStart)
                {
                    // The first step's threshold decides the whole run.
                    const float v = chops->steps[(size_t) i % n].threshold;
                    bool active = false;
                    // A row that is off is never active. Otherwise a threshold of 0 or less always
                    // fires, and a positive one needs an amount above 0.001 that reaches it:
                    // threshold 0.5 fires at amount 0.6 but not at 0.4. The amount is only
                    // computed for a positive threshold.
                    if (on[(size_t) r])
                    {
                        const float a = v > 0.0f ? amountAt (i) : 0.0f;
                        active = v <= 0.0f || (a > 0.001f && v <= a + 1e-6f);
                    }

                    // Codes above 12 share colour 12.
                    const auto colour = ui::chopColour (std::min (k, 12));
                    const float cx = plotX + (float) i * pxStep;
                    // One pixel is left between runs, with at least 1.5 px drawn: a 3-step run at
                    // 10 px per step is 29 px wide.
                    const float cw = std::max ((float) (e - i) * pxStep - 1.0f, 1.5f);
                    g.setColour (alpha (colour, active ? 0xE6 : 0x38));
                    const juce::Rectangle<float> cell (cx, y + 1.0f, cw, 9.0f);
                    // Corners do not show on a cell a few pixels wide; a plain fill costs a
                    // fraction of a rounded path, and a long build has thousands of such cells.
                    if (cw < 6.0f)
                        g.fillRect (cell);
                    else
                        g.fillRoundedRectangle (cell, 2.0f);

                    // The dark end strip is 30 % of the width, at most 3 px: a 5 px cell gets 1.5
                    // px.
                    const float d = std::min (0.3f * cw, 3.0f);
                    g.setColour (juce::Colours::black.withAlpha ((uint8) (active ? 0x73 : 0x33)));
                    g.fillRect (juce::Rectangle<float> (cx + cw - d, y + 1.0f, d, 9.0f));

                    // Runs of 20 px or less carry no name.
                    if (cw > 20.0f)
                    {
                        g.setColour (active ? juce::Colours::black : colour);
                        g.setFont (ui::text (8.5f, true));
                        g.drawFittedText (label (k), juce::Rectangle<float> (cx, y + 1.0f, cw, 9.0f).toNearestInt(),
                                          juce::Justification::centred, 1, 0.7f);
                    }
                    // Any drawn cell suppresses the hint in step 5.
                    anyCell = true;
                }
                i = e;
            }
        }
    }

    // 4. The tape-stop wedge, falling into the drop gap.
    if (span.tail > 0.0)
    {
        const float y4 = rowY (4);
        const float xs = f.xOfBeat (span.tailStart, beats), xe = f.xOfBeat (span.gapStart, beats);
        const float wd = xe - xs;
        juce::Path wedge;
        wedge.startNewSubPath (xs, y4);
        // The curve stays flat for the first 60 % of the width and then falls to the bottom at the
        // gap, closing back along the row's bottom edge.
        wedge.quadraticTo (xs + 0.6f * wd, y4, xe, y4 + 11.0f);
        wedge.lineTo (xs, y4 + 11.0f);
        wedge.closeSubPath();
        g.setColour (wedgeFill);
        g.fillPath (wedge);

        // A tape stop that is not a number counts as 0 beats, so the text shows two decimals.
        const double chosen = std::isfinite (s.tapeStop) ? s.tapeStop : 0.0;
        g.setColour (juce::Colours::white);
        g.setFont (ui::text (8.5f, true));
        g.drawFittedText (tapeStopText (chosen, span.tail), juce::Rectangle<float> (xs, y4, wd, 11.0f).toNearestInt(),
                          juce::Justification::centred, 1, 0.6f);
    }

    // 5. What the empty rows do.
    if (! anyCell && span.tail <= 0.0)
    {
        // The hint shows only when the rows show nothing: no cells and no tape-stop wedge.
        g.setColour (theme.dimTextColour());
        g.setFont (ui::text (9.5f, false));
        g.drawText ("GLITCH  -  left drag: add  -  right click: delete  -  right drag: erase  -  drag a right edge: length  -  dot: row on / off  -  right click: presets",
                    juce::Rectangle<float> (96.0f, B + 14.0f, std::max (f.w - 16.0f, 0.0f), 15.0f), juce::Justification::centredLeft, true);
    }

    // 6. The hit row.
    const auto accent = theme.accentColour();
    const bool effect = processor.isEffectEdition();
    const bool midiOnly = midiOnlyShown();
    const auto hitRow = layout.hitRow();
    ui::fillRoundedRectangle (g, hitRow, 3.0f, alpha (theme.windowColour(), 0x99), layer.canvas());

    if (midiOnly)
    {
        g.setColour (theme.dimTextColour());
        g.setFont (ui::text (9.5f, true));
        g.drawText ("MIDI ONLY  -  your MIDI notes play the one-shots (C3 = their own pitch), the pattern is off",
                    juce::Rectangle<float> (plotX + 8.0f, hitRow.getY(), std::max (f.w - 16.0f, 0.0f), hitRow.getHeight()), juce::Justification::centredLeft, true);
    }
    else if (! effect || (pattern == ratePattern && ! hits.empty()))
    {
        // Hits at or past the drop gap are skipped; the 1e-9 margin also drops a hit exactly on
        // the gap's start. A gap that is not a number counts as none.
        const double played = beats - (std::isfinite (gapBeats) ? gapBeats : 0.0) - 1e-9;
        // Tick width is 0.2 of the pixels per beat, kept within 1.5..3 px: 10 px per beat gives 2
        // px.
        const float tw = std::max (std::min (0.2f * f.ppb, 3.0f), 1.5f);
        for (const auto& h : hits)
        {
            if (! (h.time < played))
                continue;
            const float hx = f.xOfBeat (h.time, beats);
            // A velocity that is not a number draws at full height.
            const float velocity = std::isfinite (h.velocity) ? std::clamp (h.velocity, 0.0f, 1.0f) : 1.0f;
            // Heights run from 8.1 px at velocity 0 to 18 px at velocity 1, rising from 20 px
            // below the row's top.
            const float bh = (0.55f * velocity + 0.45f) * 18.0f;

            // A note with a length gets a bar cut off at the end of the build, with a 3 px end
            // cap.
            if (h.duration > 1e-6)
            {
                const float xe = f.xOfBeat (std::min (h.time + h.duration, beats), beats);
                g.setColour (alpha (accent, 0x59));
                g.fillRoundedRectangle (hx, hitRow.getY() + 3.0f, xe - hx, 17.0f, 2.0f);
                g.setColour (accent);
                g.drawRoundedRectangle (hx, hitRow.getY() + 3.0f, xe - hx, 17.0f, 2.0f, 1.0f);
                g.fillRect (juce::Rectangle<float> (xe - 3.0f, hitRow.getY() + 3.0f, 3.0f, 17.0f));
            }

            g.setColour (alpha (accent, 0xE6));
            g.fillRect (juce::Rectangle<float> (hx, hitRow.getY() + 20.0f - bh, tw, bh));
        }
    }

    g.setColour (alpha (accent, 0x2E));
    g.fillRoundedRectangle (layout.hitLabel(), 3.0f);
    g.setColour (accent);
    g.setFont (ui::text (9.0f, true));
    g.drawFittedText (hitCaption(), juce::Rectangle<float> (18.0f, std::round (hitRow.getY()), 62.0f, hitRow.getHeight()).toNearestInt(),
                      juce::Justification::centredLeft, 1, 0.7f);

    // 7. Edited hits of the pattern and length in use.
    std::shared_ptr<const ql::CustomPattern> custom;
    {
        const auto held = processor.lockState();
        custom = processor.customPattern;
    }
    const auto now = processor.makeSettings();
    // The mark shows only when the edited pattern has the same pattern and bar count as the
    // current settings, and never in MIDI only mode.
    if (custom != nullptr && custom->pattern == now.pattern && custom->bars == now.bars && ! midiOnly)
    {
        g.setFont (ui::text (10.0f, true));
        // Lanes with their scale along the plot's right edge keep it readable; the line passes
        // under the mark, not through it.
        const bool scaleRight = f.lane == ql::lanePitch || f.lane == ql::laneWidth || f.lane == ql::laneLfoRate || f.lane == ql::laneHitRate;
        // The label is moved left by the scale's width on lanes whose scale sits along the plot's
        // right edge.
        const float x = f.right - 120.0f - (scaleRight ? scaleWidth : 0.0f);
        ui::drawPlotLabel (g, "PATTERN EDITED", { x, B - 16.0f, 116.0f, 14.0f }, juce::Justification::centredRight, accent,
                           alpha (theme.panelColour(), 0xD9));
    }
}
