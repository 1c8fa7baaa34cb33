#pragma once

// Shared by the real-host tests: finds Ardour and this build's plug-ins, and
// skips with the reason when either is missing.

#include "tools/hosttest/ArdourHost.h"

#include <gtest/gtest.h>

namespace hosttest
{

inline juce::File testWorkFolder (const juce::String& name)
{
    return juce::File (VELLICOR_BINARY_DIR).getChildFile ("hosttest").getChildFile (name);
}

/** Sets `setup`, or skips the calling test when Ardour or the plug-ins are missing. */
#define VELLICOR_REQUIRE_ARDOUR(setup)                                   \
    do                                                                   \
    {                                                                    \
        juce::String missing;                                            \
        setup = ::hosttest::HostSetup::fromBuild (missing);              \
        if (missing.isNotEmpty())                                        \
            GTEST_SKIP() << missing.toStdString();                       \
    } while (false)

} // namespace hosttest
