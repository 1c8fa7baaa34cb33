// The window's 33 ms tick: the only place where it polls the processor. Each step compares what
// it reads with what it saw last and refreshes only the views concerned.

#include "editor/PluginEditor.h"

#include "engine/LaneEval.h"
#include "engine/Lfo.h"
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
        sampleSlots.refresh();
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
    animate (dt, running, std::isfinite (position) ? position : 0.0);
    showLiveArcs (running, std::isfinite (position) ? position : 0.0);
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
    curveEditor.repaint();
}

void QuillonAudioProcessorEditor::handOverBuild()
{
    curveEditor.pattern = patternSeen;
    curveEditor.buildBeats = ql::barsFromLengthIndex (lengthSeen) * 4.0;
    curveEditor.gapBeats = ql::dropGapFromIndex (dropGapSeen);
    curveEditor.hits = processorRef.getHits();
}

void QuillonAudioProcessorEditor::followPattern()
{
    const int pattern = truncatedValue (processorRef.apvts.getRawParameterValue ("pattern"));
    const int length = truncatedValue (processorRef.apvts.getRawParameterValue ("length"));
    const int dropGap = truncatedValue (processorRef.apvts.getRawParameterValue ("dropGap"));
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
    curveEditor.repaint();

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
    int shown = -1;
    {
        const auto lock = processorRef.lockState();
        const int lane = juce::jlimit (0, ql::numLanes - 1, processorRef.selectedLane);
        if (lane == 0)
            shown = processorRef.masterShape;
        else if (processorRef.laneDrawn[(size_t) lane].load())
            shown = processorRef.laneShape[(size_t) lane];
    }

    if (shown == lineShapeSeen)
        return;
    lineShapeSeen = shown;
    lineShapeCombo.box.setSelectedId (shown >= 0 ? shown + 1 : 0, juce::dontSendNotification);
    refreshKnobStyles();
    laneBar.repaint();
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
        ++processorRef.lanesCounter;
}

void QuillonAudioProcessorEditor::followLanes()
{
    const int lanes = processorRef.lanesCounter.load();
    if (lanes == lanesSeen)
        return;
    lanesSeen = lanes;

    curveEditor.repaint();
    curveEditor.refreshButtons();
    refreshKnobStyles();
    laneBar.repaint();
    if (lfoPage.isVisible())
        lfoPage.refresh();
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

void QuillonAudioProcessorEditor::animate (double dt, bool running, double position)
{
    const float live = processorRef.liveBuild.load();
    const float target = std::max (rawValue ("transition"), running && std::isfinite (live) ? live : 0.0f);
    const auto ease = (float) std::min (6.0 * dt, 1.0);

    animation.energy += ease * (target - animation.energy);
    animation.clock += dt;
    animation.running = running;
    animation.beatPhase = running ? position - std::floor (position) : std::fmod (animation.clock * 0.9, 1.0);
    animation.repaint();
}

void QuillonAudioProcessorEditor::showLiveArcs (bool running, double position)
{
    const auto clearLive = [] (juce::Slider& slider)
    {
        if (slider.getProperties().contains ("live"))
        {
            slider.getProperties().remove ("live");
            slider.repaint();
        }
    };

    if (! running)
    {
        for (auto& knob : laneKnobs)
            clearLive (knob->slider);
        clearLive (bomberKnob.slider);
        return;
    }

    const auto settings = processorRef.makeSettings();
    ql::Lanes lanes;
    processorRef.copyLanes (lanes);
    const double bpm = processorRef.hostBpm.load();

    const double total = std::max (1, settings.bars) * 4.0;
    double pos = std::fmod (position, total);
    if (pos < 0.0)
        pos += total;
    const double pos01 = pos / total;
    const float master = ql::buildAmountAt (settings, lanes, pos01, bpm);

    for (auto& knob : laneKnobs)
    {
        auto& slider = knob->slider;
        auto& properties = slider.getProperties();
        const int lane = knob->lane;

        if (lane < 0 || ! processorRef.isLaneOn (lane))
        {
            properties.remove ("live");
            slider.repaint();
            continue;
        }

        const double v = ql::laneAt (settings, lanes, lane, pos01, master, bpm);
        const double p = slider.valueToProportionOfLength (slider.getValue());
        double live = 0.0;
        bool bipolar = false;

        switch (lane)
        {
            case ql::lanePitch: live = v; bipolar = true; break;
            case ql::laneLp: live = (1.0 - v) * p; break;
            case ql::laneVol:
            {
                const double k = settings.volStart;
                double level = -100.0;
                if (v >= 0.04)
                    level = (1.0 - v) * k / 0.96;
                else if (const double gain = (k > -100.0 ? std::pow (10.0, k / 20.0) : 0.0) * v / 0.04; gain > 0.0)
                    level = 20.0 * std::log10 (gain);
                level = std::max ({ level, -100.0, slider.getMinimum() });
                live = slider.valueToProportionOfLength (level);
                break;
            }
            case ql::laneWidth: live = juce::jlimit (0.0, 1.0, 0.5 + (v - 0.5) * p); bipolar = true; break;
            case ql::lanePan: live = juce::jlimit (0.0, 1.0, ((v - 0.5) * 2.0 + settings.pan + 1.0) * 0.5); bipolar = true; break;
            default: live = v * p; break; // HP, Reverb, Echo
        }

        properties.set ("live", live);
        if (bipolar)
            properties.set ("liveBipolar", true);
        else
            properties.remove ("liveBipolar");
        slider.repaint();
    }

    if (lanes.on[ql::laneBomber])
    {
        float bomber = ql::readLane (lanes.curves[ql::laneBomber], pos01);
        const auto& lfo = settings.laneLfos[ql::laneBomber];
        if (ql::laneLfoActive (lfo))
            bomber = ql::applyLaneLfo (ql::laneBomber, bomber, ql::laneLfoWave (lfo, pos01 * total, bpm, total), lfo.depth);
        bomberKnob.slider.getProperties().set ("live", (double) juce::jlimit (0.0f, 1.0f, bomber));
        bomberKnob.slider.repaint();
    }
    else
    {
        clearLive (bomberKnob.slider);
    }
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

        if (curveEditor.isVisible())
        {
            const int width = curveEditor.getWidth(), height = curveEditor.getHeight();
            const int plotWidth = std::max (0, width - 102);
            const double length = curveEditor.buildBeats > 0.0 ? curveEditor.buildBeats : 4.0;
            double pos = std::fmod (position, length);
            if (pos < 0.0)
                pos += length;
            const int x = juce::roundToInt (pos / length * plotWidth + 88.0);
            const int prev = curveEditor.playheadX;
            const juce::Rectangle<int> bounds (width, height);

            if (x >= prev)
            {
                const juce::Rectangle<int> now (x - 12, 0, 24, height);
                const auto strips = height > 0 ? juce::Rectangle<int> (prev - 12, 0, 24, height).getUnion (now) : now;
                curveEditor.repaint (strips.getIntersection (bounds));
            }
            else if (const juce::Rectangle<int> band (76, 0, std::min (plotWidth + 100, width) - 76, height); ! band.isEmpty())
            {
                // Wrapped or jumped back: the whole plot band once.
                curveEditor.repaint (band);
            }
            curveEditor.playheadX = x;
        }
    }
    else if (wasRunning)
    {
        curveEditor.repaint();
    }
    wasRunning = running;
}
