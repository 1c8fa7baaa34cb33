// The preset list (Init, the factory presets, the user's preset files by category) and saving a
// preset file into the user library.

#include "processor/PluginProcessor.h"

#include "state/FactoryPresets.h"
#include "state/UserFolders.h"

namespace
{
const juce::String userCategory ("User");
const juce::String presetsFolderName ("Presets");

/** Where preset files lie. Looked at without creating it: a missing folder lists nothing, and
    only a save creates it. */
juce::File presetsFolder()
{
    return ql::userLibraryRoot().getChildFile (presetsFolderName);
}

/** Files or folders directly inside `folder`, ordered by path ignoring case. */
juce::Array<juce::File> childrenOf (const juce::File& folder, int whatToFind)
{
    auto children = folder.findChildFiles (whatToFind, false, "*");
    ql::sortByPathIgnoringCase (children);
    return children;
}

void appendPresetFiles (std::vector<QuillonAudioProcessor::PresetEntry>& list, const juce::File& folder,
                        const juce::String& category)
{
    for (const auto& file : childrenOf (folder, juce::File::findFiles))
        if (file.getFileName().endsWithIgnoreCase (QuillonAudioProcessor::presetFileExtension))
            list.push_back ({ file.getFileNameWithoutExtension(), category, QuillonAudioProcessor::userPresetKind, file });
}

/** A user's text as one file or folder name: trimmed and made legal (path separators and the
    other characters a file name cannot hold dropped, so "Build 1/4" gives "Build 14"), short
    enough to take `extension` too, empty when nothing is left. False when what is left would
    name a folder rather than a name inside it: "." or "..". */
bool asOneName (const juce::String& text, juce::String& name, const juce::String& extension = {})
{
    name = ql::legalFileName (text.trim(), extension).trim();
    return name != "." && name != "..";
}
} // namespace

void QuillonAudioProcessor::rescanUserPresets()
{
    const auto held = lockState();

    const bool onUserRow = model.presetIndex >= 0 && model.presetIndex < (int) model.presetList.size()
                           && model.presetList[(size_t) model.presetIndex].kind == userPresetKind;
    const auto currentFile = onUserRow ? model.presetList[(size_t) model.presetIndex].file : juce::File();

    model.presetList.clear();
    model.presetList.push_back ({ "INIT", "Init", initPresetKind, {} });

    const auto& factory = ql::presets();
    for (size_t i = 0; i < factory.size(); ++i)
        model.presetList.push_back ({ factory[i].name, factory[i].category, (int) i, {} });

    const auto folder = presetsFolder();
    appendPresetFiles (model.presetList, folder, userCategory);
    for (const auto& subfolder : childrenOf (folder, juce::File::findDirectories))
        appendPresetFiles (model.presetList, subfolder, subfolder.getFileName());

    const int last = (int) model.presetList.size() - 1;

    if (onUserRow)
    {
        // The row of the same file, wherever it moved; a file that is gone leaves no row current,
        // rather than some other preset that happens to have its number now.
        model.presetIndex = -1;
        for (int row = 0; row <= last; ++row)
            if (model.presetList[(size_t) row].kind == userPresetKind && model.presetList[(size_t) row].file == currentFile)
                model.presetIndex = row;
    }
    else if (model.presetIndex >= 0)
    {
        model.presetIndex = juce::jmin (model.presetIndex, last);
    }
    else
    {
        model.presetIndex = -1;
    }
}

juce::String QuillonAudioProcessor::getCurrentPresetName() const
{
    const auto held = lockState();
    if ((unsigned) model.presetIndex < (unsigned) model.presetList.size())
        return model.presetList[(size_t) model.presetIndex].name;
    return "Init";
}

QuillonAudioProcessor::PresetSaveResult QuillonAudioProcessor::savePreset (const juce::String& nameText,
                                                                           const juce::String& categoryText)
{
    using Outcome = PresetSaveResult::Outcome;
    const auto held = lockState();

    juce::String name;
    if (! asOneName (nameText, name, presetFileExtension))
        return { Outcome::nameNotAFileName, {} };
    if (name.isEmpty())
        return { Outcome::emptyName, {} };

    juce::String folderName;
    const auto category = categoryText.isEmpty() ? userCategory : categoryText;
    if (! asOneName (category, folderName))
        return { Outcome::categoryNotAFolder, {} };

    auto document = stateXml (false);
    document->removeAttribute ("theme");
    document->removeAttribute ("locks");
    document->setAttribute ("presetName", name);
    document->setAttribute ("presetCategory", category);

    // Written into the folder's real path, which must lie inside the library; the list names
    // the file by its path in the library.
    const bool inSubfolder = folderName.isNotEmpty() && folderName != userCategory;
    const auto folder = ql::libraryFolderForWriting (presetsFolderName, inSubfolder ? folderName : juce::String());
    const auto fileName = name + presetFileExtension;
    if (folder == juce::File() || ! ql::writeDocument (folder, fileName, *document))
        return { Outcome::writeFailed, {} };

    const auto listedFolder = inSubfolder ? ql::fileInFolder (presetsFolder(), folderName) : presetsFolder();
    const auto file = ql::fileInFolder (listedFolder, fileName);
    rescanUserPresets();
    for (size_t row = 0; row < model.presetList.size(); ++row)
        if (model.presetList[row].file.getFullPathName().equalsIgnoreCase (file.getFullPathName()))
            model.presetIndex = (int) row;

    markSaved();
    ++stateCounter;
    return { Outcome::saved, file };
}
