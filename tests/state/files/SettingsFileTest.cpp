// The settings file: where it lives, what survives a write, the recent list's rules, corrupt and
// older files, and writes that come from another thread. HOME points at a temporary folder.

#include "support/JuceEnvironment.h"
#include "support/TempHome.h"

#include "state/SettingsFile.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
struct SettingsFile : ::testing::Test
{
    testaudio::TempHome home;
    juce::File current = home.home().getChildFile (".config/Vellicor/settings.xml");
    juce::File older = home.home().getChildFile (".config/Quillon/settings.xml");

    static void write (const juce::File& file, const juce::String& text)
    {
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText (text));
    }

    static juce::String path (int n) { return "/music/one-shots/hit " + juce::String (n) + ".wav"; }
};

TEST_F (SettingsFile, LivesInTheConfigFolderThatXdgNames)
{
    EXPECT_EQ (ql::settingsFile ("Vellicor"), current);
    EXPECT_EQ (ql::settingsFile ("Quillon"), older);

    const auto elsewhere = home.home().getChildFile ("xdg");
    testaudio::TempHome::setConfigHome (elsewhere.getFullPathName());
    EXPECT_EQ (ql::settingsFile ("Vellicor"), elsewhere.getChildFile ("Vellicor/settings.xml"));

    // The convention ignores relative paths; "~" is not expanded by anyone either.
    for (const char* relative : { "xdg", "~/xdg" })
    {
        testaudio::TempHome::setConfigHome (relative);
        EXPECT_EQ (ql::settingsFile ("Vellicor"), current) << relative;
    }
    EXPECT_FALSE (current.getParentDirectory().exists()) << "naming the file creates nothing";
}

TEST_F (SettingsFile, FirstRecordCreatesTheFileWithItsRoot)
{
    const auto element = ql::loadSettings();
    ASSERT_NE (element, nullptr);
    EXPECT_TRUE (element->hasTagName ("QuillonSettings"));
    EXPECT_EQ (element->getNumAttributes(), 0);

    ql::rememberRecentSample (path (1));
    const auto text = current.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;

    const auto saved = juce::parseXML (current);
    ASSERT_NE (saved, nullptr);
    EXPECT_TRUE (saved->hasTagName ("QuillonSettings"));
    EXPECT_EQ (saved->getStringAttribute ("recent"), path (1));

    // Replaced by a rename: no temporary file is left beside it.
    EXPECT_EQ (current.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST_F (SettingsFile, EveryWriteKeepsWhatItDoesNotKnow)
{
    write (current, "<Anything extra=\"kept\" recent=\"/a.wav\"/>");

    ql::rememberRecentSample ("/b.wav");
    const auto folder = home.home().getChildFile ("my samples");
    folder.createDirectory();
    ql::rememberSampleFolder (folder.getFullPathName());

    const auto saved = ql::loadSettings();
    EXPECT_TRUE (saved->hasTagName ("Anything")); // any root is read, and written back as read
    EXPECT_EQ (saved->getStringAttribute ("extra"), "kept");
    EXPECT_EQ (saved->getStringAttribute ("recent"), "/b.wav|/a.wav");
    EXPECT_EQ (saved->getStringAttribute ("libraryFolder"), folder.getFullPathName());
    EXPECT_EQ (ql::sampleFolder(), folder);
    EXPECT_EQ (ql::recentSamples(), juce::StringArray ({ "/b.wav", "/a.wav" }));
}

TEST_F (SettingsFile, RecentListKeepsTwelveNewestFirstEachOnce)
{
    for (int n = 1; n <= 3; ++n)
        ql::rememberRecentSample (path (n));
    ql::rememberRecentSample (path (1)); // again: moves to the front, once
    EXPECT_EQ (ql::recentSamples(), juce::StringArray (path (1), path (3), path (2)));

    for (int n = 4; n <= 13; ++n)
        ql::rememberRecentSample (path (n));
    const auto recent = ql::recentSamples();
    ASSERT_EQ (recent.size(), ql::maxRecentSamples);
    EXPECT_EQ (recent[0], path (13));
    EXPECT_FALSE (recent.contains (path (2))) << "the oldest went";
    EXPECT_TRUE (recent.contains (path (1)));

    // The comparison is exact: a path differing in case is another file.
    ql::rememberRecentSample (path (13).toUpperCase());
    EXPECT_EQ (ql::recentSamples().size(), ql::maxRecentSamples);
    EXPECT_EQ (ql::recentSamples()[1], path (13));
}

TEST_F (SettingsFile, PathsTheListCannotHoldAreNotRecorded)
{
    ql::rememberRecentSample ("/a.wav");
    ql::rememberRecentSample ("/odd|name.wav"); // "|" separates the entries
    ql::rememberRecentSample ({});
    EXPECT_EQ (ql::recentSamples(), juce::StringArray ({ "/a.wav" }));

    // Empty entries of a hand-edited list are not offered.
    write (current, "<QuillonSettings recent=\"|/x.wav||/y.wav|\"/>");
    EXPECT_EQ (ql::recentSamples(), juce::StringArray ({ "/x.wav", "/y.wav" }));
}

TEST_F (SettingsFile, SampleFolderOnlyWhenItIsAFolder)
{
    const auto folder = home.home().getChildFile ("own");
    const auto file = home.home().getChildFile ("own.wav");
    file.create();

    for (const auto& candidate : { folder.getFullPathName(), file.getFullPathName(), juce::String(), juce::String ("relative") })
        ql::rememberSampleFolder (candidate);
    EXPECT_FALSE (current.exists()) << "nothing to record, nothing written";

    folder.createDirectory();
    ql::rememberSampleFolder (folder.getFullPathName());
    EXPECT_EQ (ql::sampleFolder(), folder);

    folder.deleteRecursively(); // a folder that went away is offered no more
    EXPECT_EQ (ql::sampleFolder(), juce::File());
    write (current, "<QuillonSettings libraryFolder=\"relative/path\"/>");
    EXPECT_EQ (ql::sampleFolder(), juce::File());
}

TEST_F (SettingsFile, OlderFileIsReadUntilTheCurrentOneExists)
{
    write (older, "<QuillonSettings recent=\"/old.wav\" libraryFolder=\"/old\"/>");

    EXPECT_EQ (ql::recentSamples(), juce::StringArray ({ "/old.wav" }));
    ql::rememberRecentSample ("/new.wav");

    const auto saved = juce::parseXML (current);
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getStringAttribute ("recent"), "/new.wav|/old.wav");
    EXPECT_EQ (saved->getStringAttribute ("libraryFolder"), "/old");
    EXPECT_TRUE (older.existsAsFile()) << "the older file is never written or removed";
    EXPECT_EQ (older.loadFileAsString(), "<QuillonSettings recent=\"/old.wav\" libraryFolder=\"/old\"/>");
}

TEST_F (SettingsFile, CorruptFileIsKeptAsideNotLost)
{
    const juce::String corrupt ("<QuillonSettings recent=\"/precious.wav|/other.w"); // a write cut short
    write (current, corrupt);
    write (older, "<QuillonSettings recent=\"/old.wav\"/>");

    // A current file that does not parse reads as empty; the older file is not consulted.
    const auto read = ql::loadSettings();
    EXPECT_TRUE (read->hasTagName ("QuillonSettings"));
    EXPECT_EQ (read->getNumAttributes(), 0);

    ql::rememberRecentSample ("/new.wav");
    const auto saved = juce::parseXML (current);
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getNumAttributes(), 1);
    EXPECT_EQ (saved->getStringAttribute ("recent"), "/new.wav");

    const auto bad = current.getSiblingFile ("settings.xml.bad");
    EXPECT_EQ (bad.loadFileAsString(), corrupt);

    // The next write finds a valid file and leaves the kept copy alone.
    ql::rememberRecentSample ("/newer.wav");
    EXPECT_EQ (bad.loadFileAsString(), corrupt);
}

TEST_F (SettingsFile, TwoWritersInTurnBothCount)
{
    // Every change reads the file afresh, so one instance's entry survives the other's write.
    ql::rememberRecentSample ("/from-instrument.wav");
    ql::rememberRecentSample ("/from-effect.wav");
    EXPECT_EQ (ql::recentSamples(), juce::StringArray ({ "/from-effect.wav", "/from-instrument.wav" }));
}

TEST_F (SettingsFile, ChangesFromAnotherThreadAreWrittenOnTheMessageThread)
{
    ASSERT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
    const auto folder = home.home().getChildFile ("own");
    folder.createDirectory();

    std::thread host ([&]
    {
        ql::rememberRecentSample ("/restored.wav");
        ql::rememberSampleFolder (folder.getFullPathName());
    });
    host.join();
    EXPECT_FALSE (current.exists()) << "not written from the host's thread";

    EXPECT_TRUE (testaudio::pumpUntil ([&] { return ql::sampleFolder() == folder; }));
    EXPECT_EQ (ql::recentSamples(), juce::StringArray ({ "/restored.wav" }));
}
} // namespace
