#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ql
{
/** When `editor` sits inside a desktop window of the framework's (the Standalone app's), gives
    that window's constrainer the editor's size limits grown by what the window puts around the
    editor (title bar, borders, notices). The window's limits are what the window manager is
    told, so a window manager's resize then keeps the editor within its own limits too. Does
    nothing for an editor on its own or inside a host's window. */
void matchWindowLimits (juce::Component& editor, const juce::ComponentBoundsConstrainer& editorLimits);
} // namespace ql
