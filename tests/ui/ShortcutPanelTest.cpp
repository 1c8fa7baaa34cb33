// The shortcut panel's rows, as the menu that shows them holds them.

#include "support/JuceEnvironment.h"
#include "ui/Modifiers.h"
#include "ui/ShortcutPanel.h"

#include <gtest/gtest.h>

namespace
{
// One menu item reduced to what the panel shows: its action text, its key text and whether it is a
// section heading.
struct Row
{
    juce::String text, key;
    bool header;
};

// Walks the menu's items in order; EXPECTs in here report against whichever test calls it.
std::vector<Row> menuRows (const juce::PopupMenu& menu)
{
    std::vector<Row> rows;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        rows.push_back ({ item.text, item.shortcutKeyDescription, item.isSectionHeader });

        // Every non-heading row must have id -1 and be disabled, so the rows only describe
        // shortcuts and choosing one does nothing.
        if (! item.isSectionHeader)
        {
            EXPECT_EQ (item.itemID, -1) << item.text;
            EXPECT_FALSE (item.isEnabled) << item.text;
        }
    }
    return rows;
}

TEST (ShortcutPanel, ThreeSectionsOfDescriptiveRows)
{
    const auto rows = menuRows (ui::makeShortcutMenu());

    std::vector<juce::String> headers;
    for (const auto& r : rows)
        if (r.header)
            headers.push_back (r.text);

    EXPECT_EQ (headers, (std::vector<juce::String> { "LINES (points mode)", "PATTERNS, CHOPS, TAPE", "PLUGIN" }));
    // The three headings plus 15, 5 and 4 rows under them make 27 items.
    EXPECT_EQ (rows.size(), 3u + 15u + 5u + 4u);

    // Returns the key of the first row with that exact text; a missing row records a failure and
    // yields an empty string, so the comparison after it fails too instead of reading past the
    // end.
    const auto find = [&] (const char* action)
    {
        for (const auto& r : rows)
            if (r.text == action)
                return r.key;
        ADD_FAILURE() << "no row " << action;
        return juce::String();
    };

    // The command key reads as this platform names it (Ctrl on Linux).
    EXPECT_EQ (find ("Ignore the grid"), "Ctrl + drag");
    // Two shortcuts for one action are joined by a slash with two spaces on each side.
    EXPECT_EQ (find ("Copy / paste the line"), "Ctrl + C  /  Ctrl + V");
    EXPECT_EQ (find ("Redo"), "Ctrl + Shift + Z  /  Ctrl + Y");
    EXPECT_EQ (find ("Grid finer / wider"), "Ctrl + 1  /  Ctrl + 2");
    EXPECT_EQ (find ("Delete a point"), "Double-click / right-click");
    EXPECT_EQ (find ("Presets, save, clear"), "Right click on empty");
    EXPECT_EQ (find ("Previous / next preset"), "Left / Right");
    EXPECT_EQ (rows.front().text, "LINES (points mode)");
    // Row 1 is the first action under the first heading.
    EXPECT_EQ (rows[1].key, "B");
    EXPECT_EQ (rows.back().text, "Previous / next preset");

    // No row may keep the Cmd spelling on this platform.
    for (const auto& r : rows)
        EXPECT_FALSE (r.key.contains ("Cmd")) << r.key;
}

TEST (ShortcutPanel, SecondaryClickIsTheRightButtonAndCommandIsCtrl)
{
    using M = juce::ModifierKeys;
    // Only the right button counts as a secondary click; a left click with Ctrl held does not.
    EXPECT_TRUE (ui::isSecondaryClick (M (M::rightButtonModifier)));
    EXPECT_FALSE (ui::isSecondaryClick (M (M::leftButtonModifier | M::ctrlModifier)));
    EXPECT_FALSE (ui::isSecondaryClick (M (M::leftButtonModifier)));
    EXPECT_TRUE (ui::isCommandDown (M (M::ctrlModifier)));
    EXPECT_FALSE (ui::isCommandDown (M (M::altModifier)));
    // The same renaming applies inside free text, not only to the panel's rows.
    EXPECT_EQ (ui::shortcutText ("Save as your own preset (Cmd + S)"), "Save as your own preset (Ctrl + S)");
}
} // namespace
