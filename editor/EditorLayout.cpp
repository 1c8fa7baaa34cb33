// Where everything sits: the top strip, then each page's view where the page table places it,
// the lane strip under the upper band. All sizes are whole pixels; every piece is cut from what
// is left, so no size goes below 0.

#include "editor/PluginEditor.h"

#include "processor/PluginProcessor.h"

namespace
{
using Rect = juce::Rectangle<int>;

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
    const auto pageArea = area;
    const auto band = area.removeFromTop (std::min (190, area.getHeight()));
    for (const auto& page : pages)
        page.view (*this).setBounds (page.placement == Placement::overLanes ? band : pageArea);

    area.removeFromTop (std::min (10, area.getHeight()));
    laneStrip.setBounds (area.expanded (LaneStrip::frameMargin, 0));
}

void QuillonAudioProcessorEditor::layoutTopStrip (Rect strip)
{
    const int t = strip.getHeight();
    const int tabHeight = std::max (0, t - 12);

    // From the right end, the last tab first; a hidden tab takes no room.
    for (auto page = pages.rbegin(); page != pages.rend(); ++page)
    {
        auto& tab = tabs[(size_t) page->id];
        if (! tab.isVisible())
            continue;
        const auto piece = strip.removeFromRight (page->tabWidth);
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
