#pragma once

#include <juce_core/juce_core.h>

/** Where the plug-in keeps what outlives a project, on this platform.

    Linux follows the XDG conventions: settings live under $XDG_CONFIG_HOME (else ~/.config),
    the user library under the Music folder that the XDG user-dirs file names ("XDG_MUSIC_DIR" in
    $XDG_CONFIG_HOME/user-dirs.dirs, as "$HOME/..." or an absolute path), else ~/Music. The home
    folder is $HOME. Nothing here creates a folder.
*/
namespace ql
{

/** The user's configuration folder: $XDG_CONFIG_HOME when it is an absolute path, else ~/.config. */
juce::File configFolder();

/** The user's Music folder, as the XDG user-dirs file gives it, else ~/Music. */
juce::File musicFolder();

/** The user library: the folder "Vellicor" inside the Music folder, shared by both editions. */
juce::File userLibraryRoot();

/** Sorts files by full path, comparing without regard to case, as the library's lists show them. */
void sortByPathIgnoringCase (juce::Array<juce::File>& files);

/** The file `fileName` directly inside `folder`, joined as text: the framework would take a name
    starting with "~" for a path from the home folder. */
juce::File fileInFolder (const juce::File& folder, const juce::String& fileName);

/** The most bytes a file or folder name may take on the file systems the library lives on. */
constexpr int maxFileNameBytes = 255;

/** A name made legal for a file (juce::File::createLegalFileName) and cut, at a character
    boundary, so that it and `extension` together take at most maxFileNameBytes of UTF-8. */
juce::String legalFileName (const juce::String& name, const juce::String& extension = {});

/** The library folder `subfolder`, or its child folder `child` when one is given, made when
    missing, as the real path to write into. None when it cannot be made, or when its real path
    lies outside the library's real path: a folder inside the library that is a symbolic link
    out of it is not written through. (The library folder itself may be a link, to another drive
    say; the check starts from where it leads.) */
juce::File libraryFolderForWriting (const juce::String& subfolder, const juce::String& child = {});

/** Writes a document as `fileName` directly inside `folder` (the XML declaration, the framework's
    default layout), through a temporary file that then replaces the target: a write that fails
    leaves an older file of that name as it was. False when the write failed. */
bool writeDocument (const juce::File& folder, const juce::String& fileName, const juce::XmlElement& document);

} // namespace ql
