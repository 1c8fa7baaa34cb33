// Which page shows, the refreshes after an undo or a lane selection, and MIDI files dropped on
// the window.

#include "editor/PluginEditor.h"

#include "engine/Records.h"
#include "processor/ParameterRefs.h"
#include "processor/PluginProcessor.h"

bool QuillonAudioProcessorEditor::isMidiOnly() const
{
    // Read at every tick: the value is looked up by name once.
    if (midiOnlyRead == nullptr)
        midiOnlyRead = processorRef.apvts.getRawParameterValue ("midiOnly");
    return ! processorRef.isEffectEdition() && midiOnlyRead != nullptr && switchedOn (midiOnlyRead);
}

void QuillonAudioProcessorEditor::showPage (int page)
{
    page = juce::jlimit (0, numPages - 1, page);
    if (! hasPage (page))
        page = pageBuild;

    currentPage = page;
    midiOnlyLayout = isMidiOnly();
    for (const auto& row : pages)
    {
        auto& tab = tabs[(size_t) row.id];
        tab.setVisible (hasPage (row.id));
        tab.setToggleState (row.id == page, juce::dontSendNotification);
        row.view (*this).setVisible (row.id == page);
    }

    const auto& shown = pages[(size_t) page];
    laneStrip.setVisible (shown.placement == Placement::overLanes);
    buildPage.showMidiOnly (midiOnlyLayout);
    laneStrip.showMidiDrag (! processorRef.isEffectEdition() && ! midiOnlyLayout);
    if (shown.shown != nullptr)
        shown.shown (*this);

    repaint();
}

void QuillonAudioProcessorEditor::refreshLaneViews()
{
    refreshKnobStyles();
    laneStrip.laneBar.repaint();
    laneStrip.curveEditor.refreshButtons();
    laneStrip.curveEditor.repaint();
    lfoPage.refresh();
}

void QuillonAudioProcessorEditor::refreshStateViews()
{
    presetBar.refresh();
    refreshLaneViews();
    if (patternPage.isVisible())
        patternPage.refresh();
    if (sidechainPage.isVisible())
        sidechainPage.refresh();
}

void QuillonAudioProcessorEditor::refreshAll()
{
    buildPage.sampleSlots.refresh();
    refreshStateViews();
    // The undo's own pattern, length and drop gap reach the lane editor at the next tick.
    handOverBuild();
    laneStrip.curveEditor.repaint();
    lineShapeSeen = -3;
    repaint();
}

void QuillonAudioProcessorEditor::selectLane (int lane)
{
    processorRef.setSelectedLane (lane);
    refreshLaneViews();
    lineShapeSeen = -3; // no shape has this number: the next tick re-reads the Line Shape combo
    repaint();
}

bool QuillonAudioProcessorEditor::isInterestedInFileDrag (const juce::StringArray& files)
{
    if (processorRef.isEffectEdition())
        return false;

    for (const auto& path : files)
        if (path.endsWithIgnoreCase (".mid") || path.endsWithIgnoreCase (".midi"))
            return true;
    return false;
}

void QuillonAudioProcessorEditor::filesDropped (const juce::StringArray& files, int, int)
{
    if (processorRef.isEffectEdition())
        return;

    for (const auto& path : files)
    {
        // Only absolute paths name a file; anything else would resolve against the host's
        // working folder.
        if (! juce::File::isAbsolutePath (path))
            continue;

        if (processorRef.patternFromMidiFile (juce::File (path)))
        {
            patternPage.refresh();
            laneStrip.curveEditor.repaint();
            repaint();
            return;
        }
    }
}
