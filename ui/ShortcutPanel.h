#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace ui
{

/** One row of the shortcut panel: the key or gesture, and what it does. */
struct ShortcutRow
{
    juce::String key;
    juce::String action;
};

/** A titled group of rows. */
struct ShortcutSection
{
    juce::String title;
    std::vector<ShortcutRow> rows;
};

/** The panel's rows, with the command key named as on this platform. They only describe;
    the keys are handled by the editor and the lane editor. */
std::vector<ShortcutSection> shortcutSections();

/** The panel as a menu: a header per section, each row a disabled item (id -1) whose shortcut
    text is the key. */
juce::PopupMenu makeShortcutMenu();

/** Shows the panel below `target`, in its look, at least 420 px wide, and returns at once. */
void showShortcuts (juce::Component* target);

} // namespace ui
