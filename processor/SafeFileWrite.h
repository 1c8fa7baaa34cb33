#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/**
    Writes a file so that nobody ever sees half of it: the content goes into a hidden temporary
    file beside the target, which is moved into place only once everything reached the disk.
    A write that fails, or an object destroyed before its commit, leaves the temporary file
    deleted and the target as it was.

    The move never goes through a symbolic link, a device or a FIFO: it replaces a regular file
    or nothing, or (`Commit::keepExisting`) takes a name only while no file of that name exists.

    Message thread, or any thread that owns the object; does disk I/O.
*/
class SafeFileWrite
{
public:
    /** What a path names: nothing, a regular file, or something else (a folder, a FIFO, a device,
        and with followLink false a symbolic link, dangling or not). */
    enum class PathKind
    {
        missing,
        regular,
        other
    };

    static PathKind kindOf (const juce::File& file, bool followLink);

    /** How a finished file may take its place. */
    enum class Commit
    {
        replaceRegular, // replaces a regular file of that name, or takes the free name
        keepExisting    // takes the name only while nothing exists under it
    };

    /** The outcome of moving a file into place. */
    enum class Moved
    {
        done,
        nameTaken,     // keepExisting found something under the name
        notRegular,    // replaceRegular found a link, folder or device under the name
        failed         // the rename failed (another file system, permissions, ...)
    };

    /** Moves `source` to `target` within one file system by a rename that respects `mode`. */
    static Moved move (const juce::File& source, const juce::File& target, Commit mode);

    /** A temporary file beside `target` (created when openStream is called). */
    explicit SafeFileWrite (const juce::File& target);
    ~SafeFileWrite();

    /** Opens the temporary file, empty, for writing; null when it cannot be created. The caller
        may hand the stream on to a writer that owns it, as long as it lives until finish(). */
    std::unique_ptr<juce::FileOutputStream> openStream (size_t bufferSize = 32768);

    /** Whether everything written to the stream so far is on the disk: flushes it, then checks
        that no write failed and that the file is as long as what was written. */
    static bool reachedDisk (juce::FileOutputStream& stream);

    /** Moves the finished temporary file to `target` (by default the one given at construction;
        another name must lie in the same folder). */
    Moved commit (Commit mode);
    Moved commitAs (const juce::File& target, Commit mode);

    const juce::File& getTarget() const noexcept { return target; }

private:
    juce::File target;
    juce::File temporary;
    bool committed = false;

    JUCE_DECLARE_NON_COPYABLE (SafeFileWrite)
};
