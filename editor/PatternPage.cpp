#include "editor/PatternPage.h"

#include "engine/Records.h"
#include "processor/PluginProcessor.h"
#include "ui/ColourTables.h"
#include "ui/Look.h"
#include "ui/Section.h"

namespace
{
constexpr int barsRadioGroup = 31;
constexpr int barsPerPage = 8;
} // namespace

PatternPage::PatternPage (QuillonAudioProcessor& p)
    : grid (p), processor (p), rateLane (p), seq (p), dragMidi (p, false, "DRAG MIDI")
{
    addAndMakeVisible (grid);
    addAndMakeVisible (rateLane);
    addAndMakeVisible (seq);
    dragMidi.setTooltip ("Drag the sequence into your DAW as a MIDI clip (root = C3)");
    addAndMakeVisible (dragMidi);
    grid.onMenu = [this] { showPatternMenu(); };

    buildRateButtons();
    buildBarsButtons();
    refresh();
}

PatternPage::~PatternPage() = default;

void PatternPage::buildRateButtons()
{
    useRateButton.setClickingTogglesState (true);
    useRateButton.setTooltip ("Hits come from the Hit Rate line: draw it below, synced divisions or free speed");
    useRateButton.onClick = [this]
    {
        rateLane.useRatePattern (useRateButton.getToggleState());
        refresh();
    };

    toolButton.setTooltip ("Tool: POINTS (click = point, drag = move, right click = delete) -> DRAW -> STEP (one flat rate per beat)");
    toolButton.onClick = [this]
    {
        rateLane.nextTool();
        const auto caption = RateLane::toolName (rateLane.tool);
        if (toolButton.getButtonText() != caption)
            toolButton.setButtonText (caption);
    };

    flatButton.setTooltip ("The hit rate is its line (draw it here or on the HIT RATE lane): back to a flat 1/8");
    flatButton.onClick = [this]
    {
        rateLane.flatten();
        grid.repaint();
    };

    for (auto* b : { &useRateButton, &toolButton, &flatButton })
        addAndMakeVisible (*b);
}

void PatternPage::buildBarsButtons()
{
    for (int i = 0; i < numBarPages; ++i)
    {
        auto& b = barsButtons[(size_t) i];
        b.setButtonText ("BARS " + juce::String (barsPerPage * i + 1) + "-" + juce::String (barsPerPage * (i + 1)));
        b.setClickingTogglesState (true);
        b.setRadioGroupId (barsRadioGroup);
        b.onClick = [this, i]
        {
            if (barsButtons[(size_t) i].getToggleState())
            {
                grid.page = i;
                grid.repaint();
            }
        };
        addChildComponent (b);
    }
    barsButtons[0].setToggleState (true, juce::dontSendNotification);
}

void PatternPage::refresh()
{
    const auto s = processor.makeSettings();
    const int pages = (std::max (1, s.bars) + barsPerPage - 1) / barsPerPage;

    for (int i = 0; i < numBarPages; ++i)
        barsButtons[(size_t) i].setVisible (pages > 1 && i < pages);

    if (grid.page >= pages)
    {
        grid.page = 0;
        barsButtons[0].setToggleState (true, juce::dontSendNotification);
    }

    useRateButton.setToggleState (s.pattern == ql::ratePatternIndex, juce::dontSendNotification);

    grid.repaint();
    rateLane.repaint();
    repaint();
}

void PatternPage::showPatternMenu() {}

void PatternPage::paint (juce::Graphics& g)
{
    const auto& theme = ui::themeOf (*this);
    ui::drawSection (g, theme, patternColumn, "PATTERN", theme.accentColour(), {});
    ui::drawSection (g, theme, hitsArea, "HITS", theme.accentColour(),
                     "left: add  -  right: delete (hold: erase)  -  drag a right edge: length  -  right click on empty: patterns");
    ui::drawSection (g, theme, rateArea, "RATE PATTERN", ui::laneColour (ql::laneHitRate), "hits drawn like an LFO");
    ui::drawSection (g, theme, sequencerArea, "RHYTHMIC SEQUENCER", juce::Colour (0xFFFFD23F), {});
}

void PatternPage::resized()
{
    const int w = getWidth(), h = getHeight();

    // Four sections: the pattern column, the hits above the Hit Rate lane and the sequencer.
    patternColumn = { 0, 0, std::min (250, w), h };
    const int right = std::max (0, w - patternColumn.getWidth() - 10);
    const int hitsHeight = (int) ((float) h * 0.56f);
    const int rateWidth = (int) ((float) right * 0.42f);
    hitsArea = { patternColumn.getWidth() + 10, 0, right, hitsHeight };
    rateArea = { hitsArea.getX(), hitsHeight + 10, rateWidth, std::max (0, h - hitsHeight - 10) };
    sequencerArea = { rateArea.getRight() + 10, rateArea.getY(), std::max (0, right - rateWidth - 10), rateArea.getHeight() };

    // USE RATE PATTERN sits where the pattern column's tool buttons end.
    const auto column = patternColumn.reduced (14, 8).withTrimmedTop (24);
    useRateButton.setBounds (column.withTrimmedTop (312).withHeight (26));

    // The BARS row: its first 60 px keep the section title free.
    auto barsRow = juce::Rectangle<int> (hitsArea.getX() + 12, hitsArea.getY() + 5,
                                         std::min (std::max (hitsArea.getWidth() - 24, 60), 444), 20)
                       .withTrimmedLeft (60);
    for (auto& b : barsButtons)
        b.setBounds (barsRow.removeFromLeft (94).reduced (1, 0));

    grid.setBounds (hitsArea.getX() + 10, hitsArea.getY() + 28, std::max (0, hitsArea.getWidth() - 20),
                    std::max (0, hitsArea.getHeight() - 34));

    auto inner = juce::Rectangle<int> (rateArea.getX() + 10, rateArea.getY() + 28, std::max (0, rateArea.getWidth() - 20),
                                       std::max (0, rateArea.getHeight() - 34));
    auto controls = inner.removeFromLeft (std::min (150, inner.getWidth()));
    inner.removeFromLeft (8);
    rateLane.setBounds (inner);

    // "Sync" takes the left 70 px of the first row.
    toolButton.setBounds (controls.removeFromTop (24).withTrimmedLeft (70).reduced (2, 0));
    controls.removeFromTop (8);
    flatButton.setBounds (controls.removeFromTop (24).reduced (2, 0));

    // The sequencer: its header row right-aligned after the section title (BIG 52 px, then
    // DRAG MIDI), its control column on the left of the roll.
    auto header = juce::Rectangle<int> (sequencerArea.getX() + 12, sequencerArea.getY() + 4,
                                        std::max (0, sequencerArea.getWidth() - 24), 20);
    header.removeFromLeft (std::min (sequencerArea.getWidth() / 2, 330));
    header.removeFromRight (52 + 4);
    dragMidi.setBounds (header.removeFromRight (78).reduced (1, 0));

    auto seqInner = juce::Rectangle<int> (sequencerArea.getX() + 10, sequencerArea.getY() + 28,
                                          std::max (0, sequencerArea.getWidth() - 20), std::max (0, sequencerArea.getHeight() - 34));
    seqInner.removeFromLeft (std::min (124, seqInner.getWidth()) + 6);
    seq.setBounds (seqInner);
    seq.snap = 0.25;
}
