// Where everything sits: the top strip, the pages, the BUILD page's upper band and knob row.
// All sizes are whole pixels; every piece is cut from what is left, so no size goes below 0.

#include "editor/PluginEditor.h"

#include "processor/PluginProcessor.h"

namespace
{
using Rect = juce::Rectangle<int>;

/** Tab widths from the right end of the strip: SETUP, SIDECHAIN, FX, MOD, LFO, PATTERN, BUILD. */
constexpr int tabWidths[] { 56, 84, 36, 44, 40, 70, 56 };

/** A caption line above a control, both cut from the top of a cell. */
void placeCaptioned (juce::Component& caption, juce::Component& control, Rect cell, int rowHeight)
{
    caption.setBounds (cell.removeFromTop (std::min (18, rowHeight)));
    control.setBounds (cell.removeFromTop (std::min (28, cell.getHeight())));
}

void placeCaptioned (ui::Combo& combo, Rect cell, int rowHeight)
{
    placeCaptioned (combo.caption, combo.box, cell, rowHeight);
}

/** A 38 px dial centred in a slot of the top strip. */
Rect dialIn (Rect slot)
{
    return { slot.getX() + (slot.getWidth() - 38) / 2, slot.getY() + (slot.getHeight() - 38) / 2, 38, 38 };
}
} // namespace

void QuillonAudioProcessorEditor::resized()
{
    // The Standalone window's notice bar may have come or gone beside the editor.
    if (auto* limits = getConstrainer())
        windowLimits.follow (*this, *limits);

    const int aw = std::max (0, getWidth() - 32);
    const int ah = std::max (0, getHeight() - 32);
    Rect area (16, 16, aw, ah);

    const int t = std::min (42, ah);
    layoutTopStrip (area.removeFromTop (t));

    const int g = std::min (10, area.getHeight());
    area.removeFromTop (g);
    for (auto* page : std::initializer_list<juce::Component*> { &patternPage, &fxPage, &sidechainPage, &setupPage, &modPage })
        page->setBounds (area);

    const int u = std::min (190, area.getHeight());
    const int pageHeight = area.getHeight();
    const auto band = area.removeFromTop (u);
    lfoPage.setBounds (band);
    layoutUpperBand (band, pageHeight);

    area.removeFromTop (std::min (10, area.getHeight()));
    laneBar.setBounds (area.removeFromTop (std::min (30, area.getHeight())));
    area.removeFromTop (std::min (6, area.getHeight()));
    const auto knobRow = area.removeFromBottom (std::min (150, area.getHeight()));
    area.removeFromBottom (std::min (10, area.getHeight()));
    curveEditor.setBounds (area);
    layoutKnobRow (knobRow);
}

void QuillonAudioProcessorEditor::layoutTopStrip (Rect strip)
{
    const int t = strip.getHeight();
    const int tabHeight = std::max (0, t - 12);

    for (int k = 0; k < numPages; ++k)
    {
        const int page = numPages - 1 - k;
        auto& tab = tabs[(size_t) page];
        if ((page == pagePattern || page == pageSidechain) && ! tab.isVisible())
            continue;
        const auto piece = strip.removeFromRight (tabWidths[k]);
        tab.setBounds (piece.getX(), 22, piece.getWidth(), tabHeight);
        strip.removeFromRight (4);
    }
    strip.removeFromRight (8);

    meterArea = strip.removeFromRight (226);
    auto meters = meterArea;
    compThreshKnob.setBounds (dialIn (meters.removeFromLeft (40)));
    meters.removeFromLeft (72);
    ceilingKnob.setBounds (dialIn (meters.removeFromLeft (40)));

    strip.removeFromRight (8);
    const int b = std::min (166, strip.getWidth());
    const int f = strip.getWidth() - b;
    const int pw = std::min (600, f);
    presetBar.setBounds (16 + b + (f - pw) / 2, 16 - (42 - t) / 2, pw, 42);
}

void QuillonAudioProcessorEditor::layoutUpperBand (Rect band, int pageHeight)
{
    const int u = band.getHeight();
    const int y0 = band.getY();

    // The slot strip (none in the effect edition, where it stays hidden).
    const int sw = processorRef.isEffectEdition() ? 0 : std::min (330, band.getWidth());
    sampleSlots.setBounds (band.removeFromLeft (sw));
    band.removeFromLeft (std::min (12, band.getWidth()));
    const int mx0 = band.getX();

    // Right column: render button, Preview and MIDI Only.
    auto column = band.removeFromRight (std::min (200, band.getWidth()));
    band.removeFromRight (12);
    const int dh = std::min (118, pageHeight);
    dragOut.setBounds (column.getX(), y0, column.getWidth(), dh);
    column.removeFromTop (dh);
    column.removeFromTop (std::min (10, u - dh));
    previewToggle.setBounds (column.removeFromTop (26));
    midiOnlyToggle.setBounds (column.removeFromTop (24));

    animation.setBounds (band.removeFromRight (220));
    band.removeFromRight (12);

    // The combo grid: two columns, three rows of a caption line over a combo.
    const int cw = band.getWidth();
    const int rowHeights[3] { u / 3, u / 3, u - 2 * (u / 3) };
    const int c1 = cw / 2;
    const int x1 = mx0 + 4, cell1 = std::max (c1 - 8, 0);
    const int x2 = mx0 + c1 + 4, cw2 = std::max (cw - c1 - 8, 0);
    const int lockW = std::min (58, cell1);
    const int lockX = mx0 + c1 - 4 - lockW;

    int y = y0;
    const auto cells = [&] (int row) { return std::pair { Rect (x1, y, cell1, rowHeights[row]), Rect (x2, y, cw2, rowHeights[row]) }; };

    // Row 1: pattern with its Lock; length with its Lock and the start offset.
    {
        const int h = rowHeights[0];
        auto [left, right] = cells (0);
        placeCaptioned (patternCombo, left, h);
        patternLock.setBounds (lockX, y, lockW, std::min (18, h));
        patternCombo.caption.setSize (cell1 - lockW, patternCombo.caption.getHeight());

        const auto start = right.removeFromRight (std::min (100, (2 * cw2) / 5));
        placeCaptioned (offsetCombo, start, h);
        right.removeFromRight (8);
        placeCaptioned (lengthCombo, right, h);
        const int lengthLockW = std::min (58, right.getWidth());
        lengthLock.setBounds (right.getRight() - lengthLockW, y, lengthLockW, std::min (18, h));
        lengthCombo.caption.setSize (right.getWidth() - lengthLockW, lengthCombo.caption.getHeight());
        y += h;
    }
    {
        auto [left, right] = cells (1);
        placeCaptioned (lineShapeCombo, left, rowHeights[1]);
        placeCaptioned (tapeStopCombo, right, rowHeights[1]);
        y += rowHeights[1];
    }
    {
        const int h = rowHeights[2];
        auto [left, right] = cells (2);
        placeCaptioned (dropGapCombo, left, h);
        tailToggle.setBounds (lockX, y, lockW, std::min (18, h));
        dropGapCombo.caption.setSize (cell1 - lockW, dropGapCombo.caption.getHeight());
        placeCaptioned (endFillCombo, right, h);
    }
}

void QuillonAudioProcessorEditor::layoutKnobRow (Rect row)
{
    const int kh = row.getHeight();
    const int ky = row.getY();

    // The BOMBER panel: title line, knob, then its target switches and bars.
    bomberArea = row.removeFromRight (std::min (390, row.getWidth()));
    auto inner = bomberArea.reduced (10, 6);
    inner.setSize (std::max (bomberArea.getWidth() - 20, 0), std::max (kh - 12, 0));
    inner.removeFromTop (std::min (24, inner.getHeight()));
    const int rh = inner.getHeight();
    const auto knobArea = inner.removeFromLeft (std::min (112, inner.getWidth()));
    bomberKnob.slider.setBounds (knobArea);
    bomberKnob.caption.setBounds ({});
    inner.removeFromLeft (std::min (8, inner.getWidth()));

    const int half = inner.getWidth() / 2;
    const int rowH = rh / 3;
    const int colW = std::max (half - 4, 0);
    const int tickW = colW * 13 / 25;
    const int barW = colW - tickW;
    const int cx1 = inner.getX() + 2;
    constexpr int placed[2][3] { { 0, 1, 2 }, { 3, 4, 6 } };
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 3; ++k)
        {
            const auto i = (size_t) placed[c][k];
            const int cx = cx1 + c * half;
            const int yk = inner.getY() + k * rowH;
            bomberTicks[i].setBounds (cx, yk + 3, tickW, std::max (rowH - 6, 0));
            bomberBars[i].setBounds (cx + tickW, yk + 4, barW, std::max (rowH - 8, 0));
        }

    // The lane knobs in equal cells on the left.
    row.removeFromRight (std::min (12, row.getWidth()));
    const int n = (int) laneKnobs.size();
    const int cell = n > 0 ? row.getWidth() / n : 0;
    for (int i = 0; i < n; ++i)
    {
        auto& knob = *laneKnobs[(size_t) i];
        const int cx = row.getX() + i * cell;
        Rect inside (cx + 1, ky + 4, std::max (cell - 2, 0), std::max (kh - 8, 0));
        auto caption = inside.removeFromTop (std::min (17, inside.getHeight()));
        knob.slider.setBounds (inside);
        if (auto* dot = laneDots[(size_t) i].get())
        {
            dot->setBounds (cx + 3, ky + 4, 20, 18);
            caption = caption.withTrimmedLeft (std::min (20, caption.getWidth()));
        }
        knob.caption.setBounds (caption);
    }
}
