// The PATTERN page's layout: four sections, the pattern column with the hit envelope panel below
// its tools, the BARS row over the hit grid, the Hit Rate lane's column and the sequencer's
// header row and control column. Every strip is cut from what is left, never below zero.

#include "editor/PatternPage.h"

#include "processor/PluginProcessor.h"

#include <algorithm>

namespace
{
constexpr int columnWidth = 250;
constexpr int sectionGap = 10;
constexpr int envelopeMinHeight = 121;
constexpr int captionHeight = 17, valueBoxHeight = 14; // an envelope knob's caption and value box

/** A rectangle whose width and height are held at zero or more. */
juce::Rectangle<int> box (int x, int y, int w, int h) { return { x, y, std::max (0, w), std::max (0, h) }; }

/** The inside of a section below its title strip. */
juce::Rectangle<int> innerOf (juce::Rectangle<int> section)
{
    return box (section.getX() + 10, section.getY() + 28, section.getWidth() - 20, section.getHeight() - 34);
}

void place (juce::Component& c, juce::Rectangle<int> r) { c.setBounds (r); }

/** A caption over a knob or box: the caption's strip first, the control in the rest. */
void placeCaptioned (juce::Label& caption, juce::Component& control, juce::Rectangle<int> r, int captionHeight)
{
    caption.setBounds (r.removeFromTop (captionHeight));
    control.setBounds (r);
}
} // namespace

void PatternPage::resized()
{
    const int w = getWidth(), h = getHeight();

    patternColumn = box (0, 0, std::min (columnWidth, w), h);
    const int right = std::max (0, w - patternColumn.getWidth() - sectionGap);
    const int hitsHeight = (int) ((float) h * 0.56f);
    const int rateWidth = (int) ((float) right * 0.42f);
    hitsArea = box (patternColumn.getWidth() + sectionGap, 0, right, hitsHeight);
    rateArea = box (hitsArea.getX(), hitsHeight + sectionGap, rateWidth, h - hitsHeight - sectionGap);
    sequencerArea = box (rateArea.getX() + rateWidth + sectionGap, rateArea.getY(), right - rateWidth - sectionGap,
                         rateArea.getHeight());

    layoutPatternColumn();
    layoutHits();
    layoutRate();
    layoutSequencer();
}

void PatternPage::layoutPatternColumn()
{
    auto content = box (patternColumn.getX() + 14, patternColumn.getY() + 8, patternColumn.getWidth() - 28,
                        patternColumn.getHeight() - 16);
    content.removeFromTop (24);

    for (auto [combo, lock] : { std::pair { &patternCombo, &patternLock }, std::pair { &lengthCombo, &lengthLock } })
    {
        auto row = content.removeFromTop (16);
        lock->setBounds (row.removeFromRight (60));
        combo->caption.setBounds (row);
        combo->box.setBounds (content.removeFromTop (26));
        content.removeFromTop (8);
    }

    paintCombo.caption.setBounds (content.removeFromTop (16));
    paintCombo.box.setBounds (content.removeFromTop (26));
    content.removeFromTop (8);

    auto swingRow = content.removeFromTop (24);
    swingGridBox.setBounds (swingRow.removeFromRight (70));
    swingRow.removeFromRight (6);
    swingBar.setBounds (swingRow);

    content.removeFromTop (10);
    for (auto* b : { &myPatternsButton, &longHitButton, &fillButton, &resetButton, &useRateButton })
    {
        b->setBounds (content.removeFromTop (26));
        content.removeFromTop (6);
    }

    layoutEnvelope (content);
}

void PatternPage::layoutEnvelope (juce::Rectangle<int> rest)
{
    envelopeArea = {};
    envelopeTitle = {};
    ui::Knob* const knobs[] { &mixKnob, &attackKnob, &decayKnob, &sustainKnob, &releaseKnob };

    // Knobs that do not fit are hidden rather than left over the tools at their old places.
    const bool fits = ! processor.isEffectEdition() && rest.getHeight() >= envelopeMinHeight;
    for (auto* knob : knobs)
    {
        knob->slider.setVisible (fits);
        knob->caption.setVisible (fits);
    }
    if (! fits)
        return;

    const int x = rest.getX(), y = rest.getY(), wc = rest.getWidth(), r = rest.getHeight();
    envelopeTitle = box (x, y + 4, wc, 16);

    // Each knob is as tall as a square dial over its value box, so its caption sits right on the
    // dial at every size; the graph takes the height the knobs leave.
    const int column = wc / 4;
    const int lowerWanted = 6 + captionHeight + column + valueBoxHeight;
    const int k = std::min (r - 20, std::max (60, r - 20 - lowerWanted));
    auto row = box (x, y + 20, wc, k);
    const int mixWidth = std::min (wc, 76);
    placeCaptioned (mixKnob.caption, mixKnob.slider, row.removeFromLeft (mixWidth).withHeight (std::min (k, captionHeight + mixWidth + valueBoxHeight)), captionHeight);
    row.removeFromLeft (6);
    envelopeArea = row.reduced (0, 4).withHeight (std::max (0, k - 8));

    auto lower = box (x, y + 20 + k + 6, wc, r - 20 - k - 6);
    lower = lower.withHeight (std::min (lower.getHeight(), captionHeight + column + valueBoxHeight));
    auto captions = lower.removeFromTop (captionHeight);
    for (auto* knob : { &attackKnob, &decayKnob, &sustainKnob, &releaseKnob })
    {
        knob->caption.setBounds (captions.removeFromLeft (column));
        knob->slider.setBounds (lower.removeFromLeft (column));
    }
}

void PatternPage::layoutHits()
{
    auto barsRow = box (hitsArea.getX() + 12, hitsArea.getY() + 5, std::min (std::max (hitsArea.getWidth() - 24, 60), 444), 20);
    barsRow.removeFromLeft (60);
    for (auto& b : barsButtons)
        b.setBounds (barsRow.removeFromLeft (94).reduced (1, 0));

    grid.setBounds (box (hitsArea.getX() + 10, hitsArea.getY() + 28, hitsArea.getWidth() - 20, hitsArea.getHeight() - 34));
}

void PatternPage::layoutRate()
{
    auto inner = innerOf (rateArea);
    auto controls = inner.removeFromLeft (std::min (150, inner.getWidth()));
    inner.removeFromLeft (8);
    rateLane.setBounds (inner);

    auto first = controls.removeFromTop (24);
    syncToggle.setBounds (first.removeFromLeft (70));
    toolButton.setBounds (first.reduced (2, 0));
    controls.removeFromTop (8);
    flatButton.setBounds (controls.removeFromTop (24).reduced (2, 0));
}

void PatternPage::layoutSequencer()
{
    // The header's buttons are placed from the right first; the section title keeps what is left.
    auto header = box (sequencerArea.getX() + 12, sequencerArea.getY() + 4, sequencerArea.getWidth() - 24, 20);
    const std::pair<juce::Component*, int> cells[] { { &bigButton, 52 }, { nullptr, 4 },      { &dragMidi, 78 },
                                                     { nullptr, 4 },     { &importButton, 60 }, { nullptr, 4 },
                                                     { &laterButton, 22 }, { &earlierButton, 22 } };
    for (auto [button, width] : cells)
    {
        const auto cell = header.removeFromRight (width);
        if (button != nullptr)
            place (*button, cell.reduced (1, 0));
    }

    auto inner = innerOf (sequencerArea);
    auto column = inner.removeFromLeft (std::min (124, inner.getWidth()));
    inner.removeFromLeft (6);
    seq.setBounds (inner);
    seq.snap = 0.25;

    seqOnToggle.setBounds (column.removeFromTop (22));
    auto modes = column.removeFromTop (24);
    stepsButton.setBounds (modes.removeFromLeft (modes.getWidth() / 2).reduced (1, 0));
    midiButton.setBounds (modes.reduced (1, 0));
    column.removeFromTop (4);
    sequenceCombo.caption.setBounds (column.removeFromTop (16));
    sequenceCombo.box.setBounds (column.removeFromTop (24));
    column.removeFromTop (4);

    // Both mode groups share the rest; refreshSeqControls shows one of them.
    placeCaptioned (stepsKnob.caption, stepsKnob.slider, column.withHeight (std::min (84, column.getHeight())), 17);

    barsCombo.caption.setBounds (column.removeFromTop (16));
    barsCombo.box.setBounds (column.removeFromTop (24));
    for (auto* b : { &captureButton, &patternFromMidiButton, &midiFromPatternButton })
    {
        column.removeFromTop (4);
        b->setBounds (column.removeFromTop (22));
    }
}
