#pragma once

// What a user's folders really hold, put under the name of a file the plug-in reads: a pipe, a
// link to a device that never ends, a sparse file larger than anything real, XML nested far
// deeper than any document, a file cut short. And a watchdog that turns a reader that hangs on
// such a file into a failed test rather than a test that never ends.

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hostile
{
inline void makePipe (const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0) << file.getFullPathName();
}

inline void linkTo (const juce::File& file, const char* target)
{
    file.getParentDirectory().createDirectory();
    ASSERT_EQ (::symlink (target, file.getFullPathName().toRawUTF8()), 0) << file.getFullPathName();
}

inline void linkToDevZero (const juce::File& file) { linkTo (file, "/dev/zero"); }

/** `start`, then holes up to `bytes`: as large as asked, costing no disk. */
inline void makeSparse (const juce::File& file, std::int64_t bytes, const juce::String& start = {})
{
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithText (start, false, false, nullptr));
    ASSERT_EQ (::truncate (file.getFullPathName().toRawUTF8(), (off_t) bytes), 0);
}

/** An XML document `depth` elements deep, with an attribute on the root as a part would have. */
inline juce::String deepXml (int depth, const juce::String& rootAttributes = {})
{
    juce::MemoryOutputStream text;
    text << "<?xml version=\"1.0\"?>\n<Quillon " << rootAttributes << ">";
    for (int i = 0; i < depth; ++i)
        text << "<a>";
    for (int i = 0; i < depth; ++i)
        text << "</a>";
    text << "</Quillon>";
    return text.toString();
}

/** The first half of a file's bytes. */
inline void cutInHalf (const juce::File& file)
{
    ASSERT_EQ (::truncate (file.getFullPathName().toRawUTF8(), (off_t) (file.getSize() / 2)), 0);
}

/** Files directly or anywhere inside a folder, folders included, without following links. */
inline int entriesIn (const juce::File& folder)
{
    return folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*")
           + folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, ".*");
}

/**
    While it lives, watches the calling thread: if it has not been destroyed (or told it is done)
    within a second, it opens each pipe of `pipes` for writing and closes it again, which ends any
    read waiting on one, and remembers that it had to. A reader that waits for a pipe then fails
    its test instead of hanging it.
*/
class Watchdog
{
public:
    explicit Watchdog (std::vector<juce::File> pipesToRelease = {}) : pipes (std::move (pipesToRelease))
    {
        thread = std::thread ([this]
        {
            std::unique_lock<std::mutex> lock (mutex);
            if (wake.wait_for (lock, std::chrono::seconds (1), [this] { return done; }))
                return;

            fired = true;
            for (int attempt = 0; attempt < 200 && ! done; ++attempt)
            {
                lock.unlock();
                for (const auto& pipe : pipes)
                    if (const int fd = ::open (pipe.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK); fd >= 0)
                        ::close (fd);
                lock.lock();
                wake.wait_for (lock, std::chrono::milliseconds (10), [this] { return done; });
            }
        });
    }

    /** Stops watching; true when the watched work finished within the second. */
    bool finishedInTime()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            done = true;
        }
        wake.notify_all();
        if (thread.joinable())
            thread.join();
        return ! fired;
    }

    ~Watchdog() { finishedInTime(); }

private:
    std::vector<juce::File> pipes;
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false, fired = false;
    std::thread thread;
};

/** Runs `work` under a watchdog for `pipes`; true when it finished within a second. */
template <typename Work>
bool withinASecond (Work&& work, std::vector<juce::File> pipes = {})
{
    Watchdog watchdog (std::move (pipes));
    work();
    return watchdog.finishedInTime();
}
} // namespace hostile
