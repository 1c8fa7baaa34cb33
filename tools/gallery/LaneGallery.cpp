// Gallery pictures of the lane editor and the lane chips, each over a processor of its own.
#include "LaneGallery.h"

#include "GalleryLayout.h"
#include "editor/CurveEditor.h"
#include "editor/LaneBar.h"
#include "processor/PluginProcessor.h"

namespace gallery
{
namespace
{
/** A view over a build that plays, 20.5 beats in, on a selected lane. */
template <typename View>
class LaneExhibit : public juce::Component
{
public:
    LaneExhibit (int lane, juce::Point<int> size)
    {
        processor.setSelectedLane (lane);
        // The LFO views need the global LFO and a lane LFO to show.
        if (auto* depth = processor.apvts.getParameter ("lfoDepth"))
            depth->setValueNotifyingHost (0.6f);
        if (lane == ql::laneLfoDepth || lane == ql::laneWidth)
        {
            ql::LaneLfo lfo;
            lfo.on = true;
            processor.setLaneLfo (lane, lfo);
        }
        processor.isPlaying = true;
        processor.playPosition = 20.5;

        addAndMakeVisible (view);
        view.setBounds (0, 0, size.x, size.y);
        setSize (size.x, size.y);
    }

    QuillonAudioProcessor processor { QuillonAudioProcessor::Edition::instrument };
    View view { processor };
};

auto laneEditor (int lane, bool shapes)
{
    return [lane, shapes] (Context&) -> std::unique_ptr<juce::Component>
    {
        auto exhibit = std::make_unique<LaneExhibit<CurveEditor>> (lane, laneEditorSize);
        exhibit->view.refreshButtons();
        if (shapes)
        {
            exhibit->view.shapesButton.setToggleState (true, juce::dontSendNotification);
            exhibit->view.shapesOpen = true;
        }
        return exhibit;
    };
}
} // namespace

std::vector<Exhibit> laneExhibits()
{
    std::vector<Exhibit> exhibits {
        { "lane-editor", laneEditor (laneEditorLane, false) },
        { "lane-chips", [] (Context&) -> std::unique_ptr<juce::Component>
          { return std::make_unique<LaneExhibit<LaneBar>> (laneChipsLane, laneChipsSize); } },
        { "lane-editor-shapes", laneEditor (laneEditorLane, true), false },
    };

    for (int lane = 0; lane < ql::numLanes; ++lane)
        exhibits.push_back ({ juce::String ("lane-editor-") + ql::laneId[(size_t) lane], laneEditor (lane, false), false });

    return exhibits;
}

} // namespace gallery
