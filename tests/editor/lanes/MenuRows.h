#pragma once

// A popup menu read back as lines of text, so builder tests compare whole menus as tables:
// "# HEADER", "---", "> Submenu", "id Text" with " [x]" when ticked and " (off)" when disabled.

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

namespace menurows
{
inline std::vector<std::string> rowsOf (const juce::PopupMenu& menu)
{
    std::vector<std::string> rows;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        juce::String row;
        if (item.isSectionHeader)
            row = "# " + item.text;
        else if (item.isSeparator)
            row = "---";
        else if (item.subMenu != nullptr)
            row = "> " + item.text;
        else
            row = juce::String (item.itemID) + " " + item.text + (item.isTicked ? " [x]" : "") + (item.isEnabled ? "" : " (off)");
        rows.push_back (row.toStdString());
    }
    return rows;
}

/** The submenu with this text, or an empty menu. */
inline juce::PopupMenu submenu (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().subMenu != nullptr && it.getItem().text == text)
            return *it.getItem().subMenu;
    return {};
}

/** The first row of a menu's lines that starts with `prefix` ("" when none). */
inline std::string rowStarting (const juce::PopupMenu& menu, const std::string& prefix)
{
    for (const auto& row : rowsOf (menu))
        if (row.rfind (prefix, 0) == 0)
            return row;
    return {};
}
} // namespace menurows
