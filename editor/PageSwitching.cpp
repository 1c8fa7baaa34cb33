// Which page shows, the refreshes after an undo or a lane selection, and MIDI files dropped on
// the window.

#include "editor/PluginEditor.h"

#include "engine/Records.h"
#include "processor/PluginProcessor.h"

bool QuillonAudioProcessorEditor::isMidiOnly() const
{
    return ! processorRef.isEffectEdition() && processorRef.isParameterOn ("midiOnly");
}

void QuillonAudioProcessorEditor::showPage (int page)
{
    const bool effect = processorRef.isEffectEdition();
    const bool midiOnly = isMidiOnly();

    // The PATTERN page has nothing to show while MIDI notes replace the pattern, nor in the
    // effect edition.
    if (page == pagePattern && (midiOnly || effect))
        page = pageBuild;
    page = juce::jlimit (0, numPages - 1, page);

    if (! effect)
        tabs[pagePattern].setVisible (! midiOnly);

    currentPage = page;
    for (int i = 0; i < numPages; ++i)
        tabs[(size_t) i].setToggleState (i == page, juce::dontSendNotification);

    lfoPage.setVisible (page == pageLfo);
    patternPage.setVisible (page == pagePattern);
    fxPage.setVisible (page == pageFx);
    sidechainPage.setVisible (page == pageSidechain);
    setupPage.setVisible (page == pageSetup);
    modPage.setVisible (page == pageMod);

    if (page == pagePattern)
        patternPage.refresh();
    if (page == pageSidechain)
        sidechainPage.refresh();
    if (page == pageLfo)
        lfoPage.refresh();

    const bool build = page == pageBuild;
    for (auto* widget : std::initializer_list<juce::Component*> {
             &sampleSlots, &dragOut, &animation, &previewToggle, &patternLock, &lengthLock, &tailToggle, &midiOnlyToggle })
        widget->setVisible (build);
    for (auto* combo : { &patternCombo, &lengthCombo, &lineShapeCombo, &tapeStopCombo, &dropGapCombo, &endFillCombo, &offsetCombo })
    {
        combo->box.setVisible (build);
        combo->caption.setVisible (build);
    }

    const bool lanes = build || page == pageLfo;
    if (effect)
    {
        midiOnlyLayout = false;
        for (auto* widget : std::initializer_list<juce::Component*> {
                 &dragMidi, &sampleSlots, &dragOut, &patternCombo.box, &patternCombo.caption, &patternLock, &midiOnlyToggle })
            widget->setVisible (false);
    }
    else
    {
        midiOnlyLayout = isMidiOnly();
        if (midiOnlyLayout)
            for (auto* widget : std::initializer_list<juce::Component*> { &patternCombo.box, &patternCombo.caption, &patternLock })
                widget->setVisible (false);
        dragMidi.setVisible (lanes && ! midiOnlyLayout);
    }

    laneBar.setVisible (lanes);
    curveEditor.setVisible (lanes);
    bomberKnob.slider.setVisible (lanes);
    bomberKnob.caption.setVisible (lanes);
    for (size_t i = 0; i < laneKnobs.size(); ++i)
    {
        laneKnobs[i]->slider.setVisible (lanes);
        laneKnobs[i]->caption.setVisible (lanes);
        if (laneDots[i] != nullptr)
            laneDots[i]->setVisible (lanes);
    }
    // The "gate" and "glitch" targets keep their parameters but have no place on the page.
    for (size_t i = 0; i < bomberTicks.size(); ++i)
    {
        const bool shown = lanes && i != 5 && i != 7;
        bomberTicks[i].setVisible (shown);
        bomberBars[i].setVisible (shown);
    }

    repaint();
}

void QuillonAudioProcessorEditor::refreshLaneViews()
{
    refreshKnobStyles();
    laneBar.repaint();
    curveEditor.refreshButtons();
    curveEditor.repaint();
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
    sampleSlots.refresh();
    refreshStateViews();
    // The undo's own pattern, length and drop gap reach the lane editor at the next tick.
    handOverBuild();
    curveEditor.repaint();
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
            curveEditor.repaint();
            repaint();
            return;
        }
    }
}
