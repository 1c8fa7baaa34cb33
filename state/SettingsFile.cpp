#include "state/SettingsFile.h"

#include "processor/SafeFileWrite.h"
#include "state/OutsideDocument.h"
#include "state/UserFolders.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>

#include <sys/stat.h>

namespace ql
{
namespace
{
constexpr const char* currentFolderName = "Vellicor";
constexpr const char* olderFolderName = "Quillon";
constexpr const char* rootTag = "QuillonSettings";
constexpr const char* recentAttribute = "recent";
constexpr const char* sampleFolderAttribute = "libraryFolder";
constexpr const char* separator = "|";

/** Runs a change of the file on the message thread: at once when this is it (or when the
    process has no message thread at all), else posted there. */
void onMessageThread (std::function<void()> change)
{
    auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    if (messages == nullptr || messages->isThisTheMessageThread())
        change();
    else
        juce::MessageManager::callAsync (std::move (change));
}

/** The file a settings write replaces: the settings file itself, or the regular file that a
    symbolic link in its place leads to (dotfile managers keep such links; the link stays theirs). */
juce::File fileToReplace (const juce::File& file)
{
    struct stat info {};
    if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISLNK (info.st_mode))
        return file;

    char* resolved = ::realpath (file.getFullPathName().toRawUTF8(), nullptr);
    if (resolved == nullptr)
        return file;

    const juce::File target (juce::String::fromUTF8 (resolved));
    std::free (resolved);
    return SafeFileWrite::kindOf (target, false) == SafeFileWrite::PathKind::regular ? target : file;
}

/** Moves a settings file that cannot be read out of the way, as "<name>.bad", so what it held
    can still be recovered. A link is moved itself, never what it leads to; a folder stays. */
void keepAside (const juce::File& file)
{
    struct stat info {};
    if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0 || S_ISDIR (info.st_mode))
        return;

    const auto aside = file.getFullPathName() + ".bad";
    std::rename (file.getFullPathName().toRawUTF8(), aside.toRawUTF8());
}

juce::StringArray splitRecent (const juce::XmlElement& settings)
{
    juce::StringArray paths;
    paths.addTokens (settings.getStringAttribute (recentAttribute), separator, {});
    paths.removeEmptyStrings (false);
    return paths;
}
} // namespace

juce::File settingsFile (const juce::String& folderName)
{
    return configFolder().getChildFile (folderName).getChildFile ("settings.xml");
}

std::unique_ptr<juce::XmlElement> loadSettings()
{
    auto file = settingsFile (currentFolderName);
    if (! file.existsAsFile())
        file = settingsFile (olderFolderName);

    if (auto settings = stateDocument::parseOutsideFile (file, OutsideKind::settings))
        return settings;

    return std::make_unique<juce::XmlElement> (rootTag);
}

bool saveSettings (const juce::XmlElement& settings)
{
    const auto current = settingsFile (currentFolderName);
    current.getParentDirectory().createDirectory();

    const auto file = fileToReplace (current);
    if (SafeFileWrite::kindOf (file, false) != SafeFileWrite::PathKind::missing
        && stateDocument::parseOutsideFile (file, OutsideKind::settings) == nullptr)
        keepAside (file);

    return writeDocument (file.getParentDirectory(), file.getFileName(), settings);
}

void rememberRecentSample (const juce::String& path)
{
    if (path.isEmpty() || path.contains (separator))
        return;

    onMessageThread ([path]
    {
        auto settings = loadSettings();
        auto paths = splitRecent (*settings);
        paths.removeString (path); // exact comparison
        paths.insert (0, path);
        paths.removeRange (maxRecentSamples, paths.size());

        settings->setAttribute (recentAttribute, paths.joinIntoString (separator));
        saveSettings (*settings);
    });
}

void rememberSampleFolder (const juce::String& path)
{
    onMessageThread ([path]
    {
        if (path.isEmpty() || ! juce::File::isAbsolutePath (path) || ! juce::File (path).isDirectory())
            return;

        auto settings = loadSettings();
        settings->setAttribute (sampleFolderAttribute, juce::File (path).getFullPathName());
        saveSettings (*settings);
    });
}

juce::StringArray recentSamples()
{
    return splitRecent (*loadSettings());
}

juce::File sampleFolder()
{
    const auto path = loadSettings()->getStringAttribute (sampleFolderAttribute);
    if (! juce::File::isAbsolutePath (path))
        return {};

    const juce::File folder (path);
    return folder.isDirectory() ? folder : juce::File();
}

} // namespace ql
