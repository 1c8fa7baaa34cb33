// Showing a file in the desktop's file manager only where there is one, and paths as the user
// reads them.

#include "support/JuceEnvironment.h"
#include "support/TempHome.h"
#include "ui/DesktopWindows.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
/** PATH set to one folder of the test's own while it lives. */
struct OwnPath
{
    OwnPath()
    {
        folder.createDirectory();
        saved = juce::SystemStats::getEnvironmentVariable ("PATH", {});
        ::setenv ("PATH", folder.getFullPathName().toRawUTF8(), 1);
    }
    ~OwnPath()
    {
        ::setenv ("PATH", saved.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vellicor-path-" + juce::Uuid().toString());
    juce::String saved;
};

TEST (Reveal, RunsTheFileManagerOnlyWhereThereIsOne)
{
    testaudio::TempHome home;
    const auto saved = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Bounces/Build 1.wav");
    saved.create();

    OwnPath path;
    EXPECT_FALSE (ui::canRevealFiles());
    EXPECT_FALSE (ui::revealInFileManager (saved));

    // A stand-in opener that notes the folder it was asked to show.
    const auto noted = path.folder.getChildFile ("shown.txt");
    const auto opener = path.folder.getChildFile ("xdg-open");
    opener.replaceWithText ("#!/bin/sh\nprintf '%s' \"$1\" > '" + noted.getFullPathName() + "'\n", false, false, "\n");
    opener.setExecutePermission (true);
    ::setenv ("PATH", (path.folder.getFullPathName() + ":/usr/bin:/bin").toRawUTF8(), 1);

    EXPECT_TRUE (ui::canRevealFiles());
    EXPECT_TRUE (ui::revealInFileManager (saved));
    // The opener runs in a process of its own: wait for its note, at most 10 s.
    for (int i = 0; i < 1000 && noted.loadFileAsString().isEmpty(); ++i)
        juce::Thread::sleep (10);
    EXPECT_EQ (noted.loadFileAsString(), saved.getParentDirectory().getFullPathName());
}

TEST (Reveal, PathsUnderHomeStartWithATilde)
{
    testaudio::TempHome home;
    const auto homeFolder = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    EXPECT_EQ (ui::pathForUser (homeFolder.getChildFile ("Music/Vellicor/Bounces/Build 1.wav")), "~/Music/Vellicor/Bounces/Build 1.wav");
    EXPECT_EQ (ui::pathForUser (juce::File ("/srv/Build.wav")), "/srv/Build.wav");
}
} // namespace
