#pragma once

#include "editor/GateRoll.h"
#include "editor/SeqEditor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

class QuillonAudioProcessor;

/**
    The big editor's content: the build's hits as notes with lengths in a zoomable gate roll, with
    the buttons that switch the rate pattern, reset, fill and clear the hits and set the snap, and
    the sequencer's roll below with its mode buttons. Every edit goes through the processor; the
    view follows the play position on its own 33 ms timer while it shows, repainting the
    playheads only. Message thread only.
*/
class ChopBigView : public juce::Component, private juce::Timer
{
public:
    explicit ChopBigView (QuillonAudioProcessor& processor);
    ~ChopBigView() override;

    /** Called after every edit made in the window. */
    std::function<void()> onChange;

    /** Sets USE RATE PATTERN, STEPS and MIDI from the processor without notifications and
        repaints both rolls. */
    void syncControls();

    /** Steps and ids of the snap box's choices. */
    static constexpr int numSnaps = 6;
    static constexpr const char* snapNames[numSnaps] { "1/4", "1/8", "1/8T", "1/16", "1/16T", "1/32" };
    static constexpr double snapSteps[numSnaps] { 1.0, 0.5, 1.0 / 3.0, 0.25, 1.0 / 6.0, 0.125 };

    static constexpr float minZoom = 1.0f, maxZoom = 8.0f;

    void paint (juce::Graphics&) override;
    void resized() override;
    /** The play-position watch (public so tests tick it by hand). */
    void timerCallback() override;
    using juce::Timer::startTimer;
    using juce::Timer::isTimerRunning;

private:
    QuillonAudioProcessor& processor;

public:
    // Public for tests and the gallery.
    GateRoll roll;
    juce::Viewport rollView;
    SeqEditor seq;
    juce::TextButton rateButton { "USE RATE PATTERN" }, resetButton { "RESET TO PATTERN" }, clearButton { "CLEAR" },
        fillButton { "FILL" }, zoomInButton { "+" }, zoomOutButton { "-" }, stepsButton { "STEPS" }, midiButton { "MIDI" };
    juce::ToggleButton rhythmOn { "Rhythm On" };

private:
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> rhythmAttachment;

public:
    juce::ComboBox snapBox;
    float zoom = 1.0f;
    juce::Rectangle<int> hitsArea, seqArea;

    /** FILL: a note of half a snap step on every snap step of the build. */
    void fill();
    /** "+" (factor 2) and "-" (factor 0.5), held to 1..8, then a new layout. */
    void zoomBy (float factor);

private:
    void setMode (int mode);
    void snapChosen();
    void edited();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChopBigView)
};

/**
    The window that holds the big editor. It belongs to the plug-in's window: it stays above that
    window only, hides while that window is off screen and goes with the editor. Its close button
    only posts onClose to the message thread: the owner destroys the window from there, never
    inside the handler.
*/
class ChopBigWindow : public juce::DocumentWindow, private juce::Timer
{
public:
    ChopBigWindow (const juce::String& title, juce::Colour background);
    ~ChopBigWindow() override;

    ChopBigView* view = nullptr; // the content, owned by the window
    std::function<void()> onClose;

    void closeButtonPressed() override;

    /** Makes the window belong to the window showing `owner`: the window manager keeps it above
        that one (not above every application), and it hides while that one is off screen
        (minimised, or closed by a host that keeps the editor). Call before showing it. */
    void belongTo (juce::Component& owner);

    /** The opening size: at most 1500 x 900, 60 px less than the user area of the main display
        each way (a 1600 x 1000 area when there is no display). */
    static juce::Point<int> openingSize (const juce::Rectangle<int>* userArea);

    /** Where the window opens, as its content's screen bounds: beside the plug-in's window
        (`owner`) where a side of the screen area has room for the smallest big editor, else over
        the owner's lower part, below `stripBottom` (the screen y under the owner's tabs and BIG
        button) and the title bar the window manager adds, else above the owner. Never over the
        strip; the size is `size` or what fits. */
    static juce::Rectangle<int> placement (juce::Rectangle<int> owner, int stripBottom, juce::Rectangle<int> userArea,
                                           juce::Point<int> size);

    /** Room kept above the content for the window manager's title bar. */
    static constexpr int titleBarRoom = 32;
    static constexpr int minWidth = 800, minHeight = 480;

    /** The owner's watch (public so tests tick it by hand). */
    void timerCallback() override;
    using juce::Timer::isTimerRunning;

private:
    juce::Component::SafePointer<juce::Component> owner;
    bool hiddenWithOwner = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChopBigWindow)
};
