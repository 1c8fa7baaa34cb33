// The window's 33 ms tick: the only place where it polls the processor. Each step compares what
// it reads with what it saw last and refreshes only the views concerned.

#include "editor/PluginEditor.h"

#include "engine/Records.h"
#include "engine/Settings.h"
#include "processor/ParameterRefs.h"
#include "processor/PluginProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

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

/** Whether two hit lists are the same to the last bit of every field. */
bool sameHits (const std::vector<ql::Hit>& a, const std::vector<ql::Hit>& b)
{
    const auto same = [] (const auto& x, const auto& y) { return std::memcmp (&x, &y, sizeof x) == 0; };
    return std::equal (a.begin(), a.end(), b.begin(), b.end(), [&] (const ql::Hit& x, const ql::Hit& y)
    {
        return same (x.time, y.time) && same (x.length, y.length) && same (x.velocity, y.velocity) && same (x.duration, y.duration)
               && same (x.pitch, y.pitch) && x.hasPitch == y.hasPitch;
    });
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
    followTempo();
    takeCheckpoint();

    // What moves on screen is followed only while the window shows: a minimised or hidden window
    // is not painted at all. Whether it shows is asked only when something is to be repainted
    // (the window system answers it with a round trip).
    std::optional<bool> showing;
    const auto shown = [this, &showing]
    {
        if (! showing.has_value())
            showing = windowShowing();
        return *showing;
    };
    followMeters (shown);
    followTopBar (shown);

    const bool running = processorRef.isPlaying.load();
    const bool animating = buildPage.isVisible() && ! buildPage.animationAtRest();
    if ((! running && ! wasRunning && ! animating) || ! shown())
        return;

    const double read = processorRef.playPosition.load();
    const double position = std::isfinite (read) ? read : 0.0;
    if (buildPage.isVisible())
        buildPage.animate (dt, running, position);
    if (laneStrip.isVisible())
        laneStrip.showLiveArcs (running, position);
    followPlayheads (running, position);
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
    // Looked up by name once: a lookup is a search of the parameter map.
    if (patternRead == nullptr)
    {
        patternRead = processorRef.apvts.getRawParameterValue ("pattern");
        lengthRead = processorRef.apvts.getRawParameterValue ("length");
        dropGapRead = processorRef.apvts.getRawParameterValue ("dropGap");
    }
    const auto choice = [] (const std::atomic<float>* value) { return value != nullptr ? truncatedValue (value) : 0; };
    const int pattern = choice (patternRead);
    const int length = choice (lengthRead);
    const int dropGap = choice (dropGapRead);
    const int hits = processorRef.hitsCounter.load();

    const bool same = pattern == patternSeen && length == lengthSeen && dropGap == dropGapSeen && hits == hitsSeen;
    if (same)
    {
        // The rate pattern's hits follow the Hit Rate lane, so they are fetched at every tick;
        // the views repaint only when they differ.
        if (pattern != ql::numPatterns - 1 || sameHits (processorRef.getHits(), laneStrip.curveEditor.hits))
            return;
    }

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
            patternPage.hitsChanged();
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
    // A float parameter is read as it holds its value: its normalised value is worked out from
    // that through its range at every read.
    if (watchedParams.empty())
        for (auto* parameter : processorRef.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged != nullptr && isWatched (ranged->paramID))
            {
                watchedParams.push_back (ranged);
                watchedFloats.push_back (dynamic_cast<juce::AudioParameterFloat*> (ranged));
            }

    bool changed = watchedValues.size() != watchedParams.size();
    watchedValues.resize (watchedParams.size());
    for (size_t i = 0; i < watchedParams.size(); ++i)
    {
        const float value = watchedFloats[i] != nullptr ? watchedFloats[i]->get() : watchedParams[i]->getValue();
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

void QuillonAudioProcessorEditor::followTempo()
{
    // The lane editor and the LFO scope draw tempo-synced LFOs at the tempo in use.
    const double bpm = processorRef.hostBpm.load();
    if (std::memcmp (&bpm, &bpmSeen, sizeof bpm) == 0)
        return;
    bpmSeen = bpm;
    laneStrip.curveEditor.repaint();
    if (lfoPage.isVisible())
        lfoPage.getScope().repaint();
}

void QuillonAudioProcessorEditor::takeCheckpoint()
{
    // A drag is recorded once, after its button is released.
    const int n = ticksSinceCheckpoint++;
    if (n < ticksPerCheckpoint - 1 || mouseButtonDown())
        return;

    ticksSinceCheckpoint = 0;
    processorRef.checkpoint();
    presetBar.refreshAtCheckpoint();
}

void QuillonAudioProcessorEditor::followMeters (const std::function<bool()>& shown)
{
    compHold = std::max (compHold * meterDecay, reduction (processorRef.compReduction.exchange (0.0f)));
    limiterHold = std::max (limiterHold * meterDecay, reduction (processorRef.limiterReduction.exchange (0.0f)));

    if (fxPage.isVisible() && fxPage.metersMove (compHold, limiterHold) && shown())
        fxPage.showMeters (compHold, limiterHold);
}

void QuillonAudioProcessorEditor::followPlayheads (bool running, double position)
{
    // Each view repaints the strips its playhead left and reaches, and nothing while stopped;
    // the tick that finds the build stopped takes the playheads away.
    if (running || wasRunning)
    {
        if (laneStrip.isVisible())
            laneStrip.curveEditor.followPlayhead (running, position);
        if (lfoPage.isVisible())
            lfoPage.getScope().followPlayhead (running, position);
        if (patternPage.isVisible())
            patternPage.followPlayheads (running, position);
        if (sidechainPage.isVisible())
            sidechainPage.getShaperEditor().followPlayhead (running, processorRef.hostPpq.load());
    }
    wasRunning = running;
}

void QuillonAudioProcessorEditor::followTopBar (const std::function<bool()>& shown)
{
    // The tempo text is painted as read here; a window that does not show is painted in full
    // when it shows again. Texts are written only when what they are made from changed.
    const double bpm = processorRef.hostBpm.load();
    const bool playing = processorRef.isPlaying.load();
    if (std::memcmp (&bpm, &tempoBpmRead, sizeof bpm) != 0 || playing != tempoPlayingRead)
    {
        tempoBpmRead = bpm;
        tempoPlayingRead = playing;
        if (auto text = tempoText(); text != tempoShown)
        {
            tempoShown = text;
            if (shown())
                repaint (tempoBounds());
        }
    }

    for (const bool limiter : { false, true })
    {
        auto& source = limiter ? limitSource : compSource;
        if (auto read = meterSource (limiter); read != source)
            source = read;
        else
            continue;

        // Only the lines that changed: while the build plays the bar moves at every tick, the
        // caption with the setting hardly ever.
        auto& face = limiter ? limitShown : compShown;
        if (auto now = meterFace (limiter); now != face)
        {
            const auto changed = meterChange (limiter, face, now);
            face = now;
            if (shown())
                for (const auto& row : changed)
                    repaint (row);
        }
    }
}
