// The folders the plug-in reads and writes outside a project, found the XDG way.

#include "state/UserFolders.h"

#include "processor/PluginProcessor.h"
#include "processor/SafeFileWrite.h"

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
    configFolder().getChildFile ("user-dirs.dirs").readLines (lines);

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
