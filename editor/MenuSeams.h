#pragma once

#include "ui/DesktopWindows.h"
#include "ui/NameDialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    What the context menus' answers reach outside the plug-in: the name dialog and the desktop's
    file manager. The defaults show the real ones; tests answer in their place.
*/
struct MenuSeams
{
    /** Asks for a name (no category) and calls onSave only when the user saves. */
    std::function<void (const juce::String& title, const juce::String& message, const juce::String& defaultName,
                        ui::NameCallback onSave)>
        askName = [] (const juce::String& title, const juce::String& message, const juce::String& defaultName,
                      ui::NameCallback onSave)
    { ui::askName (title, message, defaultName, {}, {}, std::move (onSave)); };

    /** Shows a folder in the platform's file browser, when there is one. */
    std::function<void (const juce::File&)> reveal = [] (const juce::File& folder) { ui::revealInFileManager (folder); };
};

/**
    A context menu as every view builds it: its items, and the handler of the id chosen (0 when
    dismissed). The handler holds copies of what it acts on, or a safe pointer to its view, since
    the answer may come after the view is gone; tests walk the items and call the handler.
*/
template <typename Handler>
struct ContextMenu
{
    juce::PopupMenu menu;
    Handler handler;
};

/** Shows a built menu at the mouse over `target`; returns at once, the handler answers later. */
template <typename Handler>
void showAtMouse (ContextMenu<Handler> built, juce::Component* target)
{
    built.menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (target).withMousePosition(),
                              [handler = std::move (built.handler)] (int id) { handler (id); });
}

/** The item text of an empty "My ..." submenu, and its id (chosen, it does nothing). */
inline constexpr const char* nothingSavedText = "(nothing saved yet)";
inline constexpr int nothingSavedId = 999;

/** Saved part i of a "My ..." submenu has id savedPartIdBase + i. */
inline constexpr int savedPartIdBase = 1000;

/** Fills a "My ..." submenu with the saved parts' names, or the disabled placeholder. */
inline void addSavedParts (juce::PopupMenu& menu, const juce::Array<juce::File>& parts)
{
    for (int i = 0; i < parts.size(); ++i)
        menu.addItem (savedPartIdBase + i, parts[i].getFileNameWithoutExtension());
    if (parts.isEmpty())
        menu.addItem (nothingSavedId, nothingSavedText, false);
}

/** The saved part an id names, or a nonexistent file for any other id. */
inline juce::File savedPartOf (const juce::Array<juce::File>& parts, int id)
{
    const int i = id - savedPartIdBase;
    return juce::isPositiveAndBelow (i, parts.size()) ? parts[i] : juce::File();
}
