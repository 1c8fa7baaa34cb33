// Files written beside their target and renamed into place once complete.

#include "processor/SafeFileWrite.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const char* pathOf (const juce::File& file)
{
    return file.getFullPathName().toRawUTF8();
}

/** A rename that fails when the target exists. File systems without the flag get a hard link
    and an unlink instead, which fail the same way. */
int renameWithoutReplacing (const juce::File& source, const juce::File& target)
{
    const juce::String from = source.getFullPathName(), to = target.getFullPathName();

    if (::renameat2 (AT_FDCWD, from.toRawUTF8(), AT_FDCWD, to.toRawUTF8(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;

    if (::link (from.toRawUTF8(), to.toRawUTF8()) != 0)
        return -1;
    ::unlink (from.toRawUTF8());
    return 0;
}
} // namespace

SafeFileWrite::PathKind SafeFileWrite::kindOf (const juce::File& file, bool followLink)
{
    struct stat info {};
    const auto path = file.getFullPathName();
    if ((followLink ? ::stat (path.toRawUTF8(), &info) : ::lstat (path.toRawUTF8(), &info)) != 0)
        return PathKind::missing;
    return S_ISREG (info.st_mode) ? PathKind::regular : PathKind::other;
}

SafeFileWrite::Moved SafeFileWrite::move (const juce::File& source, const juce::File& target, Commit mode)
{
    if (mode == Commit::keepExisting)
    {
        if (renameWithoutReplacing (source, target) == 0)
            return Moved::done;
        return errno == EEXIST ? Moved::nameTaken : Moved::failed;
    }

    // rename() replaces a link itself rather than what it points to, but a link, folder or
    // device in the target's place is not ours to remove.
    if (kindOf (target, false) == PathKind::other)
        return Moved::notRegular;

    return ::rename (pathOf (source), pathOf (target)) == 0 ? Moved::done : Moved::failed;
}

SafeFileWrite::SafeFileWrite (const juce::File& targetFile) : target (targetFile)
{
}

SafeFileWrite::~SafeFileWrite()
{
    if (! committed && temporary != juce::File())
        ::unlink (pathOf (temporary));
}

std::unique_ptr<juce::FileOutputStream> SafeFileWrite::openStream (size_t bufferSize)
{
    if (temporary != juce::File())
        return nullptr; // one stream per object

    // A short hidden name of our own: the target's name may already be as long as names go.
    const auto folder = target.getParentDirectory();
    for (int attempt = 0; attempt < 16; ++attempt)
    {
        const auto name = ".vellicor-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()) + ".tmp";
        const juce::File candidate (folder.getFullPathName() + juce::File::getSeparatorString() + name);

        // Created here, exclusively and not through a link, so the stream opens our own empty file.
        const int fd = ::open (pathOf (candidate), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0)
        {
            if (errno == EEXIST)
                continue;
            return nullptr;
        }
        ::close (fd);

        temporary = candidate;
        auto stream = std::make_unique<juce::FileOutputStream> (temporary, bufferSize);
        return stream->openedOk() ? std::move (stream) : nullptr;
    }
    return nullptr;
}

bool SafeFileWrite::reachedDisk (juce::FileOutputStream& stream)
{
    stream.flush();

    // A short write leaves no error status behind: the length on disk tells.
    return stream.getStatus().wasOk() && stream.getFile().getSize() == stream.getPosition();
}

SafeFileWrite::Moved SafeFileWrite::commit (Commit mode)
{
    return commitAs (target, mode);
}

SafeFileWrite::Moved SafeFileWrite::commitAs (const juce::File& newTarget, Commit mode)
{
    if (temporary == juce::File() || committed)
        return Moved::failed;

    const auto moved = move (temporary, newTarget, mode);
    if (moved == Moved::done)
    {
        committed = true;
        target = newTarget;
    }
    return moved;
}
