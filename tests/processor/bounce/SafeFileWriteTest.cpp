// Files written beside their target and moved into place: never half a file, never through a
// link, and (for new files) never over anything that exists.

#include "processor/SafeFileWrite.h"

#include <gtest/gtest.h>

namespace
{
// Fixture that gives each test its own empty folder under the system temp directory, plus a file
// in a subfolder that the tests point links at, so a test can check afterwards that nothing was
// written through a link.
class SafeFileWriteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The Uuid in the name keeps runs that overlap from sharing, or deleting, each other's
        // folder.
        dir = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vellicor-safe-write-" + juce::Uuid().toString());
        ASSERT_TRUE (dir.createDirectory());
        precious = dir.getChildFile ("elsewhere/precious.txt"); // outside the files counted
        ASSERT_TRUE (precious.getParentDirectory().createDirectory());
        ASSERT_TRUE (precious.replaceWithText ("keep me"));
    }

    void TearDown() override { dir.deleteRecursively(); }

    /** Writes `text` through a SafeFileWrite for `target` and commits it. */
    SafeFileWrite::Moved write (const juce::File& target, SafeFileWrite::Commit mode, const char* text = "new")
    {
        SafeFileWrite file (target);
        auto stream = file.openStream();
        // Any failure to open, write or reach the disk returns failed before commit is called, so
        // a result a test compares against comes from commit only when the write itself went
        // through.
        if (stream == nullptr || ! stream->writeText (text, false, false, nullptr) || ! SafeFileWrite::reachedDisk (*stream))
            return SafeFileWrite::Moved::failed;
        // The stream is closed before commit, so the written file is no longer held open when it
        // is moved into place.
        stream.reset();
        return file.commit (mode);
    }

    // Counts only files directly inside dir, not the elsewhere subfolder; the tests below count
    // the two links b and c among them.
    int filesInDir() const { return dir.getNumberOfChildFiles (juce::File::findFiles); }

    juce::File dir;
    juce::File precious;
};

TEST_F (SafeFileWriteTest, NewFilesTakeOnlyFreeNames)
{
    const auto existing = dir.getChildFile ("a.wav");
    ASSERT_TRUE (existing.replaceWithText ("old"));
    const auto link = dir.getChildFile ("b.wav");
    ASSERT_TRUE (precious.createSymbolicLink (link, true));
    const auto dangling = dir.getChildFile ("c.wav");
    // A link to a name that is never created: it must still count as taken, and nothing may appear
    // at its target.
    ASSERT_TRUE (dir.getChildFile ("gone").createSymbolicLink (dangling, true));

    // A regular file, a link to a file and a dangling link must each refuse a keepExisting commit.
    for (const auto& taken : { existing, link, dangling })
        EXPECT_EQ (write (taken, SafeFileWrite::Commit::keepExisting), SafeFileWrite::Moved::nameTaken) << taken.getFileName();

    EXPECT_EQ (existing.loadFileAsString(), "old");
    EXPECT_EQ (precious.loadFileAsString(), "keep me");
    EXPECT_FALSE (dir.getChildFile ("gone").exists());

    EXPECT_EQ (write (dir.getChildFile ("d.wav"), SafeFileWrite::Commit::keepExisting), SafeFileWrite::Moved::done);
    EXPECT_EQ (dir.getChildFile ("d.wav").loadFileAsString(), "new");
    EXPECT_EQ (filesInDir(), 4); // a, b, c, d: no temporary file left
}

TEST_F (SafeFileWriteTest, ReplacingTakesTheNameOfARegularFileOnly)
{
    const auto existing = dir.getChildFile ("a.wav");
    ASSERT_TRUE (existing.replaceWithText ("old"));
    EXPECT_EQ (write (existing, SafeFileWrite::Commit::replaceRegular), SafeFileWrite::Moved::done);
    EXPECT_EQ (existing.loadFileAsString(), "new");

    const auto link = dir.getChildFile ("b.wav");
    ASSERT_TRUE (precious.createSymbolicLink (link, true));
    // replaceRegular refuses a link: the link stays a link and the file it points at is untouched.
    EXPECT_EQ (write (link, SafeFileWrite::Commit::replaceRegular), SafeFileWrite::Moved::notRegular);
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_EQ (precious.loadFileAsString(), "keep me");

    // Written but never committed: nothing is left.
    {
        SafeFileWrite abandoned (dir.getChildFile ("c.wav"));
        auto stream = abandoned.openStream();
        ASSERT_NE (stream, nullptr);
        stream->writeText ("half", false, false, nullptr);
    }
    // Two files, a and b: neither c nor a temporary file is left by the write that was never
    // committed.
    EXPECT_EQ (filesInDir(), 2);
}
} // namespace
