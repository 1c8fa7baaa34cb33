#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <optional>

/** Reading a file that comes from outside the program: a preset, a saved part, the settings
    file, a sample, a MIDI file, the user-dirs file. Whatever lies under such a name is the user's
    (or a download's, or a synchronised folder's): a pipe would block the reader for ever, a device
    such as /dev/zero would never end, and a huge file would stall it. So every reader opens the
    file here: only a regular file, opened without blocking, checked on the open descriptor (what
    was opened is what was checked), and no larger than its kind allows. Any thread; reads the
    disk.
*/
namespace ql
{

/** What an outside file is read as; each kind has its own size bound. */
enum class OutsideKind
{
    document, // a preset file or another state document
    part,     // a saved lane line, pattern, chop pattern or sidechain shape
    settings, // the settings file
    sample,   // an audio file for a slot
    midi,     // a Standard MIDI File
    userDirs  // the user-dirs file that names the Music folder
};

/** The most bytes a file of a kind may hold. */
std::int64_t maxOutsideBytes (OutsideKind kind) noexcept;

/** An outside file open for reading, no longer than it was when opened. */
class OutsideFileStream : public juce::InputStream
{
public:
    /** Null for a missing file, anything but a regular file (a folder, pipe, socket or device,
        also behind a symbolic link) and a file larger than its kind allows. */
    static std::unique_ptr<OutsideFileStream> open (const juce::File& file, OutsideKind kind);

    ~OutsideFileStream() override;

    juce::int64 getTotalLength() override { return size; }
    bool isExhausted() override { return position >= size; }
    int read (void* destination, int maxBytes) override;
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override;

    /** Whether a read since the last clearShortRead() got fewer bytes than it asked for. */
    bool hadShortRead() const noexcept { return shortRead; }
    void clearShortRead() noexcept { shortRead = false; }

private:
    OutsideFileStream (int descriptor, juce::int64 length) noexcept : fd (descriptor), size (length) {}

    int fd;
    juce::int64 size;
    juce::int64 position = 0;
    bool shortRead = false;

    JUCE_DECLARE_NON_COPYABLE (OutsideFileStream)
};

/** The whole content of an outside file; nothing when open() refuses it or a read fails. */
std::optional<juce::MemoryBlock> readOutsideFile (const juce::File& file, OutsideKind kind);

} // namespace ql
