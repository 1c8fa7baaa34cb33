#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    Whether a view shows on screen, for a timer that asks at every tick.

    That the view and its parents are visible and sit in a window is read every time. Whether that
    window is minimised costs a round trip to the window system, so it is asked only once per
    `intervalMs` of the caller's clock, and at once for a window not asked before: a window
    minimised between two asks is known to be at the next one. A clock that stands still, runs
    back or is not a number asks again.

    Message thread only.
*/
class ShowingWatch
{
public:
    static constexpr double intervalMs = 200.0;

    explicit ShowingWatch (juce::Component& view);

    /** Whether the view shows, at `nowMs` of the caller's clock. */
    bool showing (double nowMs);

    /** Asks the window system whether a window is minimised; tests replace it. */
    std::function<bool (juce::ComponentPeer&)> minimised;

private:
    juce::Component& view;
    const juce::ComponentPeer* askedPeer = nullptr;
    double askedAtMs = 0.0;
    bool wasMinimised = false;

    JUCE_DECLARE_NON_COPYABLE (ShowingWatch)
};
