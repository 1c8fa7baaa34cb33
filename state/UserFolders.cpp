// The folders the plug-in reads and writes outside a project, found the XDG way.

#include "state/UserFolders.h"

#include "processor/PluginProcessor.h"
#include "processor/SafeFileWrite.h"
#include "state/OutsideFile.h"

#include <cstdlib>

namespace ql
{
namespace
{
bool isAbsolute (const juce::String& path)
{
    return path.startsWithChar ('/'); // the framework would also take "~..." for one
}

juce::File homeFolder()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

/** The folder a user-dirs entry names: "$HOME/sub" or an absolute path. Anything else, and the
    home folder itself (which the convention uses for "switched off"), names none. */
juce::File userDirsEntry (juce::String value)
{
    value = value.trim().unquoted();

    juce::File folder;
    if (value.startsWith ("$HOME/"))
        folder = homeFolder().getChildFile (value.fromFirstOccurrenceOf ("$HOME/", false, false));
    else if (isAbsolute (value))
        folder = juce::File (value);

    return folder == homeFolder() ? juce::File() : folder;
}
} // namespace

juce::File configFolder()
{
    const auto configHome = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});

    // The convention ignores a relative path here.
    if (isAbsolute (configHome))
        return juce::File (configHome);

    return homeFolder().getChildFile (".config");
}

juce::File musicFolder()
{
    juce::StringArray lines;
    if (const auto bytes = readOutsideFile (configFolder().getChildFile ("user-dirs.dirs"), OutsideKind::userDirs))
        lines = juce::StringArray::fromLines (juce::String::fromUTF8 (static_cast<const char*> (bytes->getData()), (int) bytes->getSize()));

    for (const auto& line : lines)
    {
        const auto trimmed = line.trim();
        if (trimmed.upToFirstOccurrenceOf ("=", false, false).trim() != "XDG_MUSIC_DIR")
            continue;

        const auto folder = userDirsEntry (trimmed.fromFirstOccurrenceOf ("=", false, false));
        if (folder != juce::File())
            return folder;
    }

    return homeFolder().getChildFile ("Music");
}

juce::File userLibraryRoot()
{
    return musicFolder().getChildFile ("Vellicor");
}

void sortByPathIgnoringCase (juce::Array<juce::File>& files)
{
    struct ByPathIgnoringCase
    {
        static int compareElements (const juce::File& a, const juce::File& b)
        {
            return a.getFullPathName().compareIgnoreCase (b.getFullPathName());
        }
    } order;
    files.sort (order);
}

juce::File fileInFolder (const juce::File& folder, const juce::String& fileName)
{
    return juce::File (folder.getFullPathName() + juce::File::getSeparatorString() + fileName);
}

juce::String legalFileName (const juce::String& name, const juce::String& extension)
{
    auto legal = juce::File::createLegalFileName (name);
    const auto room = (size_t) juce::jmax (0, maxFileNameBytes - (int) extension.getNumBytesAsUTF8());

    // Whole characters are dropped from the end until it fits.
    while (legal.getNumBytesAsUTF8() > room)
        legal = legal.dropLastCharacters (juce::jmax (1, (int) ((legal.getNumBytesAsUTF8() - room) / 4)));
    return legal;
}

namespace
{
/** The real path of an existing file or folder, links resolved; none when it cannot be found. */
juce::File realPathOf (const juce::File& file)
{
    char* resolved = ::realpath (file.getFullPathName().toRawUTF8(), nullptr);
    if (resolved == nullptr)
        return {};

    const juce::File real (juce::String::fromUTF8 (resolved));
    std::free (resolved);
    return real;
}
} // namespace

juce::File libraryFolderForWriting (const juce::String& subfolder, const juce::String& child)
{
    const auto root = userLibraryRoot();
    root.createDirectory();
    const auto realRoot = realPathOf (root);
    if (realRoot == juce::File() || ! realRoot.isDirectory())
        return {};

    // Each level is made and checked before the next is made inside it, so not even a folder
    // is made outside the library.
    const auto inside = [&realRoot] (const juce::File& folder, const juce::String& name)
    {
        const auto wanted = fileInFolder (folder, name);
        if (! wanted.createDirectory())
            return juce::File();

        const auto real = realPathOf (wanted);
        return real != juce::File() && real.isDirectory() && real.isAChildOf (realRoot) ? real : juce::File();
    };

    const auto folder = inside (realRoot, subfolder);
    if (folder == juce::File() || child.isEmpty())
        return folder;
    return inside (folder, child);
}

bool writeDocument (const juce::File& folder, const juce::String& fileName, const juce::XmlElement& document)
{
    SafeFileWrite write (fileInFolder (folder, fileName));
    auto stream = write.openStream();
    if (stream == nullptr)
        return false;

    document.writeTo (*stream);
    const bool written = SafeFileWrite::reachedDisk (*stream);
    stream.reset();
    return written && write.commit (SafeFileWrite::Commit::replaceRegular) == SafeFileWrite::Moved::done;
}

} // namespace ql

juce::File QuillonAudioProcessor::userFolder (const juce::String& name)
{
    // Failures to create are not reported: the callers find out when they write.
    const auto root = ql::userLibraryRoot();
    root.createDirectory();

    const auto folder = root.getChildFile (name);
    folder.createDirectory();
    return folder;
}
