// The sidechain curve editor: tools, shape grid, menu and painting.
#include "editor/ShaperEditor.h"

#include "engine/LaneShapes.h"
#include "engine/Settings.h"
#include "processor/PluginProcessor.h"
#include "ui/ColourTables.h"
#include "ui/Fonts.h"
#include "ui/Look.h"
#include "ui/Modifiers.h"
#include "ui/RoundedFill.h"

#include <cmath>

namespace
{
constexpr int samples = ql::shaperResolution;
// The plot's top-left corner. plotArea takes 24 px from the width and 20 from the height, so the
// plot keeps a 12 px margin at each side and a 10 px margin at the top and bottom.
constexpr float plotLeft = 12.0f, plotTop = 10.0f;
// The shape grid's panel starts 10 px inside the plot. gridGeometry takes a further 20 px from
// each size, so the panel keeps 10 px inside the plot on every side.
constexpr float gridLeft = 22.0f, gridTop = 20.0f;
constexpr int gridColumns = 7;
constexpr int transformShift = 16; // Shift Left / Right move a 16th of the cycle

// NaN and infinities become 0, which is silent. Finite values are clamped to 0..1, so 1.3 becomes
// 1 and -0.2 becomes 0.
float finiteClamped (float v) noexcept
{
    return std::isfinite (v) ? juce::jlimit (0.0f, 1.0f, v) : 0.0f;
}

juce::Colour brightened (juce::Colour c)
{
    // Each channel keeps its distance from 255 divided by 1.35, so it moves toward white while
    // alpha stays. For example, 120 becomes 255 - 135 / 1.35 = 155.
    const auto up = [] (juce::uint8 v) { return (juce::uint8) (255.0 - (255.0 - v) / 1.35); };
    return juce::Colour (up (c.getRed()), up (c.getGreen()), up (c.getBlue()), c.getAlpha());
}

// gw and gh are the panel's size, cw and ch one cell's size, and count the number of visible
// shapes.
struct GridGeometry
{
    float gw, gh, cw, ch;
    int count;
};

GridGeometry gridGeometry (int width, int height)
{
    const auto& shapes = ql::visibleShapes();
    const int count = (int) shapes.size();
    // The row count rounds up and is never below 1. With 29 shapes, (29 + 6) / 7 gives 5 rows.
    const int rows = std::max (1, (count + gridColumns - 1) / gridColumns);
    // Width and height lose the plot's 24/20 px and then 20 more, and neither goes below zero. A
    // width of 400 gives gw 356.
    const float gw = (float) std::max (std::max (width - 24, 0) - 20, 0);
    const float gh = (float) std::max (std::max (height - 20, 0) - 20, 0);
    // The 8 px are the 4 px margins on each side that shapeAt and paintShapeGrid assume. With gw
    // 356 a cell is (356 - 8) / 7, about 49.7 px wide.
    return { gw, gh, (gw - 8.0f) / (float) gridColumns, (gh - 8.0f) / (float) rows, count };
}
} // namespace

ShaperEditor::ShaperEditor (QuillonAudioProcessor& p) : layer (ui::LayerCache::attach (*this)), processor (p)
{
    setMouseCursor (juce::MouseCursor::CrosshairCursor);

    // The POINTS tool reads its point list through this callback and writes it back through
    // setPoints.
    points.getPoints = [this]
    {
        // The list last set stays while the band still plays what it rendered, so points do not
        // jump to a refit while they are being edited.
        const int b = editBand();
        // The cache holds only while the band number and every sample equal what setPoints last
        // wrote. The comparison is exact, so any other write to the band drops back to a fresh
        // fit: a stroke, a shape, a transform, or a change of band.
        bool same = cachedBand == b;
        for (int i = 0; same && i < samples; ++i)
            same = processor.shaperCurve[(size_t) b][(size_t) i].load() == cachedSamples[(size_t) i];
        if (same)
            return cachedPoints;

        // This copies the band's live curve and fits points to it; the fit is not cached.
        std::vector<float> values ((size_t) samples);
        for (int i = 0; i < samples; ++i)
            values[(size_t) i] = processor.shaperCurve[(size_t) b][(size_t) i].load();
        return QuillonAudioProcessor::fitPoints (values);
    };
    points.setPoints = [this] (const std::vector<MiniPoints::Point>& list)
    {
        // renderPoints works on a copy, and that copy is the list the cache keeps afterwards.
        auto sorted = list;
        const auto values = QuillonAudioProcessor::renderPoints (sorted, samples);
        const int b = editBand();
        // The loop is bounded by both counts, so a render shorter than the curve leaves the
        // remaining samples as they were.
        for (int i = 0; i < samples && i < (int) values.size(); ++i)
        {
            // The cached sample is the clamped value, the same value that goes to the processor,
            // so the exact comparison in getPoints can match it.
            cachedSamples[(size_t) i] = finiteClamped (values[(size_t) i]);
            store (b, i, cachedSamples[(size_t) i]);
        }
        cachedPoints = std::move (sorted);
        cachedBand = b;
        // -1 drops the classic preset index. ShaperList then stops lighting the classic row.
        processor.setShaperIndex (-1);
        repaint();
        changed();
    };
    // A right click on empty plot under POINTS opens the same menu of shapes and transforms.
    points.onEmptyRightClick = [this] { showShapeMenu(); };
}

ShaperEditor::~ShaperEditor() = default;

//==============================================================================
int ShaperEditor::editBand() const
{
    // With multiband on, an out-of-range band is clamped, so 5 edits the last band. With it off,
    // every edit goes to band 0.
    return processor.isParameterOn ("scMulti") ? juce::jlimit (0, ql::numBands - 1, band) : 0;
}

juce::Rectangle<float> ShaperEditor::plotArea() const noexcept
{
    return { plotLeft, plotTop, (float) std::max (getWidth() - 24, 0), (float) std::max (getHeight() - 20, 0) };
}

int ShaperEditor::sampleAt (float x) const noexcept
{
    const double w = plotArea().getWidth();
    if (w <= 0.0 || ! std::isfinite (x))
        return 0;
    // x maps to a sample by truncation. With a 376 px plot and 256 samples, x = 200 gives (188 /
    // 376) * 256 = 128. Positions left or right of the plot clamp to the first or last sample. An
    // empty plot or a non-finite x gives 0.
    const double k = std::trunc ((x - plotLeft) / w * samples);
    return (int) juce::jlimit (0.0, (double) samples - 1, k);
}

float ShaperEditor::valueAt (float y) const noexcept
{
    const auto plot = plotArea();
    if (plot.getHeight() <= 0.0f || ! std::isfinite (y))
        return 0.0f;
    // The plot's bottom edge is 0 (silent) and its top is 1. Positions above or below clamp to
    // those ends; an empty plot or a non-finite y gives 0.
    return juce::jlimit (0.0f, 1.0f, (plot.getBottom() - y) / plot.getHeight());
}

void ShaperEditor::store (int b, int sample, float value)
{
    // Band and value are sanitised again here, so every edit path hands the processor a valid band
    // and a value in 0..1.
    processor.storeShaperValue (juce::jlimit (0, ql::numBands - 1, b), sample, finiteClamped (value));
}

void ShaperEditor::changed()
{
    if (onChange)
        onChange();
}

//==============================================================================
void ShaperEditor::write (juce::Point<float> from, juce::Point<float> to)
{
    // POINTS edits go through points.setPoints, never through this method.
    if (tool == toolPoints)
        return;

    const int b = editBand();
    if (tool == toolStep)
    {
        // A grid below 1 counts as a single step.
        const int steps = std::max (1, grid);
        const double w = plotArea().getWidth();
        // The step cell is chosen from the release-side position alone. A non-finite x or an empty
        // plot picks cell 0.
        const double at = w > 0.0 && std::isfinite (to.x) ? std::trunc (steps * (to.x - plotLeft) / w) : 0.0;
        const int cell = (int) juce::jlimit (0.0, (double) steps - 1, at);
        const float value = valueAt (to.y);
        // The integer division keeps the cells contiguous and covering every sample. With grid 16
        // and 256 samples, cell 3 fills samples 48..63.
        for (int i = cell * samples / steps; i < (cell + 1) * samples / steps; ++i)
            store (b, i, value);
    }
    else
    {
        int lo = sampleAt (from.x), hi = sampleAt (to.x);
        float yLo = from.y, yHi = to.y;
        // When both positions fall on one sample, only the end position's height is written.
        if (lo == hi)
        {
            store (b, lo, valueAt (to.y));
        }
        else
        {
            // The ends are swapped as pairs, so the loop runs left to right and still joins the
            // right heights.
            if (lo > hi)
            {
                std::swap (lo, hi);
                std::swap (yLo, yHi);
            }
            // The pointer height is interpolated linearly across samples. From sample 10 at y 100
            // to sample 14 at y 60, sample 12 takes y 80.
            for (int k = lo; k <= hi; ++k)
                store (b, k, valueAt (yLo + (float) (k - lo) / (float) (hi - lo) * (yHi - yLo)));
        }
    }

    // onChange is not called here. The gesture calls it on release.
    processor.setShaperIndex (-1);
    repaint();
}

void ShaperEditor::fillShape (int shape)
{
    const int b = editBand();
    for (int i = 0; i < samples; ++i)
        store (b, i, ql::shapeValue (shape, (float) i / (float) (samples - 1), 1));
    processor.setShaperIndex (-1);
    repaint();
}

void ShaperEditor::transform (int op)
{
    // An op outside the known transforms leaves the curve untouched.
    if (op < 0 || op >= ql::numCurveTransforms)
        return;

    const int b = editBand();
    // The transform works on a copy of the band's curve. Its result is written back through store,
    // so it is clamped and made finite.
    std::vector<float> curve ((size_t) samples);
    for (int i = 0; i < samples; ++i)
        curve[(size_t) i] = processor.shaperCurve[(size_t) b][(size_t) i].load();
    ql::transformCurve (curve, op, transformShift);
    for (int i = 0; i < samples && i < (int) curve.size(); ++i)
        store (b, i, curve[(size_t) i]);
    processor.setShaperIndex (-1);
    processor.lanesEdited();
    repaint();
}

//==============================================================================
juce::Rectangle<float> ShaperEditor::shapePanel() const noexcept
{
    // This is the same rectangle that paintShapeGrid fills, so hit tests and drawing agree.
    const auto geo = gridGeometry (getWidth(), getHeight());
    return { gridLeft, gridTop, geo.gw, geo.gh };
}

int ShaperEditor::shapeAt (juce::Point<float> at) const noexcept
{
    const auto geo = gridGeometry (getWidth(), getHeight());
    // Positions outside the panel pick nothing.
    if (! (at.x >= gridLeft && at.x < gridLeft + geo.gw && at.y >= gridTop && at.y < gridTop + geo.gh))
        return -1;
    // A panel too small to hold cells picks nothing.
    if (geo.cw <= 0.0f || geo.ch <= 0.0f)
        return -1;

    // Toward zero, so the 4 px margins at the left and top count as the first column and row.
    const int column = (int) std::trunc ((at.x - 26.0f) / geo.cw);
    const int row = (int) std::trunc ((at.y - 24.0f) / geo.ch);
    // Cells are numbered row by row, 7 per row: row 2, column 3 is index 17. Empty cells in the
    // last row are past count and return -1.
    const int index = row * gridColumns + column;
    if (column < 0 || column >= gridColumns || row < 0 || index >= geo.count)
        return -1;
    // The result is a shape number taken from visibleShapes, not the cell's position.
    return ql::visibleShapes()[(size_t) index];
}

ContextMenu<ShaperEditor::ShapeMenuHandler> ShaperEditor::buildShapeMenu()
{
    juce::PopupMenu shapes;
    for (const int s : ql::visibleShapes())
        shapes.addItem (s + 1, ql::shapeNames[s]);

    // The handler holds a SafePointer, so an answer that arrives after the editor is gone is
    // dropped.
    ContextMenu<ShapeMenuHandler> built { {}, { this } };
    built.menu.addSubMenu ("Shape", shapes);
    for (int op = 0; op < ql::numCurveTransforms; ++op)
        built.menu.addItem (transformIdBase + op, ql::transformNames[op]);
    return built;
}

void ShaperEditor::ShapeMenuHandler::operator() (int id) const
{
    if (editor != nullptr)
        editor->shapeMenuChosen (id);
}

void ShaperEditor::shapeMenuChosen (int result)
{
    // Shape ids are checked against every lane shape, not only the visible ones.
    if (result >= transformIdBase && result < transformIdBase + ql::numCurveTransforms)
        transform (result - transformIdBase);
    else if (result >= 1 && result <= ql::numLaneShapes)
        fillShape (result - 1);

    // A dismissed menu (0) changes nothing but still repaints and reports a change.
    repaint();
    changed();
}

void ShaperEditor::showShapeMenu()
{
    showAtMouse (buildShapeMenu(), this);
}

//==============================================================================
void ShaperEditor::mouseDown (const juce::MouseEvent& e)
{
    // Each press starts with no gesture in progress.
    lineDrag = false;
    pointsActive = false;
    stroke = false;

    // While the grid is open, any press closes it. A press on a shape also fills the band with it;
    // a press elsewhere fills nothing.
    if (shapesOpen)
    {
        const int shape = shapeAt (e.position);
        if (shape >= 0)
            fillShape (shape);
        shapesOpen = false;
        repaint();
        changed();
        return;
    }

    if (tool == toolPoints)
    {
        // The points get the current grid before the press. pointsActive records whether they took
        // it, so drag and release are routed to them.
        points.gridSteps = grid;
        pointsActive = points.mouseDown (e, plotArea());
        repaint();
        return;
    }

    // A secondary click draws nothing under DRAW, LINE or STEP.
    if (ui::isSecondaryClick (e.mods))
        return;

    dragStart = dragLast = e.position;
    // LINE only records its start here and writes on release. DRAW and STEP write the pressed spot
    // at once.
    lineDrag = tool == toolLine;
    stroke = ! lineDrag;
    if (stroke)
        write (e.position, e.position);
}

void ShaperEditor::mouseDrag (const juce::MouseEvent& e)
{
    if (pointsActive)
    {
        points.mouseDrag (e, plotArea());
        return;
    }

    if (tool == toolPoints || shapesOpen || ui::isSecondaryClick (e.mods))
        return;

    // During a LINE drag only the preview's end moves; paintStill draws it from dragStart to
    // dragLast.
    if (lineDrag)
    {
        dragLast = e.position;
        repaint();
    }
    else if (stroke)
    {
        // From the last position, so a fast stroke leaves no gaps.
        write (dragLast, e.position);
        dragLast = e.position;
    }
}

void ShaperEditor::mouseUp (const juce::MouseEvent& e)
{
    // A LINE is written in one piece, from press to release.
    if (pointsActive)
        points.mouseUp (e, plotArea());
    else if (lineDrag)
        write (dragStart, e.position);

    // onChange fires after every release, even when nothing was written.
    lineDrag = false;
    pointsActive = false;
    stroke = false;
    repaint();
    changed();
}

void ShaperEditor::mouseDoubleClick (const juce::MouseEvent& e)
{
    // A double click works only under POINTS, with the grid closed and the points bound.
    if (tool != toolPoints || shapesOpen || ! points.getPoints)
        return;
    if (points.mouseDoubleClick (e, plotArea()))
        repaint();
}

//==============================================================================
void ShaperEditor::paint (juce::Graphics& g)
{
    // The still picture is drawn through the layer. The playhead and the two scale words are
    // painted fresh each time over it.
    layer.draw (g, [this] (juce::Graphics& still) { paintStill (still); });

    // Over the picture: the playhead, and the scale's words on top of it.
    const auto& theme = ui::themeOf (*this);
    const auto plot = plotArea();
    paintPlayhead (g);
    g.setColour (theme.dimTextColour());
    g.setFont (ui::text (10.0f, true));
    // "100%" labels the plot's top line and "silent" its bottom.
    g.drawText ("100%", juce::Rectangle<float> (16.0f, 12.0f, plot.getWidth(), 12.0f), juce::Justification::centredLeft);
    g.drawText ("silent", juce::Rectangle<float> (16.0f, plot.getHeight() - 6.0f, plot.getWidth(), 14.0f),
                juce::Justification::centredLeft);
}

void ShaperEditor::paintStill (juce::Graphics& g)
{
    const auto& theme = ui::themeOf (*this);
    const auto plot = plotArea();

    g.setColour (theme.windowColour().withAlpha ((juce::uint8) 0xA6));
    ui::fillRoundedRectangle (g, getLocalBounds().toFloat(), 8.0f);

    paintGrid (g, plot);

    const bool multiband = processor.isParameterOn ("scMulti");
    // With multiband off, the curve takes the last band's colour, not band 0's.
    const auto colour = ui::bandColour (multiband ? editBand() : ql::numBands - 1);
    paintCurve (g, plot, colour);

    if (lineDrag)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xCC));
        g.drawLine ({ dragStart, dragLast }, 1.5f);
    }

    // The points are hidden while the shape grid covers the plot.
    if (tool == toolPoints && ! shapesOpen)
    {
        points.gridSteps = grid;
        points.paint (g, plot, colour, theme);
    }

    // The grid is painted last, over the curve and the points.
    if (shapesOpen)
        paintShapeGrid (g, colour);
}

void ShaperEditor::paintGrid (juce::Graphics& g, juce::Rectangle<float> plot) const
{
    const auto& theme = ui::themeOf (*this);
    const auto outline = theme.outlineColour();
    const auto strong = brightened (outline);
    const float w = plot.getWidth(), h = plot.getHeight();

    if (h > 0.0f)
    {
        const int steps = std::max (1, grid);
        for (int i = 0; i <= steps; ++i)
        {
            g.setColour (i % 4 == 0 ? strong : outline);
            g.fillRect (std::trunc (plotLeft + (float) i * w / (float) steps), plotTop, 1.0f, h);
        }
    }

    if (w > 0.0f)
    {
        g.setColour (outline);
        // These are three level lines, at 25%, 50% and 75% of the height.
        for (int k = 1; k <= 3; ++k)
            g.fillRect (plotLeft, std::trunc (plotTop + h * (float) k / 4.0f), w, 1.0f);
    }
}

void ShaperEditor::paintCurve (juce::Graphics& g, juce::Rectangle<float> plot, juce::Colour colour) const
{
    const int b = editBand();
    const float w = plot.getWidth(), h = plot.getHeight();

    juce::Path line;
    line.preallocateSpace (3 * (samples + 4));
    // There are samples + 1 vertices: the last sample is repeated at the right edge, so it spans
    // its full width like the others.
    for (int i = 0; i <= samples; ++i)
    {
        const float v = finiteClamped (processor.shaperCurve[(size_t) b][(size_t) std::min (i, samples - 1)].load());
        const juce::Point<float> p { plotLeft + (float) i * w / (float) samples, plotTop + h - v * h };
        if (i == 0)
            line.startNewSubPath (p);
        else
            line.lineTo (p);
    }

    // The fill follows the curve, then closes along the plot's bottom edge.
    auto fill = line;
    fill.lineTo (plotLeft + w, plotTop + h);
    fill.lineTo (plotLeft, plotTop + h);
    fill.closeSubPath();
    g.setGradientFill (juce::ColourGradient (colour.withAlpha ((juce::uint8) 0x40), 0.0f, plotTop,
                                             colour.withAlpha ((juce::uint8) 0x05), 0.0f, plotTop + h, false));
    g.fillPath (fill);

    // A wide translucent stroke under a thin solid one gives the line a glow.
    g.setColour (colour.withAlpha ((juce::uint8) 0x40));
    g.strokePath (line, juce::PathStrokeType (7.0f));
    g.setColour (colour);
    g.strokePath (line, juce::PathStrokeType (2.5f));
}

void ShaperEditor::paintShapeGrid (juce::Graphics& g, juce::Colour colour) const
{
    const auto& theme = ui::themeOf (*this);
    const auto geo = gridGeometry (getWidth(), getHeight());
    const juce::Rectangle<float> panel { gridLeft, gridTop, geo.gw, geo.gh };

    g.setColour (theme.windowColour().withAlpha ((juce::uint8) 0xF5));
    g.fillRoundedRectangle (panel, 6.0f);
    g.setColour (colour.withAlpha ((juce::uint8) 0x99));
    g.drawRoundedRectangle (panel, 6.0f, 1.0f);

    const auto& shapes = ql::visibleShapes();
    // The preview area is the cell minus its 6 px inset and 12 px of padding across. Down, it
    // loses 8 px of padding and the 14 px name strip.
    const float pw = std::max (geo.cw - 6.0f - 12.0f, 0.0f);
    const float ph = std::max (std::max (geo.ch - 6.0f - 8.0f, 0.0f) - 14.0f, 0.0f);
    g.setFont (ui::text (9.0f, true));

    for (int k = 0; k < geo.count; ++k)
    {
        // 29 and 27 are the grid's 4 px margin plus a 3 px inset. Each cell is 6 px smaller than
        // its slot, which leaves 3 px on each side.
        const float x = 29.0f + (float) (k % gridColumns) * geo.cw;
        const float y = 27.0f + (float) (k / gridColumns) * geo.ch;
        const juce::Rectangle<float> cell { x, y, std::max (geo.cw - 6.0f, 0.0f), std::max (geo.ch - 6.0f, 0.0f) };
        g.setColour (theme.panelColour());
        g.fillRoundedRectangle (cell, 4.0f);
        g.setColour (theme.outlineColour());
        g.drawRoundedRectangle (cell, 4.0f, 1.0f);

        const int shape = shapes[(size_t) k];
        juce::Path preview;
        // 49 vertices sample the shape over one cycle.
        for (int j = 0; j <= 48; ++j)
        {
            const float t = (float) j / 48.0f;
            const float v = finiteClamped (ql::shapeValue (shape, t, 1));
            const juce::Point<float> p { x + 6.0f + t * pw, y + 4.0f + ph - v * ph };
            if (j == 0)
                preview.startNewSubPath (p);
            else
                preview.lineTo (p);
        }
        g.setColour (colour);
        g.strokePath (preview, juce::PathStrokeType (1.4f));

        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xD9));
        // The name sits in the cell's bottom strip and may shrink to 60% to fit on one line.
        g.drawFittedText (ql::shapeNames[shape],
                          juce::Rectangle<float> (x + 2.0f, y + geo.ch - 6.0f - 14.0f, std::max (geo.cw - 10.0f, 0.0f), 14.0f)
                              .toNearestInt(),
                          juce::Justification::centred, 1, 0.6f);
    }
}

std::optional<juce::Rectangle<float>> ShaperEditor::playheadLine (double ppq) const
{
    const auto plot = plotArea();
    if (plot.getHeight() <= 0.0f || ! std::isfinite (ppq))
        return std::nullopt;

    // An out-of-range scLen choice is clamped into the table of cycle lengths in beats.
    const int index = juce::jlimit (0, (int) ql::scLengthBeats.size() - 1, processor.choiceOf ("scLen"));
    const double cycle = ql::scLengthBeats[(size_t) index];
    const double turns = ppq / cycle;
    // The fractional part of the turns gives the position within the cycle. With a 4-beat cycle,
    // ppq 10 gives 2.5 turns, which puts the playhead halfway across. Because floor is used, ppq
    // -1 gives 0.75, not a negative phase.
    const double phase = turns - std::floor (turns);
    return juce::Rectangle<float> (std::trunc (plotLeft + plot.getWidth() * (float) phase), plotTop, 1.0f, plot.getHeight());
}

void ShaperEditor::followPlayhead (bool running, double ppq)
{
    // When stopped, the new line is nullopt, so only the old one is repainted away.
    layer.movePlayhead (drawnPlayhead, running ? playheadLine (ppq) : std::nullopt);
}

void ShaperEditor::paintPlayhead (juce::Graphics& g)
{
    // Each paint first clears the record, so a stopped transport leaves nothing to erase later.
    drawnPlayhead.reset();
    if (! processor.isPlaying.load())
        return;
    if (const auto line = playheadLine (processor.hostPpq.load()))
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xCC));
        g.fillRect (*line);
        // The record is widened to whole pixels plus 1, so a later repaint fully covers the
        // anti-aliased line.
        drawnPlayhead = line->getSmallestIntegerContainer().expanded (1);
    }
}
