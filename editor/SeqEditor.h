#pragma once

#include "engine/Records.h"
#include "ui/LayerCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

class QuillonAudioProcessor;

/**
    The sequencer's roll. In STEPS mode it shows the sixteen step values as bars in their pitch
    rows (only steps that hold a hit can be edited: press to set, drag a bar sideways to carry it
    along the steps with hits); in MIDI mode the note pattern as a piano roll (press on empty
    space to add a note and drag it, drag a note to move it, drag its right end to resize it,
    double-click to delete). The right button or Alt erases, Ctrl works off the grid. A MIDI file
    dropped on the roll is imported.

    It keeps no copy of the sequence beyond the one taken for a gesture; every edit goes through
    the processor. Where its owner names the colour behind it, the roll is kept as a picture
    (`layer`): what the play position lights (the step playing, the notes sounding, MIDI's
    playhead) repaints on its own. Message thread only.
*/
class SeqEditor : public juce::Component, public juce::FileDragAndDropTarget
{
public:
    explicit SeqEditor (QuillonAudioProcessor& processor);
    ~SeqEditor() override;

    /** Called after edits that change the sequence (not while dragging, not for a double-click
        delete). */
    std::function<void()> onChange;
    /** Grid of placing, moving and resizing notes, in beats. */
    double snap = 0.25;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    /** Repaints what the play position lit at the last paint and what it lights now (at a song
        position in beats while the build runs), leaving alone what stays lit. */
    void followPlayhead (bool running, double position);

    /** The still picture: the roll with nothing lit by the play position. */
    ui::LayerCache& layer;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    /** The keyboard's caption of a pitch row (semitones from C3): "C3", "C2", ... on each C,
        empty on the other keys. */
    static juce::String keyCaption (int pitch);

    /** The pitch rows shown: C2..C5, widened by any value or note outside. */
    void range (int& lo, int& hi) const;
    /** The loop in beats: the note pattern's bars, or the steps in use. */
    double loopBeats() const;
    /** Index of the note whose box holds the point, topmost first; onEnd on its resize handle. */
    int noteAt (juce::Point<float> at, bool& onEnd) const;
    /** A note under the point or within six pixels and one row of it. */
    int noteNear (juce::Point<float> at) const;

    // Geometry, public for tests.
    bool midiMode() const;
    juce::Rectangle<float> plotArea() const noexcept;
    float rowTop (int pitch) const;
    float rowHeight() const;
    int pitchAt (float y) const;
    double beatAt (float x) const;
    float xOfBeat (double beat) const;
    int stepAt (float x) const;

    int getDragMode() const noexcept { return dragMode; }

private:
    QuillonAudioProcessor& processor;
    int dragMode = 0; // 0 none, 1 set step, 2 carry step, 3 move note, 4 resize note, 5 erase
    int dragIndex = -1;
    int dragPitch = 0;
    double grabOffset = 0.0;
    ql::NotePattern snapshot;
    juce::Array<juce::Rectangle<int>> drawnLit; // what the last paint lit

    /** The parts the play position lights at a song position in beats (none without one): the
        step playing, the notes sounding and MIDI's playhead. */
    juce::Array<juce::Rectangle<int>> litParts (std::optional<double> played) const;
    /** The roll as the play position (if any) lights it. */
    void paintRoll (juce::Graphics&, std::optional<double> played);

    std::shared_ptr<const ql::NotePattern> pattern() const;
    bool sequencerOn() const;
    int stepsInUse() const;
    double snapped (double beat, bool nearest) const;
    void setStep (int step, int pitch);
    void downOnSteps (const juce::MouseEvent&, bool erase);
    void downOnNotes (const juce::MouseEvent&, bool erase);
    void removeNote (int index);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SeqEditor)
};
