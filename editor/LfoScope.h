#pragma once

#include "engine/Settings.h"

#include <juce_gui_basics/juce_gui_basics.h>

class QuillonAudioProcessor;

/**
    One bar of the global LFO's output over its sixteen sixteenths, as the engine works it out
    from the LFO's settings, the LFO Depth and LFO Rate lanes and the build amount, with a header
    to step through the bars or follow the play position and a status line of the LFO's rate,
    depth, shape and target at the bar's first beat. It edits nothing.
*/
class LfoScope : public juce::Component
{
public:
    explicit LfoScope (QuillonAudioProcessor& processor);
    ~LfoScope() override;

    /** The bar shown, from 0; painting keeps it inside the build and, while following, on the
        bar that plays. */
    int bar = 0;

    /** While set and the build runs, the shown bar follows the play position. */
    bool followPlay = true;

    /** "<" (the left 24 px) and ">" (the right 24 px) step a bar and stop following; a click
        between them switches following. */
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    /** Repaints when, following, the bar that plays at a song position in beats is not the one
        shown; nothing else of the scope moves with the play position. */
    void followPlayhead (bool running, double position);

    /** The status line for the bar's first beat: "rate 1/8  -  depth 50%  -  Sine > Volume". */
    static juce::String statusText (const ql::Settings& settings, const ql::Lanes& lanes, int bar, double bpm);

private:
    void followPosition (int bars);
    /** The bar that plays at a song position in a build of `bars` bars. */
    static int barAt (double position, int bars);

    QuillonAudioProcessor& processor;
    ql::Lanes lanes; // the snapshot painted from, kept to spare the stack

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LfoScope)
};
