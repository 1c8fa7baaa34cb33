#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <mutex>

/**
    A check run on the message thread at a fixed interval, for an owner that a host may destroy
    on a thread of its own.

    A plain timer is not safe there: the framework calls a timer with its own lock released, so
    a timer stopped and deleted on another thread may still be called (a VST3 on Linux has a
    message thread of the framework's own, and hosts such as Ardour destroy plug-ins on theirs).
    retire() disarms the check first, waiting for one that is running, and leaves the timer
    itself to be deleted on the message thread, behind any call already on its way there.
*/
class HostSafeTimer final : private juce::Timer
{
public:
    /** Message loop required: runs `check` every `intervalMs` on the message thread. */
    HostSafeTimer (int intervalMs, std::function<void()> check);

    /** Any thread: no check runs once this returns (one that is running is waited for); the
        timer is deleted here on the message thread, else there once the calls already posted
        have passed. */
    static void retire (std::unique_ptr<HostSafeTimer> watch);

    /** Message thread: what the timer runs; nothing once disarmed. Tests call it directly. */
    void runCheck();

    /** Message thread (or the check itself): runs the check every `intervalMs` from now on. */
    void setInterval (int intervalMs);

    /** The interval the check runs at, in milliseconds. */
    int getInterval() const noexcept { return getTimerInterval(); }

private:
    void timerCallback() override { runCheck(); }
    void disarm();

    std::mutex mutex; // held while a check runs
    std::function<void()> check;
};
