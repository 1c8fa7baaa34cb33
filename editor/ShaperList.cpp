// The list of classic and saved sidechain shapes: rows, clicks, wheel and painting.
#include "editor/ShaperList.h"

#include "engine/ChoiceTables.h"
#include "engine/Settings.h"
#include "engine/ShaperCurves.h"
#include "engine/ShaperPresets.h"
#include "processor/PluginProcessor.h"
#include "ui/ColourTables.h"
#include "ui/Fonts.h"
#include "ui/Look.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
// Saved shapes are listed from this user folder.
const juce::String folder ("Sidechain");
constexpr int headerHeight = 26;
// Row i's top is 30 + 34 * i - scroll. Rows are 32 px high, leaving a 2 px gap that belongs to no
// row.
constexpr int firstTop = 30, rowPitch = 34, rowHeight = 32, margin = 6;
constexpr int scrollBarWidth = 8;
constexpr juce::uint32 singleBandColour = 0xFF3FD1FF;

// The classics come first in the list, then the saved files.
int numClassics() { return (int) ql::shaperPresets().size(); }
} // namespace

ShaperList::ShaperList (QuillonAudioProcessor& p) : processor (p)
{
    scrollBar.setAutoHide (true);
    scrollBar.addListener (this);
    addAndMakeVisible (scrollBar); // shows itself only while the rows do not all fit
    rescan();
}

ShaperList::~ShaperList()
{
    // The listener is removed because the list registered itself on the bar.
    scrollBar.removeListener (this);
}

void ShaperList::rescan()
{
    // The file list may shrink, so updateScrollBar clamps the scroll again.
    files = QuillonAudioProcessor::userParts (folder);
    updateScrollBar();
    repaint();
}

void ShaperList::resized()
{
    scrollBar.setBounds (getWidth() - scrollBarWidth - 1, headerHeight, scrollBarWidth, std::max (getHeight() - headerHeight, 0));
    updateScrollBar();
}

void ShaperList::lookAndFeelChanged()
{
    // The thumb in the theme's dim text, so it shows on the panel in every theme.
    const auto& theme = ui::themeOf (*this);
    scrollBar.setColour (juce::ScrollBar::thumbColourId, theme.dimTextColour().withAlpha ((juce::uint8) 0xB2));
    scrollBar.setColour (juce::ScrollBar::trackColourId, theme.windowColour().withAlpha ((juce::uint8) 0x99));
}

int ShaperList::rowsRight() const noexcept
{
    // The rows end a margin from the right edge, plus the bar and a 2 px gap while the bar shows.
    return getWidth() - margin - (scrollBar.isVisible() ? scrollBarWidth + 2 : 0);
}

void ShaperList::updateScrollBar()
{
    const int content = firstTop + rowPitch * numRows();
    // The range is never smaller than the visible height. With 8 rows the content is 30 + 272 =
    // 302 px.
    scrollBar.setRangeLimits (0.0, (double) std::max (content, getHeight()), juce::dontSendNotification);
    scrollTo (scroll);
}

void ShaperList::scrollTo (float position)
{
    const float end = (float) std::max (firstTop + rowPitch * numRows() - getHeight(), 0);
    // The scroll stays between 0 and content minus height. With 302 px of content and a 200 px
    // view, it goes up to 102; a non-finite position resets it to 0.
    scroll = std::isfinite (position) ? std::clamp (position, 0.0f, end) : 0.0f;
    // No notification is sent, so setting the bar does not call scrollBarMoved back.
    scrollBar.setCurrentRange ((double) scroll, (double) getHeight(), juce::dontSendNotification);
    repaint();
}

void ShaperList::scrollBarMoved (juce::ScrollBar*, double newRangeStart)
{
    scrollTo ((float) newRangeStart);
}

void ShaperList::curvesEdited()
{
    // Once the curves are edited, the loaded saved shape stops being lit.
    if (pickedLoaded)
    {
        pickedLoaded = false;
        repaint();
    }
}

int ShaperList::numRows() const noexcept
{
    return numClassics() + files.size();
}

juce::Rectangle<int> ShaperList::rowBounds (int row) const noexcept
{
    const int top = (int) std::floor ((float) (firstTop + rowPitch * row) - scroll);
    return { margin, top, std::max (rowsRight() - margin, 0), rowHeight };
}

int ShaperList::rowAt (juce::Point<float> at) const noexcept
{
    // The header band never selects, nor do the margins beside the rows.
    if (! (at.x >= (float) margin && at.x < (float) rowsRight() && at.y > (float) headerHeight))
        return -1;

    // A point that falls in the gap between rows matches no row.
    for (int i = 0; i < numRows(); ++i)
    {
        const float top = (float) (firstTop + rowPitch * i) - scroll;
        if (at.y >= top && at.y < top + (float) rowHeight)
            return i;
    }
    return -1;
}

void ShaperList::applyRow (int row)
{
    const int classics = numClassics();
    if (row >= 0 && row < classics)
    {
        processor.applyShaperPreset (row);
    }
    else if (row >= classics && row < numRows())
    {
        picked = files[row - classics];
        // A row is lit only if the load succeeded.
        pickedLoaded = processor.loadShapePart (picked);
    }
    else
    {
        // An out-of-range row does nothing at all: no repaint and no onChange.
        return;
    }

    repaint();
    if (onChange)
        onChange();
}

bool ShaperList::isHighlighted (int row) const
{
    int applied = -1;
    {
        // The host's state thread may be restoring it.
        const auto lock = processor.lockState();
        // The index is read under the state lock.
        applied = processor.shaperIndex;
    }

    const int classics = numClassics();
    // A classic row is lit when the applied index is that row; a negative row is never lit.
    if (row < classics)
        return row >= 0 && applied == row;
    // A saved row is lit only when no classic is applied, the last load succeeded, and its file is
    // the one picked.
    return row < numRows() && applied < 0 && pickedLoaded && files[row - classics] == picked;
}

void ShaperList::mouseUp (const juce::MouseEvent& e)
{
    // Only a release over a row applies it; a release elsewhere gives -1 and is ignored.
    applyRow (rowAt (e.position));
}

void ShaperList::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (! std::isfinite (wheel.deltaY))
        return;

    // One wheel unit moves 120 px. A positive deltaY lowers scroll, moving toward the first rows.
    scrollTo (scroll - 120.0f * wheel.deltaY);
}

//==============================================================================
void ShaperList::paint (juce::Graphics& g)
{
    const auto& theme = ui::themeOf (*this);
    const int w = getWidth(), h = getHeight();

    g.setColour (theme.dimTextColour());
    g.setFont (ui::text (10.0f, true));
    g.drawText ("CLASSIC SHAPES - one click", juce::Rectangle<int> (8, 0, std::max (w - 16, 0), std::min (h, 24)),
                juce::Justification::centredLeft, true);

    // The rows are clipped below the header, so rows that scroll up vanish under the heading.
    g.reduceClipRegion (0, headerHeight, w, std::max (h - headerHeight, 0));

    const int classics = numClassics();
    for (int i = 0; i < numRows(); ++i)
    {
        const int top = (int) std::floor ((float) (firstTop + rowPitch * i) - scroll);
        // Rows wholly above the header or below the bottom are skipped.
        if (top + rowHeight < headerHeight || top > h)
            continue;

        const bool lit = isHighlighted (i);
        const auto row = rowBounds (i).toFloat();
        g.setColour (lit ? theme.accentColour().withAlpha ((juce::uint8) 0x40) : theme.windowColour().withAlpha ((juce::uint8) 0x99));
        g.fillRoundedRectangle (row, 5.0f);
        g.setColour (lit ? theme.accentColour() : theme.outlineColour());
        g.drawRoundedRectangle (row, 5.0f, 1.0f);

        if (i < classics)
            paintClassic (g, i, top, lit);
        else
            paintSaved (g, files[i - classics], top, lit);
    }
}

juce::Colour ShaperList::subLabelColour (bool lit) const
{
    // On a lit row (the accent's tint) the dim text would sink into the tint.
    return lit ? juce::Colours::white.withAlpha ((juce::uint8) 0xB2) : ui::themeOf (*this).dimTextColour();
}

void ShaperList::paintClassic (juce::Graphics& g, int preset, int top, bool lit) const
{
    const auto& record = ql::shaperPresets()[(size_t) preset];
    const int w = rowsRight() + margin; // the texts end where the rows do

    std::array<std::array<float, ql::shaperResolution>, ql::numBands> curves {};
    ql::shaperCurves (preset, curves);

    const float tw = (float) std::min (std::max (w - 24, 0), 70);
    // A multiband classic draws each band; a single-band one draws only band 0. Multiband bands
    // under 0.01 depth are left out.
    for (int b = 0; b < (record.multi ? ql::numBands : 1); ++b)
    {
        const float depth = record.depth[b];
        if (record.multi && depth < 0.01f)
            continue;

        juce::Path line;
        for (int k = 0; k <= 32; ++k)
        {
            // The preview uses 33 vertices, one every 8 samples, clamped to the last sample.
            const float c = curves[(size_t) b][(size_t) std::min (8 * k, ql::shaperResolution - 1)];
            // Depth scales how far the curve dips: c 0.2 with depth 0.5 gives 0.6.
            const float gain = 1.0f - (1.0f - c) * depth;
            // The preview is at most 70 px wide. Gain 1 sits 5 px below the row's top and gain 0
            // at 27 px.
            const juce::Point<float> p { 12.0f + (float) k * tw / 32.0f, (float) top + 27.0f - 22.0f * gain };
            if (k == 0)
                line.startNewSubPath (p);
            else
                line.lineTo (p);
        }
        g.setColour (record.multi ? ui::bandColour (b) : juce::Colour (singleBandColour));
        g.strokePath (line, juce::PathStrokeType (1.4f));
    }

    g.setColour (juce::Colours::white);
    g.setFont (ui::text (11.5f, true));
    g.drawFittedText (record.name, { 90, top, std::max (w - 180, 0) + 70, 20 }, juce::Justification::bottomLeft, 1, 0.7f);

    // An out-of-range scLen in a record is clamped into the name table.
    const auto length = ql::scLengthNames[(size_t) juce::jlimit (0, (int) ql::scLengthNames.size() - 1, record.scLen)];
    g.setColour (subLabelColour (lit));
    g.setFont (ui::text (9.0f, true));
    g.drawText (juce::String (record.category).toUpperCase() + "  -  " + length, juce::Rectangle<int> (90, top + 18, std::max (w - 96, 0), 14),
                juce::Justification::topLeft, true);
}

void ShaperList::paintSaved (juce::Graphics& g, const juce::File& file, int top, bool lit) const
{
    const int w = rowsRight() + margin; // the texts end where the rows do

    g.setColour (juce::Colours::white);
    g.setFont (ui::text (11.5f, true));
    // The file name without its extension is shown as the shape's title.
    g.drawFittedText (file.getFileNameWithoutExtension(), { 16, top, std::max (w - 32, 0), 20 }, juce::Justification::bottomLeft, 1, 0.7f);

    g.setColour (subLabelColour (lit));
    g.setFont (ui::text (9.0f, true));
    g.drawText ("MY SHAPE", juce::Rectangle<int> (16, top + 18, std::max (w - 22, 0), 14), juce::Justification::topLeft, false);
}
