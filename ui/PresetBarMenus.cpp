// The preset bar's two menus: every preset by category, and the lock groups.

#include "ui/PresetBar.h"

#include "engine/Settings.h"
#include "processor/PluginProcessor.h"
#include "state/FactoryPresets.h"
#include "ui/DesktopWindows.h"

namespace ui
{
namespace
{
using Row = QuillonAudioProcessor::PresetEntry;

// A kind of 0 or more marks a factory row, and factoryItemText uses that kind as an index into
// ql::presets().
bool isFactory (const Row& row) { return row.kind >= 0; }
bool isUser (const Row& row) { return row.kind == QuillonAudioProcessor::userPresetKind; }

/** The categories of the rows that pass `keep`, in list order, each once. */
template <typename Keep>
juce::StringArray categoriesOf (const std::vector<Row>& list, Keep keep)
{
    juce::StringArray categories;
    for (const auto& row : list)
        if (keep (row) && ! categories.contains (row.category))
            categories.add (row.category);
    return categories;
}

juce::String factoryItemText (const Row& row)
{
    // Classic rows show only their name. Every other factory row gets its length in bars, for
    // example "Name   (2 bar)".
    if (row.category == "Classic")
        return row.name;
    const auto& factory = ql::presets();
    // A kind past the end of the factory table gives 0 bars rather than an out-of-range read.
    const int bars = row.kind < (int) factory.size() ? ql::barsFromLengthIndex (factory[(size_t) row.kind].length) : 0;
    return row.name + "   (" + juce::String (bars) + " bar)";
}
} // namespace

juce::PopupMenu PresetBar::buildPresetMenu()
{
    // Rescanning first lets files saved or removed since the last opening show up in this menu.
    processor.rescanUserPresets();

    // The lock object lives until the function returns, so the list and the index are read under
    // it for the whole build.
    const auto lock = processor.lockState();
    const auto& list = processor.presetList;
    const int current = processor.presetIndex;
    const int n = (int) list.size();
    // A current index outside 0..n-1, such as -1, gives an empty category, so no submenu gets a
    // tick.
    const juce::String currentCategory = current >= 0 && current < n ? list[(size_t) current].category : juce::String();
    const bool currentValid = current >= 0 && current < n;

    juce::PopupMenu menu;
    // Item ids are row + 1 throughout the menu, so handlePresetMenu turns an answer back into a
    // row with result - 1.
    for (int i = 0; i < n; ++i)
        if (list[(size_t) i].kind == QuillonAudioProcessor::initPresetKind)
            menu.addItem (i + 1, "INIT  (every line flat, no effect)", true, i == current);

    menu.addSectionHeader ("PRESETS");
    const auto factoryCategories = categoriesOf (list, isFactory);
    for (const auto& category : factoryCategories)
    {
        juce::PopupMenu sub;
        // Set when a user preset was saved under this factory category, which adds a MINE section
        // to the submenu.
        bool mine = false;
        for (int i = 0; i < n; ++i)
        {
            const auto& row = list[(size_t) i];
            if (row.category != category)
                continue;
            if (isFactory (row))
                sub.addItem (i + 1, factoryItemText (row), true, i == current);
            mine = mine || isUser (row);
        }
        if (mine)
        {
            sub.addSectionHeader ("MINE");
            for (int i = 0; i < n; ++i)
                if (const auto& row = list[(size_t) i]; isUser (row) && row.category == category)
                    sub.addItem (i + 1, row.name, true, i == current);
        }
        // The submenu is ticked whenever the current row's category matches, whether that row is a
        // factory or a user one.
        menu.addSubMenu (category, sub, true, nullptr, currentValid && currentCategory == category);
    }

    // Every preset of the user's own, by category, wherever it was saved: one filed under a
    // factory category shows here as well as under MINE in that category's submenu.
    menu.addSectionHeader ("MY PRESETS");
    const auto userCategories = categoriesOf (list, isUser);
    // This is a disabled placeholder with the id -1, so it can never come back as an answer.
    if (userCategories.isEmpty())
        menu.addItem (noUserCategory, "(none yet - SAVE makes one)", false, false);
    const bool onUserRow = currentValid && isUser (list[(size_t) current]);
    for (const auto& category : userCategories)
    {
        juce::PopupMenu sub;
        for (int i = 0; i < n; ++i)
            if (const auto& row = list[(size_t) i]; isUser (row) && row.category == category)
                sub.addItem (i + 1, row.name, true, i == current);
        // Ticked only when the current row is a user row. A factory row sharing the category name
        // does not tick it here.
        menu.addSubMenu (category, sub, true, nullptr, onUserRow && currentCategory == category);
    }

    menu.addSeparator();
    menu.addItem (savePresetItem, "Save preset...");
    menu.addItem (openFolder, "Open my presets folder");
    menu.addItem (rescan, "Rescan my presets");
    return menu;
}

void PresetBar::handlePresetMenu (int result)
{
    if (result == rescan)
    {
        processor.rescanUserPresets();
        refresh();
    }
    else if (result == openFolder)
    {
        // Without a file manager to show it, the bar says where it is.
        const auto folder = QuillonAudioProcessor::userFolder ("Presets");
        // This is a plain status message, not a warning. It clears after statusMs.
        if (! seams.reveal (folder))
            showStatus ("Your presets are in " + pathForUser (folder), false);
    }
    else if (result == savePresetItem)
    {
        // An empty follow-up means the save does not lead into a preset change.
        savePreset ({});
    }
    else if (result > 0)
    {
        // The save question may still be open after the bar is gone, so the switch is skipped once
        // the bar has been deleted.
        juce::Component::SafePointer<PresetBar> alive (this);
        confirmThen ([alive, row = result - 1]
                     {
                         if (alive != nullptr)
                             alive->switchTo (row);
                     });
    }
}

void PresetBar::showList()
{
    juce::Component::SafePointer<PresetBar> alive (this);
    seams.showMenu (buildPresetMenu(), *this, [alive] (int result)
                    {
                        if (alive != nullptr)
                            alive->handlePresetMenu (result);
                    });
}

juce::PopupMenu PresetBar::buildLockMenu() const
{
    // The locks are copied inside the inner block, so the menu is built without holding the lock.
    std::array<bool, QuillonAudioProcessor::numLockGroups> locks {};
    {
        const auto lock = processor.lockState();
        locks = processor.locks;
    }

    juce::PopupMenu menu;
    menu.addSectionHeader ("KEEP WHEN THE PRESET CHANGES");
    for (int group = 0; group < QuillonAudioProcessor::numLockGroups; ++group)
        menu.addItem (group + 1, QuillonAudioProcessor::lockGroupLabels[group], true, locks[(size_t) group]);
    menu.addSeparator();
    menu.addItem (unlockAll, "Unlock all");
    return menu;
}

void PresetBar::handleLockMenu (int result)
{
    // A dismissal (0) or any other id leaves toggled false. refresh still runs below, but the menu
    // is not reopened.
    const bool toggled = result == unlockAll || (result >= 1 && result <= QuillonAudioProcessor::numLockGroups);
    if (result == unlockAll)
    {
        for (int group = 0; group < QuillonAudioProcessor::numLockGroups; ++group)
            processor.setLock (group, false);
    }
    else if (toggled)
    {
        bool on = false;
        {
            const auto lock = processor.lockState();
            // The group is read here and then set to the opposite value, so each pick flips that
            // one group.
            on = processor.locks[(size_t) (result - 1)];
        }
        processor.setLock (result - 1, ! on);
    }

    refresh();
    if (! toggled)
        return;
    if (onLocks != nullptr)
        onLocks();
    // The chain ends when the menu is dismissed.
    showLocks(); // several groups can be switched in a row
}

void PresetBar::showLocks()
{
    juce::Component::SafePointer<PresetBar> alive (this);
    // This menu is anchored to the LOCK button, while the preset menu is anchored to the whole
    // bar.
    seams.showMenu (buildLockMenu(), lockButton, [alive] (int result)
                    {
                        if (alive != nullptr)
                            alive->handleLockMenu (result);
                    });
}

} // namespace ui
