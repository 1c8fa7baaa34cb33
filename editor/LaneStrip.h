#pragma once

#include "editor/CurveEditor.h"
#include "editor/DragMidiButton.h"
#include "editor/LaneBar.h"
#include "editor/MenuSeams.h"
#include "ui/Knob.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class MidiLearnMouse;
class QuillonAudioProcessor;

/**
    The lanes as the BUILD and LFO pages show them under their upper band: the lane chips, the
    lane editor (with the pattern's MIDI drag button in its gutter) and the knob row: a knob per
    effect lane with its on / off dot, the Output knob, and the BOMBER panel with its knob and its
    target switches and bars. The selected lane's knob wears a frame; while the build runs, each
    knob shows its lane's live value as an arc.

    A lane knob selects its lane when grabbed, its dot switches the lane, and a right click opens
    the knob's menu (KnobMenu.cpp). Selecting goes through onSelectLane, so the window refreshes
    every view of the selection.

    Message thread only. Source files: LaneStrip.cpp (construction, knob styles, layout),
    LaneStripPaint.cpp (the BOMBER panel, the frame, the live arcs), KnobMenu.cpp.
*/
class LaneStrip : public juce::Component
{
public:
    LaneStrip (QuillonAudioProcessor& processor, MidiLearnMouse& learnMouse);
    ~LaneStrip() override;

    /** How far the strip reaches left and right of its content: the selected knob's frame and
        its outline stand up to 2.5 px outside the knob row. */
    static constexpr int frameMargin = 4;

    /** Called with a lane 0..14 when a knob, a dot or the BOMBER knob selects it. */
    std::function<void (int lane)> onSelectLane;

    /** Called after the knob menu's answer (a dismissal too) with the knob's lane. */
    std::function<void (int lane)> onKnobMenuAnswered;

    /** Shows or hides the pattern's MIDI drag button (no pattern in the effect edition or under
        MIDI Only). */
    void showMidiDrag (bool shown);

    /** Restyles the lane knobs and dots after a change of lanes, selection or theme. */
    void refreshKnobStyles();

    /** Styles one knob of lane `knob.lane` (none below 0): its lane colour, its caption dimmed
        unless its lane is selected, and a dot after the name when `active` (not for lane 0). */
    static void styleLaneKnob (ui::Knob& knob, bool active, int selectedLane, juce::Colour dim);

    /** The live arcs of the lane knobs and the BOMBER knob at a build position in beats; when the
        build stops they go. */
    void showLiveArcs (bool running, double position);

    /** The BOMBER panel's area, in the strip's own pixels. */
    juce::Rectangle<int> getBomberArea() const noexcept { return bomberArea; }

    //==============================================================================
    // The lane knobs' menu (KnobMenu.cpp).

    /** Item ids of the lane knobs' menu; a group's value is the id past its base. */
    enum KnobMenuId : int
    {
        laneOn = 1,
        bendRange = 100,   // + semitones
        pitchMode = 200,   // + mode, for every slot
        glide = 300,
        reverbType = 400,  // + type
        decay = 420,       // + size choice
        echoType = 500,    // + type
        echoTime = 520,    // + time
        feedback = 540,    // + amount choice
        widthType = 600,   // + type
        stretchLine = 700,
        flipLine = 701,
        resetLine = 702,
        learn = 900        // + MidiLearnMouse's offsets
    };

    /** Answers a knob's menu with the lane and parameter ID it was built for, while the strip lives. */
    struct KnobMenuHandler
    {
        juce::Component::SafePointer<LaneStrip> strip;
        int lane = 0;
        juce::String paramId;

        void operator() (int id) const;
    };

    /** The menu of a lane knob (lanes 1..9) as the processor stands now. */
    ContextMenu<KnobMenuHandler> buildKnobMenu (int lane, const juce::String& paramId);

    /** Opens that menu at the mouse, through the learn listener's menu seam. */
    void showKnobMenu (int lane, const juce::String& paramId);

    /** Acts on the knob menu's answer for a lane and parameter; 0 (dismissed) changes nothing
        but the selection. */
    void handleKnobMenu (int lane, const juce::String& paramId, int result);

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    QuillonAudioProcessor& processor;
    MidiLearnMouse& learnMouse;

public:
    // Public for the window, tests and the gallery: the parts as the user sees them.
    LaneBar laneBar;
    CurveEditor curveEditor;
    DragMidiButton dragMidi;
    std::vector<std::unique_ptr<juce::ToggleButton>> laneDots; // none for the Output knob
    std::vector<std::unique_ptr<ui::Knob>> laneKnobs;
    ui::Knob bomberKnob;
    std::array<juce::ToggleButton, 8> bomberTicks;
    std::array<juce::Slider, 8> bomberBars;

private:
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>, 8> bomberTickAttachments;
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>, 8> bomberBarAttachments;
    juce::Rectangle<int> bomberArea;
    // The lanes the live arcs read at every playing tick, kept so that a tick neither clears
    // nor puts on its stack a record of every lane.
    std::unique_ptr<ql::Lanes> liveLanes = std::make_unique<ql::Lanes>();

    void buildLaneKnobs();
    void buildBomber();
    void selectLane (int lane);
    void layoutKnobRow (juce::Rectangle<int> row);
    void paintBomberPanel (juce::Graphics&, juce::Rectangle<int> area) const;
    void paintSelectedKnobFrame (juce::Graphics&, juce::Point<int> offset) const;

    /** Sets a parameter by ID from code, telling the host; an unknown ID is skipped. */
    void setPlain (const juce::String& id, float value);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LaneStrip)
};
