#include "Gallery.h"

#include "GalleryLayout.h"
#include "editor/CurveEditor.h"
#include "editor/LaneBar.h"
#include "processor/PluginProcessor.h"

namespace gallery
{
namespace
{
void selectLane (QuillonAudioProcessor& processor, int lane)
{
    const auto lock = processor.lockState();
    processor.selectedLane = lane;
}

/** The lane editor at its reference size on a lane; the processor's lane is chosen when it is
    made, and it paints right after. */
auto laneEditor (int lane, bool shapes)
{
    return [lane, shapes] (Context& c) -> std::unique_ptr<juce::Component>
    {
        selectLane (c.processor, lane);
        auto editor = std::make_unique<CurveEditor> (c.processor);
        editor->setSize (laneEditorSize.x, laneEditorSize.y);
        editor->refreshButtons();
        if (shapes)
        {
            editor->shapesButton.setToggleState (true, juce::dontSendNotification);
            editor->shapesOpen = true;
        }
        return editor;
    };
}
} // namespace

std::vector<Exhibit> laneExhibits()
{
    std::vector<Exhibit> exhibits {
        { "lane-editor", laneEditor (laneEditorLane, false) },
        { "lane-chips",
          [] (Context& c) -> std::unique_ptr<juce::Component>
          {
              selectLane (c.processor, laneChipsLane);
              auto chips = std::make_unique<LaneBar> (c.processor);
              chips->setSize (laneChipsSize.x, laneChipsSize.y);
              return chips;
          } },
        { "lane-editor-shapes", laneEditor (laneEditorLane, true), false },
    };

    for (int lane = 0; lane < ql::numLanes; ++lane)
        exhibits.push_back ({ juce::String ("lane-editor-") + ql::laneId[(size_t) lane], laneEditor (lane, false), false });

    return exhibits;
}

} // namespace gallery
