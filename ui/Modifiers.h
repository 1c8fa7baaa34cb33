#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** How mouse modifiers and shortcut names read on this platform, decided once for every widget
    and page.

    The secondary click (context menus, deleting what is under the mouse) is the platform's
    popup-menu click: the right button, and on macOS also a press with Ctrl. The command
    modifier (Cmd on macOS, Ctrl elsewhere) frees a drag from the grid and leads the keyboard
    shortcuts. Key codes come from juce::KeyPress's constants.
*/
namespace ui
{

/** A press or drag that opens context menus or deletes rather than edits. */
inline bool isSecondaryClick (const juce::ModifierKeys& mods) noexcept
{
    return mods.isPopupMenu();
}

/** The command modifier: Cmd on macOS, Ctrl elsewhere. */
inline bool isCommandDown (const juce::ModifierKeys& mods) noexcept
{
    return mods.isCommandDown();
}

/** How the command modifier is named in shortcut texts: "Cmd" on macOS, "Ctrl" elsewhere. */
inline juce::String commandKeyName()
{
   #if JUCE_MAC
    return "Cmd";
   #else
    return "Ctrl";
   #endif
}

/** A shortcut or tooltip text written with "Cmd", as this platform names that key. */
inline juce::String shortcutText (const juce::String& textWithCmd)
{
    return textWithCmd.replace ("Cmd", commandKeyName());
}

} // namespace ui
