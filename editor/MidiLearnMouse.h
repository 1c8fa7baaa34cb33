#pragma once

#include "editor/MenuSeams.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class QuillonAudioProcessor;

/**
    Listens to every mouse press inside the editor for the right click that offers MIDI learn
    on a parameter-bound control (one carrying the component property "paramId"): a small menu
    with the parameter's name, "MIDI Learn" and "Clear MIDI". Combo boxes keep their own
    clicks, and knobs with a menu of their own (the lane knobs) carry these items in it.

    Learning arms the processor (toggleLearn): the audio thread binds the next controller that
    arrives to the armed parameter. Message thread only.
*/
class MidiLearnMouse : public juce::MouseListener
{
public:
    explicit MidiLearnMouse (QuillonAudioProcessor& processor);
    ~MidiLearnMouse() override;

    /** Item ids of the learn items, counted from a menu's base id. */
    static constexpr int learnOffset = 0, clearOffset = 1;

    /** Item ids of the listener's own menu. */
    static constexpr int menuBase = 1;

    void mouseDown (const juce::MouseEvent&) override;

    /** The control a press on `c` is meant for: c, its parent or its grandparent, the first
        that carries "paramId"; null when none does or when that control keeps its own clicks
        (a combo box, a knob with its own menu). */
    static juce::Component* boundControl (juce::Component* c);

    /** Answers the listener's menu for a parameter: arms or disarms learning, or clears the
        parameter's controllers; 0 (dismissed) and unknown ids change nothing. */
    struct Handler
    {
        QuillonAudioProcessor* processor = nullptr;
        juce::String paramId;

        void operator() (int id) const;
    };

    /** The listener's menu for a parameter: a header with its name, then the learn items. */
    ContextMenu<Handler> buildMenu (const juce::String& paramId) const;

    /** Appends "MIDI Learn" (baseId) and "Clear MIDI" (baseId + 1) for a parameter. */
    static void addItems (juce::PopupMenu& menu, const QuillonAudioProcessor& processor, const juce::String& paramId,
                          int baseId);

    /** Shows a built menu at the mouse and hands its answer over later; tests replace it. */
    std::function<void (const juce::PopupMenu&, juce::Component& target, std::function<void (int)> answer)> showMenu;

private:
    QuillonAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiLearnMouse)
};
