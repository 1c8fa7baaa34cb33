// How sounds get into and out of the slots: the slot menu (built-ins by category, the user's
// library, recent files), the file and folder choosers, files dropped on the strip, and PAD.

#include "ui/SampleSlots.h"

#include "engine/sounds/Builtins.h"
#include "processor/ParameterRefs.h"
#include "processor/PluginProcessor.h"
#include "state/SettingsFile.h"
#include "state/UserFolders.h"

namespace ui
{
namespace
{
// Only absolute paths become files. A relative or empty string gives the default juce::File, which
// the loading code and the chooser callbacks treat as nothing chosen.
juce::File fileAt (const juce::String& path)
{
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}

// Decided by extension alone, ignoring case: "beat.MID" counts, while a MIDI file without that
// extension does not.
bool isMidiFile (const juce::String& path)
{
    return path.endsWithIgnoreCase (".mid") || path.endsWithIgnoreCase (".midi");
}
} // namespace

// Item ids encode their meaning. Built-ins use firstBuiltinItem + n and recent files use
// firstRecentItem + j. The folder and recent list shown are kept in the returned menu, so
// libraryChosen reads the result against the same list the user saw, even if settings change
// meanwhile.
SampleSlots::LibraryMenu SampleSlots::buildLibraryMenu (int slot) const
{
    LibraryMenu built;
    built.slot = slot;

    // Categories in the order they first occur in the catalogue; each lists its sounds by id.
    juce::StringArray categories;
    std::vector<juce::PopupMenu> submenus;
    // Grouping uses a linear indexOf lookup. For example, a catalogue ordered A, B, A gives
    // submenus A then B, with both A sounds under A.
    for (int n = 0; n < ql::numBuiltins; ++n)
    {
        const juce::String category (ql::defs[(size_t) n].category);
        int k = categories.indexOf (category);
        if (k < 0)
        {
            categories.add (category);
            submenus.emplace_back();
            k = categories.size() - 1;
        }
        submenus[(size_t) k].addItem (firstBuiltinItem + n, ql::builtinDisplayName (n));
    }

    auto& menu = built.menu;
    menu.addSectionHeader ("Vellicor sounds (" + juce::String (ql::numBuiltins) + ")");
    for (int k = 0; k < categories.size(); ++k)
        menu.addSubMenu (categories[k], submenus[(size_t) k]);

    menu.addSectionHeader ("My library");
    built.folder = ql::sampleFolder();
    built.recent = ql::recentSamples();
    const bool hasFolder = built.folder.isDirectory();
    menu.addItem (browseItem, hasFolder ? "Browse " + built.folder.getFileName() + "..." : juce::String ("Browse my samples..."));
    menu.addItem (libraryFolderItem, hasFolder ? "Change my library folder..." : "Set my library folder...");

    if (! built.recent.isEmpty())
    {
        juce::PopupMenu recent;
        for (int j = 0; j < built.recent.size(); ++j)
            recent.addItem (firstRecentItem + j, fileAt (built.recent[j]).getFileNameWithoutExtension());
        menu.addSubMenu ("Recent", recent);
    }

    bool holdsSample = false;
    int used = 1;
    {
        // The lock is held only to read the slot's sample and the used count. holdsSample stays
        // false for an out-of-range slot, so "Empty this slot" is then disabled.
        const auto lock = processor.lockState();
        holdsSample = slot >= 0 && slot < ql::numSlots && processor.slotSamples[(size_t) slot] != nullptr;
        used = processor.usedSlots;
    }

    menu.addSeparator();
    menu.addItem (loadFileItem, "Load a file...");
    menu.addItem (emptySlotItem, "Empty this slot", holdsSample);
    // With one layer that is already empty there is nothing to remove, so the item is disabled.
    menu.addItem (removeLayerItem, "Remove this layer", used > 1 || holdsSample);
    return built;
}

void SampleSlots::showLibrary (int slot)
{
    // showMenu is optional; without it nothing is shown.
    if (showMenu)
        showMenu (buildLibraryMenu (slot));
}

void SampleSlots::loaded (bool ok)
{
    // The user's own sound: presets keep it from now on.
    if (ok)
        processor.setLock (QuillonAudioProcessor::lockSounds, true);
}

void SampleSlots::libraryChosen (int result, int slot, const juce::StringArray& recent, const juce::File& folder)
{
    // Recent ids are tested with >= before any other range, so every id at or above
    // firstRecentItem counts as a recent index. An index past the list yields an empty path and so
    // a default File.
    if (result >= firstRecentItem)
    {
        const int j = result - firstRecentItem;
        loaded (processor.loadSample (slot, fileAt (j < recent.size() ? recent[j] : juce::String())));
    }
    else if (result >= firstBuiltinItem && result < firstBuiltinItem + ql::numBuiltins)
    {
        processor.loadBuiltin (slot, result - firstBuiltinItem);
    }
    else if (result == loadFileItem)
    {
        chooseFile (slot, {});
    }
    else if (result == emptySlotItem && slot >= 0 && slot < ql::numSlots)
    {
        // The lock covers both the clearing and the recount, so nothing sees the slot emptied with
        // the old count. Slot 0 is never scanned, so the count is at least 1. For example, with
        // samples in slots 0 and 3, emptying 3 leaves used = 1, while emptying 0 leaves used = 4.
        const auto lock = processor.lockState();
        processor.setSlotSample (slot, nullptr, {});
        int highest = 0;
        for (int k = 1; k < ql::numSlots; ++k)
            if (processor.slotSamples[(size_t) k] != nullptr)
                highest = k;
        processor.setUsedSlots (highest + 1); // keeps the selected slot among them
    }
    else if (result == browseItem)
    {
        chooseFile (slot, folder);
    }
    else if (result == libraryFolderItem)
    {
        chooseFolder (slot, folder);
    }
    else if (result == removeLayerItem)
    {
        processor.removeSlot (slot);
    }

    // Runs after every branch, even when a chooser has only just opened. The chooser callbacks
    // refresh again once a file is picked.
    refresh();
}

void SampleSlots::chooseFile (int slot, const juce::File& startFolder)
{
    auto start = startFolder;
    // Each candidate replaces start only while start is still not a directory. The result is the
    // first existing folder among the given one, the sample folder, the music folder and home.
    for (const auto& candidate : { ql::sampleFolder(), ql::musicFolder(), juce::File::getSpecialLocation (juce::File::userHomeDirectory) })
        if (! start.isDirectory())
            start = candidate;

    if (! openChooser)
        return;

    openChooser ({ "Choose a one-shot", start, oneShotPatterns, false }, [this, slot] (const juce::File& file)
    {
        // A cancelled chooser gives the default File, and a path that has since vanished is also
        // ignored.
        if (file == juce::File() || ! file.existsAsFile())
            return;
        loaded (processor.loadSample (slot, file));
        refresh();
    });
}

void SampleSlots::chooseFolder (int slot, const juce::File& startFolder)
{
    if (! openChooser)
        return;

    openChooser ({ "Your sample folder", startFolder, {}, true }, [this, slot] (const juce::File& folder)
    {
        if (folder == juce::File() || ! folder.isDirectory())
            return;
        // The folder is saved before the file chooser opens in it, so the next menu offers
        // "Browse" with this folder's name.
        ql::rememberSampleFolder (folder.getFullPathName());
        chooseFile (slot, folder);
    });
}

bool SampleSlots::isInterestedInFileDrag (const juce::StringArray& files)
{
    // The drag is accepted when at least one file lacks a MIDI extension.
    for (const auto& path : files)
        if (! isMidiFile (path))
            return true;
    return false; // MIDI files only: the window takes those as a pattern
}

void SampleSlots::fileDragEnter (const juce::StringArray&, int, int)
{
    dragOver = true;
    repaint();
}

void SampleSlots::fileDragExit (const juce::StringArray&)
{
    dragOver = false;
    repaint();
}

void SampleSlots::filesDropped (const juce::StringArray& files, int x, int y)
{
    dragOver = false;

    const auto slots = readSlots();
    int target = slots.selected;
    const int cell = cellAt ({ (float) x, (float) y });
    // A drop lands on the cell under the pointer when that cell is a used tab or the "+" tab,
    // capped at the last slot; anywhere else it goes to the selected slot. For example, with used
    // = 2, a drop on cell 2 ("+") loads into slot 2.
    if (cell >= 0 && cell <= std::min (slots.used, ql::numSlots - 1))
        target = cell;

    // Each file that loads moves on to the next slot; one that fails leaves its slot to the next.
    for (const auto& path : files)
    {
        // Files left over once the last slot is passed are skipped. For example, with 5 slots,
        // three good files dropped on slot 3 fill slots 3 and 4, and the third is not loaded.
        if (target >= ql::numSlots)
            break;
        const bool ok = processor.loadSample (target, fileAt (path));
        loaded (ok);
        if (ok)
            ++target;
    }

    refresh();
}

void SampleSlots::makePad()
{
    const int slot = readSlots().selected;
    // Turns Loop on for the selected slot, then calls oneLongHit. The parent is repainted along
    // with the strip.
    setPlainValue (processor.apvts.getParameter (QuillonAudioProcessor::slotParamId (slot, "Loop")), 1.0f);
    processor.oneLongHit();

    if (auto* parent = getParentComponent())
        parent->repaint();
    repaint();
}

} // namespace ui
