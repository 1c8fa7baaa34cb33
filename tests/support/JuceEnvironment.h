#pragma once

// Include in a test file that needs JUCE's message manager (editors,
// components, timers): it is created before the first test of the
// executable and destroyed after the last.

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <memory>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); // the framework's message pump
}

namespace testaudio
{
class JuceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { init = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { init.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> init;
};

inline ::testing::Environment* const juceEnvironment =
    ::testing::AddGlobalTestEnvironment (new JuceEnvironment);

/** Handles pending messages until `done` or a second has passed. The plug-in is built without
    modal loops, so the framework's own timed loop is not there; this is what it runs. */
template <typename Done>
bool pumpUntil (Done done)
{
    const auto end = juce::Time::getMillisecondCounter() + 1000;
    while (! done() && juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (5);
    return done();
}
} // namespace testaudio
