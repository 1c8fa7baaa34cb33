#pragma once

// The editor under test, without a display: a processor of either edition under a temporary
// HOME with its editor at a size, the editor's private members for checks, synthesised mouse
// events with explicit modifiers, click counts and times, key presses, and timer ticks driven
// by hand (the clock and "a mouse button is held" are the kit's, not the machine's).
//
//   editorkit::EditorFixture f (editorkit::Edition::effect, 1200, 760);
//   auto& tabs = EditorTestAccess::tabs (f.editor());
//   f.tick (12);                                   // 12 ticks of 33 ms
//   editorkit::Gesture g (target, { 10, 20 }, editorkit::left);
//   g.dragTo ({ 40, 20 });
//   g.release();

#include "support/JuceEnvironment.h"
#include "support/ScriptedPlayHead.h"
#include "support/TempHome.h"

#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"
#include "ui/Look.h"

#include <functional>
#include <memory>

/** Reaches the editor's members by their names: EditorTestAccess::curveEditor (editor). The BUILD
    page's controls and the lane strip's parts are reached by their own names too. */
struct EditorTestAccess
{
#define VELLICOR_EDITOR_MEMBER(name) \
    static auto& name (QuillonAudioProcessorEditor& e) { return e.name; }
#define VELLICOR_EDITOR_PART(part, name) \
    static auto& name (QuillonAudioProcessorEditor& e) { return e.part.name; }

    VELLICOR_EDITOR_MEMBER (midiOnlyLayout)
    VELLICOR_EDITOR_MEMBER (learnMouse)
    VELLICOR_EDITOR_MEMBER (look)
    VELLICOR_EDITOR_MEMBER (tooltipWindow)
    VELLICOR_EDITOR_MEMBER (presetBar)
    VELLICOR_EDITOR_MEMBER (tabs)
    VELLICOR_EDITOR_MEMBER (buildPage)
    VELLICOR_EDITOR_MEMBER (laneStrip)
    VELLICOR_EDITOR_MEMBER (lfoPage)
    VELLICOR_EDITOR_MEMBER (modPage)
    VELLICOR_EDITOR_MEMBER (patternPage)
    VELLICOR_EDITOR_MEMBER (fxPage)
    VELLICOR_EDITOR_MEMBER (sidechainPage)
    VELLICOR_EDITOR_MEMBER (setupPage)
    VELLICOR_EDITOR_MEMBER (compThreshKnob)
    VELLICOR_EDITOR_MEMBER (ceilingKnob)
    VELLICOR_EDITOR_MEMBER (meterArea)
    VELLICOR_EDITOR_MEMBER (currentPage)
    VELLICOR_EDITOR_MEMBER (limiterHold)
    VELLICOR_EDITOR_MEMBER (compHold)
    VELLICOR_EDITOR_MEMBER (ticksSinceCheckpoint)
    VELLICOR_EDITOR_MEMBER (lineShapeSeen)
    VELLICOR_EDITOR_MEMBER (watchedParams)
    VELLICOR_EDITOR_MEMBER (lastTickMs)

    VELLICOR_EDITOR_PART (buildPage, sampleSlots)
    VELLICOR_EDITOR_PART (buildPage, dragOut)
    VELLICOR_EDITOR_PART (buildPage, animation)
    VELLICOR_EDITOR_PART (buildPage, patternCombo)
    VELLICOR_EDITOR_PART (buildPage, lengthCombo)
    VELLICOR_EDITOR_PART (buildPage, lineShapeCombo)
    VELLICOR_EDITOR_PART (buildPage, tapeStopCombo)
    VELLICOR_EDITOR_PART (buildPage, dropGapCombo)
    VELLICOR_EDITOR_PART (buildPage, endFillCombo)
    VELLICOR_EDITOR_PART (buildPage, offsetCombo)
    VELLICOR_EDITOR_PART (buildPage, previewToggle)
    VELLICOR_EDITOR_PART (buildPage, patternLock)
    VELLICOR_EDITOR_PART (buildPage, lengthLock)
    VELLICOR_EDITOR_PART (buildPage, tailToggle)
    VELLICOR_EDITOR_PART (buildPage, midiOnlyToggle)

    VELLICOR_EDITOR_PART (laneStrip, laneBar)
    VELLICOR_EDITOR_PART (laneStrip, curveEditor)
    VELLICOR_EDITOR_PART (laneStrip, dragMidi)
    VELLICOR_EDITOR_PART (laneStrip, laneDots)
    VELLICOR_EDITOR_PART (laneStrip, laneKnobs)
    VELLICOR_EDITOR_PART (laneStrip, bomberKnob)
    VELLICOR_EDITOR_PART (laneStrip, bomberTicks)
    VELLICOR_EDITOR_PART (laneStrip, bomberBars)

    /** The BOMBER panel's area in the window's pixels. */
    static juce::Rectangle<int> bomberArea (QuillonAudioProcessorEditor& e)
    {
        return e.laneStrip.getBomberArea() + e.laneStrip.getPosition();
    }

#undef VELLICOR_EDITOR_PART
#undef VELLICOR_EDITOR_MEMBER
};

/** Reaches the lane editor's gesture state by its names: CurveEditorTestAccess::mode (lane). */
struct CurveEditorTestAccess
{
#define VELLICOR_CURVE_EDITOR_MEMBER(name) \
    static auto& name (CurveEditor& e) { return e.name; }

    VELLICOR_CURVE_EDITOR_MEMBER (drag)
    VELLICOR_CURVE_EDITOR_MEMBER (hoverStep)
    VELLICOR_CURVE_EDITOR_MEMBER (mode)
    VELLICOR_CURVE_EDITOR_MEMBER (shapesOpen)
    VELLICOR_CURVE_EDITOR_MEMBER (points)
    VELLICOR_CURVE_EDITOR_MEMBER (selected)

#undef VELLICOR_CURVE_EDITOR_MEMBER
};

namespace editorkit
{
using Edition = QuillonAudioProcessor::Edition;

/** Sets a parameter's plain value (a choice by its index) as the host's automation would. */
inline void setPlain (QuillonAudioProcessor& p, const char* id, float plain)
{
    auto* parameter = p.apvts.getParameter (id);
    if (parameter != nullptr)
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

/** An instrument under a temporary HOME that a host plays from song start, block by block, at
    48 kHz and 120 BPM (24000 samples a beat): for hearing what an edit in a view does. */
struct PlayingInstrument
{
    static constexpr double rate = 48000.0, bpm = 120.0;
    static constexpr int block = 512;

    PlayingInstrument()
    {
        processor.setPlayHead (&head);
        processor.setRateAndBufferSizeDetails (rate, block);
        processor.prepareToPlay (rate, block);
    }

    ~PlayingInstrument() { processor.setPlayHead (nullptr); }

    /** Renders the next block into `buffer` (silence in) and moves the song on by it. */
    void next()
    {
        head.next = testaudio::ScriptedPlayHead::at ((double) sample / rate * bpm / 60.0, bpm);
        buffer.clear();
        processor.processBlock (buffer, midi);
        sample += block;
    }

    testaudio::TempHome home;
    QuillonAudioProcessor processor { Edition::instrument };
    testaudio::ScriptedPlayHead head;
    juce::AudioBuffer<float> buffer { 2, block };
    juce::MidiBuffer midi;
    juce::int64 sample = 0; // the song position of the next block
};

/** One view on its own at a size, over its own instrument under a temporary HOME, painted in
    the first theme's look. */
template <typename View>
struct LoneView
{
    LoneView (int width, int height)
    {
        view.setLookAndFeel (&look);
        view.setSize (width, height);
    }

    ~LoneView() { view.setLookAndFeel (nullptr); }

    testaudio::TempHome home;
    QuillonAudioProcessor processor { Edition::instrument };
    ui::Look look { 0 };
    View view { processor };
};

/** Where a component lies in its window's pixels, through the views that hold it. */
inline juce::Rectangle<int> boundsInWindow (const juce::Component& c)
{
    return c.getTopLevelComponent()->getLocalArea (&c, c.getLocalBounds());
}

/** Whether a component shows when its window does: it and every view between it and the window
    are visible. */
inline bool visibleInWindow (const juce::Component& c)
{
    for (auto* p = &c; p->getParentComponent() != nullptr; p = p->getParentComponent())
        if (! p->isVisible())
            return false;
    return true;
}

/** A processor under a temporary HOME with its editor at a size. The editor's own timer is
    stopped: the test ticks it with tick(), on the fixture's clock. */
class EditorFixture
{
public:
    explicit EditorFixture (Edition edition = Edition::instrument, int width = 1280, int height = 800)
        : owned (std::make_unique<QuillonAudioProcessor> (edition))
    {
        open (width, height);
    }

    ~EditorFixture() { close(); }

    QuillonAudioProcessor& processor() noexcept { return *owned; }
    QuillonAudioProcessorEditor& editor() noexcept { return *view; }
    bool hasEditor() const noexcept { return view != nullptr; }

    /** The clock the editor's timer reads, in milliseconds. */
    double nowMs = 1.0e6;

    /** What the editor's timer takes for "a mouse button is held anywhere". */
    bool buttonHeld = false;

    /** What the editor's timer takes for "the window shows on screen". */
    bool windowShown = true;

    /** One or more ticks, each 33 ms after the previous one on the fixture's clock. */
    void tick (int count = 1, double stepMs = QuillonAudioProcessorEditor::timerPeriodMs)
    {
        for (int i = 0; i < count; ++i)
        {
            nowMs += stepMs;
            view->timerCallback();
        }
    }

    void resize (int width, int height) { view->setSize (width, height); }

    /** Lets the editor ask whether it shows as it does outside tests, instead of windowShown. */
    void askTheWindowSystem() { view->windowShowing = editorShowing; }

    /** Closes the window as a host does and opens a new one at a size. */
    void reopen (int width = 1280, int height = 800)
    {
        close();
        open (width, height);
    }

    void close()
    {
        if (view == nullptr)
            return;
        owned->editorBeingDeleted (view.get());
        view.reset();
    }

    /** The whole window painted by the software renderer. */
    juce::Image snapshot() { return view->createComponentSnapshot (view->getLocalBounds(), true, 1.0f); }

    /** Sets a parameter from code, as the host's automation would. */
    void setParameter (const juce::String& id, float plainValue)
    {
        auto* parameter = owned->apvts.getParameter (id);
        if (parameter != nullptr)
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    /** Plays blocks of silence at a song position so the audio side publishes its transport. */
    void play (double ppq, double bpm = 128.0, bool playing = true, int blocks = 1)
    {
        if (! prepared)
        {
            owned->setRateAndBufferSizeDetails (sampleRate, blockSize);
            owned->prepareToPlay (sampleRate, blockSize);
            prepared = true;
        }
        owned->setPlayHead (&playHead);
        juce::AudioBuffer<float> buffer (std::max ({ 2, owned->getTotalNumInputChannels(), owned->getTotalNumOutputChannels() }), blockSize);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            playHead.next = testaudio::ScriptedPlayHead::at (ppq + b * blockSize * bpm / 60.0 / sampleRate, bpm, playing);
            buffer.clear();
            owned->processBlock (buffer, midi);
        }
    }

    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;

private:
    void open (int width, int height)
    {
        view.reset (dynamic_cast<QuillonAudioProcessorEditor*> (owned->createEditorIfNeeded()));
        view->stopTimer();
        view->clock = [this] { return nowMs; };
        EditorTestAccess::lastTickMs (*view) = nowMs; // the constructor read the machine's clock
        view->mouseButtonDown = [this] { return buttonHeld; };
        editorShowing = view->windowShowing;
        view->windowShowing = [this] { return windowShown; };
        view->setSize (width, height);
    }

    testaudio::TempHome home;
    testaudio::ScriptedPlayHead playHead;
    std::unique_ptr<QuillonAudioProcessor> owned;
    std::unique_ptr<QuillonAudioProcessorEditor> view;
    std::function<bool()> editorShowing;
    bool prepared = false;
};

//==============================================================================
// Modifier sets: a pressed button must be among an event's modifiers, as the framework sends it.
inline const juce::ModifierKeys none {};
inline const juce::ModifierKeys left { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys right { juce::ModifierKeys::rightButtonModifier };
inline const juce::ModifierKeys middle { juce::ModifierKeys::middleButtonModifier };
inline const juce::ModifierKeys shift { juce::ModifierKeys::shiftModifier };
inline const juce::ModifierKeys ctrl { juce::ModifierKeys::ctrlModifier };
inline const juce::ModifierKeys alt { juce::ModifierKeys::altModifier };

inline juce::ModifierKeys operator| (juce::ModifierKeys a, juce::ModifierKeys b)
{
    return a.withFlags (b.getRawFlags());
}

/** A mouse event on `target` at a position in its own coordinates. */
inline juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> position, juce::ModifierKeys modifiers,
                                    int clicks = 1, juce::int64 timeMs = 1000, juce::Point<float> downPosition = {},
                                    juce::int64 downTimeMs = 1000, bool dragged = false)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &target, &target, juce::Time (timeMs), downPosition,
                             juce::Time (downTimeMs), clicks, dragged);
}

/**
    One press, its drags and its release, sent straight to a component's handlers (no window
    needed). The modifiers given to the constructor hold for the whole gesture; the button flags
    are dropped from the release, as the framework does. The framework's current modifiers
    follow the gesture, for code that asks them.
*/
class Gesture
{
public:
    Gesture (juce::Component& c, juce::Point<float> at, juce::ModifierKeys modifiers, int clicks = 1, juce::int64 timeMs = 1000)
        : target (c), downAt (at), last (at), mods (modifiers), clickCount (clicks), downMs (timeMs), nowMs (timeMs)
    {
        juce::ModifierKeys::currentModifiers = mods;
        target.mouseDown (mouseEvent (target, at, mods, clickCount, nowMs, downAt, downMs));
    }

    /** A drag to `to`, `stepMs` after the previous event. */
    void dragTo (juce::Point<float> to, juce::int64 stepMs = 16)
    {
        nowMs += stepMs;
        last = to;
        moved = moved || to.getDistanceFrom (downAt) > 0.0f;
        target.mouseDrag (mouseEvent (target, to, mods, clickCount, nowMs, downAt, downMs, moved));
    }

    /** The release where the last event was, `stepMs` later. */
    void release (juce::int64 stepMs = 16)
    {
        nowMs += stepMs;
        const auto up = mods.withoutMouseButtons();
        juce::ModifierKeys::currentModifiers = up;
        target.mouseUp (mouseEvent (target, last, up, clickCount, nowMs, downAt, downMs, moved));
    }

private:
    juce::Component& target;
    juce::Point<float> downAt, last;
    juce::ModifierKeys mods;
    int clickCount;
    juce::int64 downMs, nowMs;
    bool moved = false;
};

/** A click (press and release at one point); `clicks` 2 also sends the double-click. */
inline void click (juce::Component& target, juce::Point<float> at, juce::ModifierKeys modifiers = left, int clicks = 1,
                   juce::int64 timeMs = 1000)
{
    Gesture g (target, at, modifiers, clicks, timeMs);
    g.release (1);
    if (clicks == 2)
        target.mouseDoubleClick (mouseEvent (target, at, modifiers.withoutMouseButtons(), 2, timeMs + 1, at, timeMs));
}

/** A wheel turn over a component. */
inline void wheel (juce::Component& target, juce::Point<float> at, float deltaY, juce::ModifierKeys modifiers = none)
{
    juce::MouseWheelDetails details {};
    details.deltaY = deltaY;
    target.mouseWheelMove (mouseEvent (target, at, modifiers, 0), details);
}

/** A key as the framework delivers it: a code, modifiers and the character typed. */
inline juce::KeyPress key (int code, juce::ModifierKeys modifiers = none, juce::juce_wchar character = 0)
{
    return juce::KeyPress (code, modifiers, character);
}
} // namespace editorkit
