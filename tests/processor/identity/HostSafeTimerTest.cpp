// The timer of the line keeper and the learned values, retired on a host's thread while the message thread may be calling
// it: a running check is waited for, and a call already on its way finds the check gone and the
// timer still there (under AddressSanitizer, a timer deleted too early fails here).

#include "support/JuceEnvironment.h"

#include "processor/HostSafeTimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace
{
constexpr int neverMs = 3600 * 1000; // the tests run the check themselves

/** Handles what was posted to the message thread (here: the retired timer's deletion). */
void handlePostedMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}
} // namespace

TEST (HostSafeTimer, ACallOnItsWayAfterARetireOnAHostThreadRunsNoCheck)
{
    auto reached = std::make_shared<int> (0); // what the check reaches, as the keeper its plug-in
    const std::weak_ptr<int> watched = reached;
    int checks = 0;
    auto watch = std::make_unique<HostSafeTimer> (neverMs, [reached, &checks] { ++checks; });
    auto* timer = watch.get();
    reached.reset();

    timer->runCheck();
    EXPECT_EQ (checks, 1);

    std::thread host ([&watch] { HostSafeTimer::retire (std::move (watch)); });
    host.join();
    EXPECT_TRUE (watched.expired()) << "the check still holds what it reaches";

    timer->runCheck(); // the call the framework took before the retire: the timer is still there
    EXPECT_EQ (checks, 1);

    handlePostedMessages();
}

TEST (HostSafeTimer, ARetireWaitsForTheCheckThatIsRunning)
{
    std::promise<void> entered, release, hostStarted;
    auto released = release.get_future().share();
    std::atomic<bool> retired { false };
    std::atomic<bool> retiredBeforeTheCheckEnded { false };

    auto watch = std::make_unique<HostSafeTimer> (neverMs, [&] {
        entered.set_value();
        released.wait();
        retiredBeforeTheCheckEnded = retired.load();
    });
    auto* timer = watch.get();

    std::thread messages ([timer] { timer->runCheck(); });
    entered.get_future().wait();

    std::thread host ([&] {
        hostStarted.set_value();
        HostSafeTimer::retire (std::move (watch));
        retired = true;
    });
    hostStarted.get_future().wait();
    release.set_value();

    messages.join();
    host.join();
    EXPECT_FALSE (retiredBeforeTheCheckEnded.load());

    handlePostedMessages();
}
