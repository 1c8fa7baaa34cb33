#include "state/OutsideFile.h"

#include <cerrno>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ql
{

std::int64_t maxOutsideBytes (OutsideKind kind) noexcept
{
    constexpr std::int64_t kiB = 1024, MiB = 1024 * kiB, GiB = 1024 * MiB;

    switch (kind)
    {
        case OutsideKind::document: return 16 * MiB; // real state documents: a few hundred kB
        case OutsideKind::part:     return 1 * MiB;  // real parts: a few kB
        case OutsideKind::settings: return 1 * MiB;  // twelve paths and a folder
        case OutsideKind::sample:   return 4 * GiB;  // the most a plain WAV or AIFF file holds
        case OutsideKind::midi:     return 2 * MiB;  // the reader keeps every event of the file
        case OutsideKind::userDirs: return 64 * kiB; // a dozen lines
    }
    return 0;
}

std::unique_ptr<OutsideFileStream> OutsideFileStream::open (const juce::File& file, OutsideKind kind)
{
    const auto path = file.getFullPathName();
    if (path.isEmpty())
        return nullptr;

    // Looked at first so that a device is never even opened (opening some has effects of its own);
    // the check that counts is the one on the descriptor below.
    struct stat info {};
    if (::stat (path.toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
        return nullptr;

    // Without O_NONBLOCK, opening a pipe waits for a writer that may never come.
    const int fd = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;

    if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode) || info.st_size < 0
        || (std::int64_t) info.st_size > maxOutsideBytes (kind))
    {
        ::close (fd);
        return nullptr;
    }

    return std::unique_ptr<OutsideFileStream> (new OutsideFileStream (fd, (juce::int64) info.st_size));
}

OutsideFileStream::~OutsideFileStream()
{
    ::close (fd);
}

int OutsideFileStream::read (void* destination, int maxBytes)
{
    if (destination == nullptr || maxBytes <= 0)
        return 0;

    // Never past the length the file had when it was checked: one that grows is read as it was.
    const auto wanted = (int) juce::jmin ((juce::int64) maxBytes, juce::jmax ((juce::int64) 0, size - position));
    int got = 0;
    while (got < wanted)
    {
        const auto n = ::pread (fd, static_cast<char*> (destination) + got, (size_t) (wanted - got), (off_t) (position + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += (int) n;
    }

    position += got;
    shortRead = shortRead || got < maxBytes;
    return got;
}

bool OutsideFileStream::setPosition (juce::int64 newPosition)
{
    position = juce::jmax ((juce::int64) 0, newPosition);
    return true;
}

std::optional<juce::MemoryBlock> readOutsideFile (const juce::File& file, OutsideKind kind)
{
    auto stream = OutsideFileStream::open (file, kind);
    if (stream == nullptr || stream->getTotalLength() > std::numeric_limits<int>::max())
        return std::nullopt;

    juce::MemoryBlock bytes ((size_t) stream->getTotalLength());
    if (stream->read (bytes.getData(), (int) bytes.getSize()) != (int) bytes.getSize())
        return std::nullopt;

    return bytes;
}

} // namespace ql
