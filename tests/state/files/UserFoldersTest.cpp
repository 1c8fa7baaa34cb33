// The user library sits in the Music folder the XDG user-dirs file names, else ~/Music.

#include "support/TempHome.h"

#include "processor/PluginProcessor.h"
#include "state/UserFolders.h"

#include <gtest/gtest.h>

namespace
{
// Each test gets a fresh TempHome, so HOME points at a temporary folder and any user-dirs file
// written here is the one ql::musicFolder reads.
struct UserFolders : ::testing::Test
{
    testaudio::TempHome home;

    // Replaces ~/.config/user-dirs.dirs with the given text, creating .config first; the
    // ASSERT_TRUE inside this void helper ends only the helper, not the calling test.
    void userDirs (const juce::String& text) const
    {
        const auto file = home.home().getChildFile (".config/user-dirs.dirs");
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText (text));
    }
};

TEST_F (UserFolders, MusicFolderFromTheUserDirsFile)
{
    const auto& h = home.home();
    // With no user-dirs file the fallback is ~/Music.
    EXPECT_EQ (ql::musicFolder(), h.getChildFile ("Music")) << "no user-dirs file";

    const struct
    {
        const char* entry;
        juce::File expected;
    } cases[] {
        { "XDG_MUSIC_DIR=\"$HOME/Musik\"", h.getChildFile ("Musik") },
        { "  XDG_MUSIC_DIR = \"$HOME/Audio/Music\"  ", h.getChildFile ("Audio/Music") },
        { "XDG_MUSIC_DIR=\"/srv/music\"", juce::File ("/srv/music") },
        { "XDG_MUSIC_DIR=\"$HOME/\"", h.getChildFile ("Music") },   // the home itself: switched off
        { "XDG_MUSIC_DIR=\"Music\"", h.getChildFile ("Music") },    // relative: not allowed
        { "XDG_MUSIC_DIR=\"~/Tunes\"", h.getChildFile ("Music") },  // neither is "~"
        { "# XDG_MUSIC_DIR=\"$HOME/Commented\"", h.getChildFile ("Music") },
        { "XDG_MUSIC_DIRECTORY=\"$HOME/Other\"", h.getChildFile ("Music") },
    };

    // Every case writes a desktop entry first, so the music entry is never the file's only line;
    // the streamed entry names the failing case.
    for (const auto& c : cases)
    {
        userDirs (juce::String ("XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n") + c.entry + "\n");
        EXPECT_EQ (ql::musicFolder(), c.expected) << c.entry;
    }

    // The user-dirs file is looked for in the XDG config folder.
    const auto config = h.getChildFile ("conf");
    // create() also makes the missing conf folder, so the replaceWithText below has a parent to
    // write into.
    ASSERT_TRUE (config.getChildFile ("user-dirs.dirs").create());
    config.getChildFile ("user-dirs.dirs").replaceWithText ("XDG_MUSIC_DIR=\"$HOME/Elsewhere\"\n");
    // From here the config home is conf, so the ~/.config/user-dirs.dirs written by the last case
    // is no longer read and Elsewhere wins.
    testaudio::TempHome::setConfigHome (config.getFullPathName());
    EXPECT_EQ (ql::musicFolder(), h.getChildFile ("Elsewhere"));
}

TEST_F (UserFolders, LibrarySubfoldersAreMadeOnFirstUse)
{
    userDirs ("XDG_MUSIC_DIR=\"$HOME/Musik\"\n");
    const auto root = home.home().getChildFile ("Musik/Vellicor");
    EXPECT_EQ (ql::userLibraryRoot(), root);
    // Naming the root creates nothing on disk.
    EXPECT_FALSE (root.exists());

    const auto lines = QuillonAudioProcessor::userFolder ("Lines");
    EXPECT_EQ (lines, root.getChildFile ("Lines"));
    // The first call to userFolder creates the subfolder under the root.
    EXPECT_TRUE (lines.isDirectory());
    EXPECT_EQ (QuillonAudioProcessor::userFolder ("Lines"), lines) << "a second call finds it";
}
} // namespace
