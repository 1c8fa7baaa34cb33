// The SIDECHAIN page's tool row and knob row.
#include "editor/SidechainPage.h"

namespace
{
constexpr int tabWidth = 50, tabGap = 8, toolWidth = 56, gap = 6, shapesWidth = 64, rateCaptionWidth = 32;
constexpr int lengthWidth = 84, comboGap = 4, gridWidth = 92;
constexpr int saveWidth = 52, copyWidth = 104, invertWidth = 60;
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

    if (bandTabs[0].isVisible())
    {
        for (auto& tab : bandTabs)
            tab.setBounds (takeLeft (row, tabWidth).reduced (1));
        takeLeft (row, tabGap);
    }
    for (auto& button : toolButtons)
        button.setBounds (takeLeft (row, toolWidth).reduced (1));
    takeLeft (row, gap);
    shapesButton.setBounds (takeLeft (row, shapesWidth).reduced (1));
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
