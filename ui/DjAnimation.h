#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{

/**
    The BUILD page's energy picture: a DJ at a console under five sweeping light beams, a crowd
    of eleven in front, and "ENERGY n%". The energy drives the beams' brightness and swing, the
    DJ's arms, the crowd's jumps and raised hands; the beat phase makes it pulse; the clock moves
    the beams, their hues and the turntables.

    It draws only, from the four values below and its size: the editor's timer hands them over
    through show(), which repaints only when the frame differs from the one shown. Message
    thread only.
*/
class DjAnimation : public juce::Component
{
public:
    DjAnimation();
    ~DjAnimation() override;

    float energy = 0.0f;     // eased intensity 0..1
    double clock = 0.0;      // seconds of animation time
    double beatPhase = 0.0;  // position within the beat, 0..1
    bool running = false;    // the build is playing

    /** Takes the values of the next frame and repaints when any of them differs from the
        values shown. */
    void show (float newEnergy, double newClock, double newBeatPhase, bool newRunning);

    void paint (juce::Graphics&) override;

    /** How far the DJ's arms are raised (0 resting on the console .. 1 up) at an energy. */
    static float armRaise (float energy) noexcept;

    /** Opacity of the light beams at an energy and beat phase. */
    static float beamAlpha (float energy, double beatPhase) noexcept;

    /** Whether crowd member i (0..10) has a hand up at an energy. */
    static bool crowdHandUp (int person, float energy) noexcept;

    /** The label text, "ENERGY " + the rounded percentage + "%". */
    static juce::String label (float energy);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DjAnimation)
};

} // namespace ui
