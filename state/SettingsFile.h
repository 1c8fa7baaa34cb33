#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** The settings file: what the plug-in remembers between sessions whatever the project, shared
    by both editions and every instance. It holds the recently loaded sample files and the
    folder of the user's own samples as attributes of one element; every change reads the file,
    changes one attribute and writes the whole element back, so attributes it does not know
    survive. The file is written only on the message thread.

    Location: "settings.xml" in the folder "Vellicor" of the user's configuration folder
    (see UserFolders.h), read from the folder "Quillon" while the current file does not exist.
*/
namespace ql
{

/** At most this many recent sample paths are kept, newest first. */
constexpr int maxRecentSamples = 12;

/** "settings.xml" in the folder `folderName` of the configuration folder; nothing is created. */
juce::File settingsFile (const juce::String& folderName);

/** The settings element: the current file's content; the older file's when the current one does
    not exist; an empty "QuillonSettings" element when neither gives one (missing, unreadable or
    not XML). Never null. */
std::unique_ptr<juce::XmlElement> loadSettings();

/** Writes the element as the current settings file, replacing the old one in a single rename;
    when the settings file is a symbolic link to a regular file, that file is replaced and the
    link stays. A current file that cannot be read (not XML, too large, a pipe or device, a link
    to one) is first kept aside as "settings.xml.bad", so what it held can still be recovered.
    False when the file could not be written. Message thread only. */
bool saveSettings (const juce::XmlElement& settings);

/** Puts a loaded sample file's full path first in the recent list, once, dropping the oldest
    beyond maxRecentSamples. A path holding "|", the list's separator, is not recorded. Called on
    another thread (a host restoring its state), the update is posted to the message thread. */
void rememberRecentSample (const juce::String& path);

/** Records the folder of the user's own samples, when the path names an existing folder at the
    time of writing; anything else changes nothing. Posted like rememberRecentSample. */
void rememberSampleFolder (const juce::String& path);

/** The recent sample paths, newest first, without empty entries. */
juce::StringArray recentSamples();

/** The recorded folder of the user's own samples; none when it is unset or no longer a folder. */
juce::File sampleFolder();

} // namespace ql
