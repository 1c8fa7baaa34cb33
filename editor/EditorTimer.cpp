// The window's 33 ms tick: the only place where it polls the processor. Each step compares what
// it reads with what it saw last and refreshes only the views concerned.

#include "editor/PluginEditor.h"

#include "engine/Records.h"
#include "engine/Settings.h"
#include "processor/PluginProcessor.h"

#include <cmath>
#include <cstring>

namespace
{
/** Parameters the lane views paint from, beyond those named by a prefix below. */
constexpr const char* watchedIds[] {
    "masterOn", "tapeStop", "endFill", "glitch", "transition", "pitch", "dryWet", "macroMode", "build",
    "lfoDepth", "lfoFrom", "lfoTo", "lfoSync", "lfoShape", "lfoTarget", "hitSync", "hitFrom", "hitTo",
};
constexpr const char* watchedPrefixes[] { "lfo_", "on_", "mod", "tk_", "chopRow" };

bool isWatched (const juce::String& id)
{
    for (const auto* prefix : watchedPrefixes)
        if (id.startsWith (prefix))
            return true;
    for (const auto* name : watchedIds)
        if (id == name)
            return true;
    return false;
}

/** A meter reading from the audio side: anything that is not a finite reduction reads 0. */
float reduction (float db) noexcept
{
    return std::isfinite (db) ? juce::jlimit (0.0f, 200.0f, db) : 0.0f;
}

constexpr int ticksPerCheckpoint = 12;
constexpr float meterDecay = 0.92f;
constexpr double maxStepSeconds = 0.2;
} // namespace

void QuillonAudioProcessorEditor::timerCallback()
{
    // A menu or dialog opens in a window of its own, where the tooltip window does not look:
    // its tip would stay up under the menu.
    if (tooltipWindow.isVisible() && juce::Component::getCurrentlyModalComponent() != nullptr)
        tooltipWindow.hideTip();

    followMidiOnly();

    const double now = clock();
    const double elapsedMs = now - lastTickMs;
    lastTickMs = now;

    if (const int slots = processorRef.slotsCounter.load(); slots != slotsSeen)
    {
        slotsSeen = slots;
        buildPage.sampleSlots.refresh();
    }

    const double dt = std::isfinite (elapsedMs) ? juce::jlimit (0.0, maxStepSeconds, elapsedMs / 1000.0) : 0.0;

    followPattern();
    followLineShape();
    followState();
    watchLaneParameters();
    followLanes();
    takeCheckpoint();

    const bool running = processorRef.isPlaying.load();
    const double position = processorRef.playPosition.load();
    buildPage.animate (dt, running, std::isfinite (position) ? position : 0.0);
    laneStrip.showLiveArcs (running, std::isfinite (position) ? position : 0.0);
    followMeters();
    followPlayheads (running, std::isfinite (position) ? position : 0.0);

    // The product name, tempo text and top-bar meters.
    repaint (juce::Rectangle<int> (0, 0, presetBar.getX(), 58).getIntersection (getLocalBounds()));
    repaint (meterArea.getIntersection (getLocalBounds()));
}

void QuillonAudioProcessorEditor::followMidiOnly()
{
    if (isMidiOnly() == midiOnlyLayout)
        return;
    showPage (currentPage);
    resized();
    laneStrip.curveEditor.repaint();
}

void QuillonAudioProcessorEditor::handOverBuild()
{
    auto& curveEditor = laneStrip.curveEditor;
    curveEditor.pattern = patternSeen;
    curveEditor.buildBeats = ql::barsFromLengthIndex (lengthSeen) * 4.0;
    curveEditor.gapBeats = ql::dropGapFromIndex (dropGapSeen);
    curveEditor.hits = processorRef.getHits();
}

void QuillonAudioProcessorEditor::followPattern()
{
    const int pattern = processorRef.choiceOf ("pattern");
    const int length = processorRef.choiceOf ("length");
    const int dropGap = processorRef.choiceOf ("dropGap");
    const int hits = processorRef.hitsCounter.load();

    // The rate pattern's hits follow the Hit Rate lane, so they are fetched at every tick.
    const bool ratePattern = pattern == ql::numPatterns - 1;
    if (pattern == patternSeen && length == lengthSeen && dropGap == dropGapSeen && hits == hitsSeen && ! ratePattern)
        return;

    const bool full = pattern != patternSeen || length != lengthSeen;
    patternSeen = pattern;
    lengthSeen = length;
    dropGapSeen = dropGap;
    hitsSeen = hits;

    handOverBuild();
    laneStrip.curveEditor.repaint();

    if (patternPage.isVisible())
    {
        if (full)
            patternPage.refresh();
        else
            patternPage.getHitGrid().repaint();
    }
}

void QuillonAudioProcessorEditor::followLineShape()
{
    const int lane = processorRef.getSelectedLane();
    int shown = -1;
    {
        const auto lock = processorRef.lockState();
        if (lane == 0)
            shown = processorRef.masterShape;
        else if (processorRef.laneDrawn[(size_t) lane].load())
            shown = processorRef.laneShape[(size_t) lane];
    }

    if (shown == lineShapeSeen)
        return;
    lineShapeSeen = shown;
    buildPage.lineShapeCombo.box.setSelectedId (shown >= 0 ? shown + 1 : 0, juce::dontSendNotification);
    refreshKnobStyles();
    laneStrip.laneBar.repaint();
}

void QuillonAudioProcessorEditor::followState()
{
    const int state = processorRef.stateCounter.load();
    if (state == stateSeen)
        return;
    stateSeen = state;
    refreshStateViews();
}

void QuillonAudioProcessorEditor::watchLaneParameters()
{
    // Host automation and attachments change these without touching the lane model; the lane
    // views hear of it through the lanes counter like of any model edit. Values are compared
    // exactly, so no two changes can cancel out.
    if (watchedParams.empty())
        for (auto* parameter : processorRef.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged != nullptr && isWatched (ranged->paramID))
                watchedParams.push_back (ranged);

    bool changed = watchedValues.size() != watchedParams.size();
    watchedValues.resize (watchedParams.size());
    for (size_t i = 0; i < watchedParams.size(); ++i)
    {
        const float value = watchedParams[i]->getValue();
        // Bitwise, so a value that is not a number still compares equal to itself.
        if (std::memcmp (&value, &watchedValues[i], sizeof value) != 0)
        {
            watchedValues[i] = value;
            changed = true;
        }
    }

    if (changed)
        processorRef.lanesEdited();
}

void QuillonAudioProcessorEditor::followLanes()
{
    const int lanes = processorRef.lanesCounter.load();
    if (lanes == lanesSeen)
        return;
    lanesSeen = lanes;

    refreshLaneViews();
    if (sidechainPage.isVisible())
        sidechainPage.refresh();
}

void QuillonAudioProcessorEditor::takeCheckpoint()
{
    // A drag is recorded once, after its button is released.
    const int n = ticksSinceCheckpoint++;
    if (n < ticksPerCheckpoint - 1 || mouseButtonDown())
        return;

    ticksSinceCheckpoint = 0;
    processorRef.checkpoint();
    presetBar.refresh();
}

void QuillonAudioProcessorEditor::followMeters()
{
    compHold = std::max (compHold * meterDecay, reduction (processorRef.compReduction.exchange (0.0f)));
    limiterHold = std::max (limiterHold * meterDecay, reduction (processorRef.limiterReduction.exchange (0.0f)));

    if (fxPage.isVisible())
        fxPage.showMeters (compHold, limiterHold);
}

void QuillonAudioProcessorEditor::followPlayheads (bool running, double position)
{
    if (running)
    {
        if (lfoPage.isVisible())
            lfoPage.getScope().repaint();
        if (patternPage.isVisible())
            patternPage.repaint();
        if (sidechainPage.isVisible())
            sidechainPage.getShaperEditor().repaint();

        if (laneStrip.isVisible())
            laneStrip.curveEditor.followPlayhead (position);
    }
    else if (wasRunning)
    {
        laneStrip.curveEditor.repaint();
    }
    wasRunning = running;
}
