// The guarded opener itself: what it opens, what it refuses, and a file that changes under it.

#include "state/OutsideFile.h"
#include "support/HostileFiles.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace
{
// Files are checked through both entry points, readOutsideFile for the bytes and
// OutsideFileStream::open for the refusals, all under the part kind unless a line says otherwise.
TEST (OutsideFile, OpensRegularFilesWithinTheirKindsBoundOnly)
{
    testaudio::TempHome home;
    const auto folder = home.home();

    const auto good = folder.getChildFile ("good.txt");
    ASSERT_TRUE (good.replaceWithText ("hello"));
    const auto linked = folder.getChildFile ("linked.txt");
    hostile::linkTo (linked, good.getFullPathName().toRawUTF8());

    // A link to a regular file is read like the file it leads to, so both must give back the five
    // bytes written above.
    for (const auto& file : { good, linked })
    {
        const auto bytes = ql::readOutsideFile (file, ql::OutsideKind::part);
        ASSERT_TRUE (bytes.has_value()) << file.getFileName();
        EXPECT_EQ (bytes->toString(), "hello");
    }

    const auto pipe = folder.getChildFile ("pipe");
    hostile::makePipe (pipe);
    const auto zero = folder.getChildFile ("zero");
    hostile::linkToDevZero (zero);
    const auto dangling = folder.getChildFile ("dangling");
    hostile::linkTo (dangling, "/nowhere/at/all");
    // The two sparse files sit exactly at the part bound and one byte past it; the first must open
    // and the second must be refused, so the bound counts as allowed.
    const auto atBound = folder.getChildFile ("at bound");
    hostile::makeSparse (atBound, ql::maxOutsideBytes (ql::OutsideKind::part));
    const auto pastBound = folder.getChildFile ("past bound");
    hostile::makeSparse (pastBound, ql::maxOutsideBytes (ql::OutsideKind::part) + 1);

    // Every refusal must come back within a second, which means opening the FIFO must not wait for
    // a writer; the pipe is handed to withinASecond along with the work.
    EXPECT_TRUE (hostile::withinASecond ([&]
    {
        // A folder, a missing file and an empty File are refused along with the special files and
        // the oversized one.
        for (const auto& file : { pipe, zero, dangling, pastBound, folder, folder.getChildFile ("missing"), juce::File() })
            EXPECT_EQ (ql::OutsideFileStream::open (file, ql::OutsideKind::part), nullptr) << file.getFullPathName();
    }, { pipe }));

    EXPECT_NE (ql::OutsideFileStream::open (atBound, ql::OutsideKind::part), nullptr);
    // The same oversized file opens under the document kind, so the bound belongs to the kind, and
    // the document kind's bound is above the part kind's.
    EXPECT_NE (ql::OutsideFileStream::open (pastBound, ql::OutsideKind::document), nullptr); // a larger kind
}

TEST (OutsideFile, ReadsNoMoreThanTheFileHeldWhenOpenedAndTellsOfShortReads)
{
    testaudio::TempHome home;
    const auto file = home.home().getChildFile ("growing.bin");
    ASSERT_TRUE (file.replaceWithText ("0123456789"));

    // The file holds 10 bytes when it is opened; the appended text makes it 30 bytes long, but the
    // stream must still stop at 10.
    auto stream = ql::OutsideFileStream::open (file, ql::OutsideKind::sample);
    ASSERT_NE (stream, nullptr);
    ASSERT_TRUE (file.appendText ("more that came later"));

    char buffer[64] {};
    EXPECT_EQ (stream->read (buffer, 4), 4);
    EXPECT_FALSE (stream->hadShortRead());
    // After 4 bytes have been read, only 6 of the 10 bytes are left, so asking for 64 gives 6 and
    // raises the short-read flag; the appended bytes are never reached.
    EXPECT_EQ (stream->read (buffer, 64), 6);
    EXPECT_TRUE (stream->hadShortRead());
    EXPECT_TRUE (stream->isExhausted());
    EXPECT_EQ (stream->getTotalLength(), 10);

    // The flag is cleared here so that the check after reading "89" reflects only that read.
    stream->clearShortRead();
    EXPECT_TRUE (stream->setPosition (8));
    EXPECT_EQ (stream->read (buffer, 2), 2);
    EXPECT_EQ (juce::String (buffer, 2), "89");
    EXPECT_FALSE (stream->hadShortRead());
    // Seeking past the end is accepted; reading from there gives 0 bytes, and so does a read into
    // a null buffer.
    EXPECT_TRUE (stream->setPosition (100));
    EXPECT_EQ (stream->read (buffer, 2), 0);
    EXPECT_EQ (stream->read (nullptr, 2), 0);
}
} // namespace
