#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ql
{
/**
    Keeps a desktop window of the framework's that holds the editor (the Standalone app's) to the
    editor's size limits, grown by what the window puts around the editor (title bar, borders,
    notices): its constrainer gets those limits, and the window manager is told them again after
    every move or resize, since the framework's own size hints then leave them out. So neither a
    drag of the window's corner nor the window manager (maximising, tiling, its own resize) takes
    the editor beyond its limits. Does nothing for an editor on its own or inside a host's window.
*/
class WindowLimits : private juce::ComponentListener
{
public:
    WindowLimits() = default;
    ~WindowLimits() override;

    /** Looks for the window around `editor` again (its place in the component tree or its
        layout changed) and applies its limits. */
    void follow (juce::Component& editor, const juce::ComponentBoundsConstrainer& editorLimits);

    /** Call from the editor's paint: the framework sends a new window's bounds once more, without
        its limits, right before it first paints it. */
    void painted();

    /** The window followed, if any. */
    juce::ResizableWindow* getWindow() const noexcept { return window.getComponent(); }

private:
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void componentVisibilityChanged (juce::Component&) override;
    void componentParentHierarchyChanged (juce::Component&) override;

    juce::Component::SafePointer<juce::ResizableWindow> window;
    juce::ComponentPeer* paintedPeer = nullptr; // the window's peer at the last paint

    JUCE_DECLARE_NON_COPYABLE (WindowLimits)
};
} // namespace ql
