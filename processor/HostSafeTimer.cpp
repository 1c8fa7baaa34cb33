// A timer whose check can be disarmed from any thread, deleted on the message thread.

#include "processor/HostSafeTimer.h"

HostSafeTimer::HostSafeTimer (int intervalMs, std::function<void()> checkToRun) : check (std::move (checkToRun))
{
    startTimer (intervalMs);
}

void HostSafeTimer::retire (std::unique_ptr<HostSafeTimer> watch)
{
    if (watch == nullptr)
        return;

    watch->disarm();
    watch->stopTimer();

    auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    if (messages == nullptr || messages->isThisTheMessageThread())
        return; // no call can be on its way: deleted here

    // The framework may have taken this timer for a call and released its lock: that call runs
    // on the message thread before the posted one below, which holds the last owner.
    std::shared_ptr<HostSafeTimer> pending (watch.release());
    juce::MessageManager::callAsync ([pending] {});
}

void HostSafeTimer::runCheck()
{
    const std::lock_guard<std::mutex> held (mutex);
    if (check != nullptr)
        check();
}

void HostSafeTimer::setInterval (int intervalMs)
{
    if (getTimerInterval() != intervalMs)
        startTimer (intervalMs);
}

void HostSafeTimer::disarm()
{
    const std::lock_guard<std::mutex> held (mutex);
    check = nullptr;
}
