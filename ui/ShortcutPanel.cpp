/*
 * Holds the shortcut reference as static data and shows it as a read-only popup menu.
 * shortcutSections writes every row with "Cmd" and then respells each key through shortcutText.
 * makeShortcutMenu turns each section into a header followed by rows that cannot be chosen, with
 * the key set as the row's shortcut text. showShortcuts builds that menu afresh on every call and
 * opens it without waiting for a choice.
 */
#include "ui/ShortcutPanel.h"

#include "ui/Modifiers.h"

namespace ui
{

std::vector<ShortcutSection> shortcutSections()
{
    // Written with "Cmd"; shortcutText names the key as this platform does.
    std::vector<ShortcutSection> sections {
        { "LINES (points mode)", {
            { "B", "Draw mode on / off" },
            { "Click", "Add a point" },
            { "Drag a point", "Move it (the whole line follows)" },
            { "Double-click / right-click", "Delete a point" },
            { "Drag the round handle", "Bend the segment (or Alt + drag the line)" },
            { "Drag on empty space", "Select points" },
            { "Shift + drag", "Fine move" },
            { "Cmd + drag", "Ignore the grid" },
            { "Cmd + A", "Select all points" },
            { "Delete / Backspace", "Delete selected points" },
            { "Cmd + C  /  Cmd + V", "Copy / paste the line" },
            { "0", "Lane on / off" },
            { "M", "Dry/Wet line on / off" },
            { "Cmd + 1  /  Cmd + 2", "Grid finer / wider" },
            { "Cmd + 4", "Snap to grid on / off" },
        } },
        { "PATTERNS, CHOPS, TAPE", {
            { "Left drag", "Add (never deletes)" },
            { "Right click", "Delete one" },
            { "Right drag", "Delete everything you pass" },
            { "Drag a right edge", "Longer / shorter (long hit = held pad)" },
            { "Right click on empty", "Presets, save, clear" },
        } },
        { "PLUGIN", {
            { "Cmd + Z", "Undo" },
            { "Cmd + Shift + Z  /  Cmd + Y", "Redo" },
            { "Cmd + S", "Save preset" },
            { "Left / Right", "Previous / next preset" },
        } },
    };

    // Only the keys are respelled, in place after the table is built, so the table stays written
    // once. Section titles and actions are left as written.
    for (auto& section : sections)
        for (auto& row : section.rows)
            row.key = shortcutText (row.key);

    return sections;
}

juce::PopupMenu makeShortcutMenu()
{
    juce::PopupMenu menu;

    for (const auto& section : shortcutSections())
    {
        menu.addSectionHeader (section.title);

        for (const auto& row : section.rows)
        {
            juce::PopupMenu::Item item (row.action);
            // Disabled rows can't be picked, so no choice ever comes back. shortcutKeyDescription
            // places the key in the menu's shortcut column rather than in the row's text.
            item.itemID = -1;
            item.isEnabled = false;
            item.shortcutKeyDescription = row.key;
            menu.addItem (std::move (item));
        }
    }

    return menu;
}

void showShortcuts (juce::Component* target)
{
    auto menu = makeShortcutMenu();

    // A null target is allowed: the menu then keeps the default look, and the options carry no
    // target component.
    if (target != nullptr)
        menu.setLookAndFeel (&target->getLookAndFeel()); // menus otherwise take the process-wide look

    // No callback is given, since a disabled row can never produce a result to act on.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (target).withMinimumWidth (420));
}

} // namespace ui
