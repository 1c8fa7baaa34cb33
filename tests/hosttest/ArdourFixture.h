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

/** The running test's own work folder: tests that CTest runs side by side never share one
    (each run of the host starts by emptying its folder). */
inline juce::File currentTestWorkFolder()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const auto name = juce::String (info->test_suite_name()) + "." + info->name();
    return testWorkFolder (name.replaceCharacters ("/", "_"));
}

/** Left by a test whose host hung; the tests after it in the same CTest run then fail at once
    (the "hosttest.setup" test removes it when a run begins). */
inline juce::File hangMarker()
{
    return testWorkFolder ("ardour-hung.txt");
}

/** A test's sessions and renders are kept only when it fails, for a look at what went wrong. */
inline void removeWorkFolderIfPassed (const juce::File& folder)
{
    if (folder != juce::File() && ! ::testing::Test::HasFailure())
        folder.deleteRecursively();
}

/** Sets `setup`, or skips the calling test when Ardour or the plug-ins are missing. */
#define VELLICOR_REQUIRE_ARDOUR(setup)                                   \
    do                                                                   \
    {                                                                    \
        juce::String missing;                                            \
        setup = ::hosttest::HostSetup::fromBuild (missing);              \
        if (missing.isNotEmpty())                                        \
            GTEST_SKIP() << missing.toStdString();                       \
        setup.hangMarker = ::hosttest::hangMarker();                     \
    } while (false)

} // namespace hosttest
