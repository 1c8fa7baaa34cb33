// The SIDECHAIN page's tool row and knob row.
#include "editor/SidechainPage.h"

#include <cmath>
#include <vector>

namespace
{
constexpr int tabWidth = 50, tabGap = 8, toolWidth = 56, gap = 6, shapesWidth = 64, rateCaptionWidth = 32;
constexpr int lengthWidth = 84, comboGap = 4, gridWidth = 92;
constexpr int saveWidth = 52, copyWidth = 104, invertWidth = 60;
constexpr int minButton = 42; // a tool-row button giving up width keeps at least this much
constexpr int toggleHeight = 24, toggleColumn = 290, columnGap = 12, splitGap = 20, maxKnob = 110, captionHeight = 17;

/** Up to `width` from the left (or right) of what is left, never more. */
juce::Rectangle<int> takeLeft (juce::Rectangle<int>& r, int width) { return r.removeFromLeft (juce::jlimit (0, r.getWidth(), width)); }
juce::Rectangle<int> takeRight (juce::Rectangle<int>& r, int width) { return r.removeFromRight (juce::jlimit (0, r.getWidth(), width)); }
} // namespace

void SidechainPage::layOutToolRow (juce::Rectangle<int> row)
{
    // The right-hand buttons first, so on a narrow page the combos shrink instead of them.
    saveButton.setBounds (takeRight (row, saveWidth).reduced (1));
    copyButton.setBounds (takeRight (row, copyButton.isVisible() ? copyWidth : 0).reduced (1));
    invertButton.setBounds (takeRight (row, invertWidth).reduced (1));

    // Before the combos cut their items, the buttons on the left give up what they have beyond
    // their captions.
    const bool tabs = bandTabs[0].isVisible();
    std::vector<juce::TextButton*> buttons;
    if (tabs)
        for (auto& tab : bandTabs)
            buttons.push_back (&tab);
    for (auto& button : toolButtons)
        buttons.push_back (&button);
    buttons.push_back (&shapesButton);

    std::vector<int> widths;
    int spare = 0, fixed = gap + gap + rateCaptionWidth + (tabs ? tabGap : 0);
    for (auto* button : buttons)
    {
        const int width = button == &shapesButton ? shapesWidth : (button == &bandTabs[0] || button == &bandTabs[1] || button == &bandTabs[2]) ? tabWidth : toolWidth;
        widths.push_back (width);
        spare += std::max (0, width - captionWidth (*button, row.getHeight()));
        fixed += width;
    }
    const int missing = std::max (0, fixed + lengthWidth + comboGap + gridWidth - row.getWidth());
    const int giving = std::min (missing, spare);
    if (giving > 0)
        for (size_t i = 0; i < buttons.size(); ++i)
        {
            const int own = std::max (0, widths[i] - captionWidth (*buttons[i], row.getHeight()));
            widths[i] -= (int) std::ceil ((double) own * giving / spare);
        }

    for (size_t i = 0; i < buttons.size(); ++i)
    {
        if (buttons[i] == &shapesButton)
            takeLeft (row, gap);
        buttons[i]->setBounds (takeLeft (row, widths[i]).reduced (1));
        if (tabs && buttons[i] == &bandTabs[2])
            takeLeft (row, tabGap);
    }
    takeLeft (row, gap);
    lengthCombo.caption.setBounds (takeLeft (row, rateCaptionWidth));

    // The two combos share what is left, each at most its own width.
    const int room = std::max (0, row.getWidth() - comboGap);
    const int wanted = lengthWidth + gridWidth;
    const int length = room >= wanted ? lengthWidth : room * lengthWidth / wanted;
    const int grid = room >= wanted ? gridWidth : room - length;
    lengthCombo.box.setBounds (takeLeft (row, length).reduced (1));
    takeLeft (row, comboGap);
    gridCombo.box.setBounds (takeLeft (row, grid).reduced (1));
    gridCombo.caption.setBounds ({});
}

int SidechainPage::captionWidth (juce::TextButton& button, int rowHeight)
{
    // The caption in the button's font, with a little air each side and the slot's 1 px inset.
    const auto font = button.getLookAndFeel().getTextButtonFont (button, std::max (0, rowHeight - 2));
    return std::max (minButton, (int) std::ceil (font.getStringWidthFloat (button.getButtonText())) + 14);
}

void SidechainPage::layOutAmounts (juce::Rectangle<int> area)
{
    auto column = takeLeft (area, toggleColumn);
    multiToggle.setBounds (column.removeFromTop (std::min (column.getHeight(), toggleHeight)).reduced (1));
    followToggle.setBounds (column.removeFromTop (std::min (column.getHeight(), toggleHeight)).reduced (1));
    takeLeft (area, columnGap);

    // Five equal slots and the gap before the splits, so the last knob is not the one squeezed.
    const int kw = std::min (std::max (area.getWidth() - splitGap, 0) / 5, maxKnob);
    const auto place = [&area, kw] (ui::Knob& knob)
    {
        auto slot = takeLeft (area, kw);
        knob.caption.setBounds (slot.removeFromTop (std::min (slot.getHeight(), captionHeight)));
        knob.slider.setBounds (slot);
    };

    for (auto& knob : depthKnobs)
        place (knob);
    takeLeft (area, splitGap);
    place (lowKnob);
    place (highKnob);
}
