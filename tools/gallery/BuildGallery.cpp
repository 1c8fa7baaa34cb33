/*
 * Builds the three BUILD-page window exhibits. Each prepare step switches every knob-row lane on
 * with a drawn shape, or resets it off. It can also fake a playing transport, and it then shows
 * the page with one lane selected. The rows are appended to the editor exhibit list under the
 * names the header declares, all at the editor's default size.
 */
#include "BuildGallery.h"
#include "EditorGallery.h"

#include "editor/PluginEditor.h"
#include "engine/Records.h"
#include "processor/ParameterRefs.h"

namespace gallery
{
namespace
{
using Editor = QuillonAudioProcessorEditor;

/** Every lane of the knob row switched on (and drawn) or off, the selected lane shown. */
void lanes (QuillonAudioProcessor& processor, bool on, int selected)
{
    // Every lane from lanePitch to lanePan is visited except laneGate, which this loop never
    // touches.
    for (int lane = ql::lanePitch; lane <= ql::lanePan; ++lane)
    {
        if (lane == ql::laneGate)
            continue;
        processor.setLaneOn (lane, on);
        // Shapes cycle 1 to 5 with the lane index, so neighbouring lanes look different; for
        // example, lane 7 gets 1 + 7 % 5 = 3. A lane that is off gets -1.
        const int shape = on ? 1 + lane % 5 : -1;
        if (on)
            processor.applyLaneShape (lane, shape);
        else
            processor.resetLane (lane);
        // This runs after the apply or reset, so the recorded shape matches what the lane now
        // holds, and -1 is recorded for an off lane.
        processor.setLaneShape (lane, shape); // as the Line Shape combo records it
    }
    processor.setSelectedLane (selected);
}

auto build (bool on, int selected, bool playing)
{
    return [on, selected, playing] (QuillonAudioProcessor& processor, Editor& editor)
    {
        lanes (processor, on, selected);
        // The transition is set on every call, so a stopped exhibit also writes 0 rather than
        // inheriting a previous picture's 0.6.
        setPlainValue (processor.apvts.getParameter ("transition"), playing ? 0.6f : 0.0f);
        if (playing)
        {
            // What the audio callback publishes in the middle of the third bar.
            processor.isPlaying = true;
            processor.playPosition = 10.0;
            processor.liveBuild = 0.5f;
        }
        editor.showPage (Editor::pageBuild);
        editor.selectLane (selected);
    };
}
} // namespace

void addBuildExhibits (std::vector<EditorExhibit>& exhibits)
{
    using Edition = QuillonAudioProcessor::Edition;
    exhibits.push_back ({ buildExhibitNames[0], Edition::instrument, Editor::defaultWidth, Editor::defaultHeight,
                          build (true, ql::laneReverb, false) });
    exhibits.push_back ({ buildExhibitNames[1], Edition::instrument, Editor::defaultWidth, Editor::defaultHeight,
                          build (false, ql::laneHp, false) });
    exhibits.push_back ({ buildExhibitNames[2], Edition::instrument, Editor::defaultWidth, Editor::defaultHeight,
                          build (true, ql::laneDelay, true) });
}
} // namespace gallery
