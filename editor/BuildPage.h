#pragma once

#include "ui/Combo.h"
#include "ui/DjAnimation.h"
#include "ui/DragOutButton.h"
#include "ui/SampleSlots.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

class QuillonAudioProcessor;

/**
    The BUILD page's upper band, over the lane strip: the one-shot strip, the build's combos
    (pattern and length with their Lock, the start offset, the selected lane's line shape, tape
    stop, drop gap with its Tail, end fill), the energy animation, the render button, Preview and
    MIDI Only. The effect edition has no one-shots, pattern or MIDI Only: those stay hidden, and
    the combos start at the left; MIDI Only hides the pattern and its Lock.

    Message thread only. The page writes through the processor's operations and its parameter
    attachments; the window's timer keeps the slot strip, the Line Shape combo and the animation
    current.
*/
class BuildPage : public juce::Component
{
public:
    explicit BuildPage (QuillonAudioProcessor& processor);
    ~BuildPage() override;

    /** Called after a line shape was put on the selected lane. */
    std::function<void()> onLineShape;

    /** Called after a click on MIDI Only (which the attachment has written). */
    std::function<void()> onMidiOnly;

    /** Called after a click on a Lock. */
    std::function<void()> onLocks;

    /** Hides the pattern combo and its Lock while MIDI Only is on (always in the effect edition). */
    void showMidiOnly (bool midiOnly);

    /** The Lock toggles as the processor holds them. */
    void refreshLocks();

    /** One step of the energy animation, `dt` seconds on: its energy eases toward BOMBER or the
        live build, whichever is higher; its beat follows the song while it runs. Stopped with
        the energy arrived, the picture stands still and is not repainted. */
    void animate (double dt, bool running, double position);

    /** Whether the animation stands still: stopped, with its energy where the stopped build
        puts it. A step of it then changes nothing. */
    bool animationAtRest() const;

    void resized() override;

private:
    QuillonAudioProcessor& processor;
    const std::atomic<float>* transition = nullptr; // read at every tick: looked up once
    float transitionValue() const noexcept;

public:
    // Public for the window, tests and the gallery: the controls as the user sees them.
    ui::SampleSlots sampleSlots;
    ui::DragOutButton dragOut;
    ui::DjAnimation animation;
    ui::Combo patternCombo, lengthCombo, lineShapeCombo, tapeStopCombo, dropGapCombo, endFillCombo, offsetCombo;
    juce::ToggleButton previewToggle { "Preview (no DAW)" };
    juce::ToggleButton patternLock { "Lock" }, lengthLock { "Lock" };
    juce::ToggleButton tailToggle { "Tail" };
    juce::ToggleButton midiOnlyToggle { "MIDI Only (C3)" };

private:
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> tailAttachment, midiOnlyAttachment,
        previewAttachment;

    /** Fills and shows one captioned combo; a null parameter ID leaves it unattached. */
    void addCombo (ui::Combo& combo, const juce::String& caption, const juce::StringArray& items, const char* paramId);
    void buildCombos();
    void buildToggles();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BuildPage)
};
