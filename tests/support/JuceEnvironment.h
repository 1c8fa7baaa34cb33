#pragma once

// Include in a test file that needs JUCE's message manager (editors,
// components, timers): it is created before the first test of the
// executable and destroyed after the last.

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <memory>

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
} // namespace testaudio
