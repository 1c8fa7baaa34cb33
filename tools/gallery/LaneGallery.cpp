// Gallery pictures of the lane editor and the lane chips, each over a processor of its own.
#include "LaneGallery.h"

#include "GalleryLayout.h"
#include "editor/CurveEditor.h"
#include "editor/LaneBar.h"
#include "engine/ChopPatterns.h"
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
    LaneExhibit (int lane, juce::Point<int> size, QuillonAudioProcessor::Edition edition = QuillonAudioProcessor::Edition::instrument)
        : processor (edition)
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

    QuillonAudioProcessor processor;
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
            exhibit->view.shapesButton.setToggleState (true, juce::sendNotificationSync);
        }
        return exhibit;
    };
}
/** Chop runs of every action kind over the first three bars, some above the chop amount (faint),
    three Short Decay steps, and a tape stop of a bar before the drop gap. */
std::shared_ptr<const ql::ChopPattern> everyChopKind()
{
    auto chops = std::make_shared<ql::ChopPattern>();
    chops->bars = 8;
    chops->steps.resize (128);
    // kind, first step, last step, threshold (0.95 lies above the chop amount: faint)
    const struct
    {
        int kind, first, last;
        float threshold;
    } runs[] { { 1, 0, 7, 0.0f },   { 2, 8, 11, 0.0f },   { 3, 16, 19, 0.95f },  { 4, 24, 25, 0.0f },
               { 5, 4, 11, 0.0f },  { 6, 20, 27, 0.95f }, { 7, 12, 19, 0.0f },   { 8, 0, 2, 0.0f },
               { 9, 8, 11, 0.0f },  { 11, 16, 23, 0.0f }, { 12, 28, 35, 0.95f }, { 10, 36, 43, 0.0f } };
    for (const auto& run : runs)
        for (int i = run.first; i <= run.last; ++i)
        {
            auto& step = chops->steps[(size_t) i];
            step.rows[(size_t) ql::chopActionRow (run.kind)] = (std::uint8_t) run.kind;
            step.threshold = run.threshold;
        }
    return chops;
}

auto laneEditorRows (QuillonAudioProcessor::Edition edition)
{
    return [edition] (Context&) -> std::unique_ptr<juce::Component>
    {
        auto exhibit = std::make_unique<LaneExhibit<CurveEditor>> (laneEditorLane, laneEditorSize, edition);
        auto& p = exhibit->processor;
        auto& view = exhibit->view;
        p.setChopPattern (everyChopKind());
        if (auto* glitch = p.apvts.getParameter ("glitch"))
            glitch->setValueNotifyingHost (glitch->convertTo0to1 (0.5f));
        if (auto* tape = p.apvts.getParameter ("tapeStop"))
            tape->setValueNotifyingHost (tape->convertTo0to1 (3.0f)); // "1 Bar"

        if (edition == QuillonAudioProcessor::Edition::effect)
        {
            p.setLaneOn (ql::laneHitRate, true); // the rate pattern: the track's gate
            view.pattern = 24;
        }
        else
        {
            // Hits with rising velocities, one held over a beat and a half.
            std::vector<ql::Hit> hits;
            for (int i = 0; i < 40; ++i)
            {
                ql::Hit h;
                h.time = i * 0.75;
                h.velocity = (float) (i % 5) / 4.0f;
                h.duration = i == 12 ? 1.5 : 0.0;
                hits.push_back (h);
            }
            p.setHits (hits);
        }
        view.hits = p.getHits();
        view.refreshButtons();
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
        { "lane-editor-rows", laneEditorRows (QuillonAudioProcessor::Edition::instrument) },
        { "lane-editor-rows-fx", laneEditorRows (QuillonAudioProcessor::Edition::effect) },
    };

    for (int lane = 0; lane < ql::numLanes; ++lane)
        exhibits.push_back ({ juce::String ("lane-editor-") + ql::laneId[(size_t) lane], laneEditor (lane, false), false });

    return exhibits;
}

} // namespace gallery
