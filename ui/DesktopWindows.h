#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{

/** Drags files out of the plug-in to the desktop or a host, offering only a copy: a target that
    would rather move a file on the same disk (file managers do) then takes the copy instead of
    refusing the drop. Call it from a mouse drag of `source`; false when no drag started. */
bool dragFilesOut (const juce::StringArray& files, juce::Component& source);

/** Tells the window manager that desktop window `window` belongs to the window showing `owner`
    (the plug-in's own, or the host's window around it): it then stays above that window only,
    and goes away with it when that is minimised. Call before `window` is first shown; false
    when there is no window system or either has no window. */
bool keepAboveOwner (juce::Component& window, const juce::Component& owner);

/** Tells the window manager the size limits of `window`'s constrainer, with its bounds (the
    framework leaves the limits out of what it says whenever it moves or resizes a window it
    decorates itself). Does nothing without a window system, a window or a constrainer. */
void tellWindowManagerLimits (juce::Component& window);

/** Whether the window showing `component` is on screen (it and every window around it mapped).
    True when this cannot be told (no window system, or no window yet). */
bool isOnScreen (const juce::Component& component);

/** Whether the desktop's opener (xdg-open), which shows folders in the file manager, is on the
    PATH. */
bool canRevealFiles();

/** Shows a file in its folder (or a folder) in the desktop's file manager when there is one;
    false, with nothing run, when there is none. */
bool revealInFileManager (const juce::File& file);

/** A path as its user reads it, with the home folder written "~". */
juce::String pathForUser (const juce::File& file);

} // namespace ui
