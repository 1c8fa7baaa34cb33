#include "editor/WindowLimits.h"

#include "ui/DesktopWindows.h"

namespace ql
{
WindowLimits::~WindowLimits()
{
    if (auto* w = window.getComponent())
        w->removeComponentListener (this);
}

void WindowLimits::follow (juce::Component& editor, const juce::ComponentBoundsConstrainer& editorLimits)
{
    auto* found = dynamic_cast<juce::ResizableWindow*> (editor.getTopLevelComponent());
    auto* holder = editor.getParentComponent();
    if (found == &editor || holder == nullptr || (found != nullptr && found->getConstrainer() == &editorLimits))
        found = nullptr;

    if (found != window.getComponent())
    {
        if (auto* old = window.getComponent())
            old->removeComponentListener (this);
        window = found;
        if (found != nullptr)
            found->addComponentListener (this);
    }

    auto* limits = found != nullptr ? found->getConstrainer() : nullptr;
    if (limits == nullptr)
        return;

    // What lies around the editor: the window's frame around its content, and whatever the
    // content shows beside the editor. Measured from the layout, not the window's current
    // size, which may not have caught up with its content yet.
    const auto frame = found->getContentComponentBorder();
    int extraWidth = frame.getLeftAndRight(), extraHeight = frame.getTopAndBottom();
    if (holder != found)
    {
        extraWidth += std::max (0, holder->getWidth() - editor.getWidth());
        extraHeight += std::max (0, holder->getHeight() - editor.getHeight());
    }

    limits->setSizeLimits (editorLimits.getMinimumWidth() + extraWidth, editorLimits.getMinimumHeight() + extraHeight,
                           editorLimits.getMaximumWidth() + extraWidth, editorLimits.getMaximumHeight() + extraHeight);
    ui::tellWindowManagerLimits (*found);
}

void WindowLimits::painted()
{
    auto* w = window.getComponent();
    auto* peer = w != nullptr ? w->getPeer() : nullptr;
    if (peer == paintedPeer)
        return;
    paintedPeer = peer;
    if (w != nullptr)
        ui::tellWindowManagerLimits (*w);
}

void WindowLimits::componentMovedOrResized (juce::Component& moved, bool, bool)
{
    // The framework has just told the window manager the window's bounds without its limits.
    ui::tellWindowManagerLimits (moved);
}

void WindowLimits::componentVisibilityChanged (juce::Component& shown) { ui::tellWindowManagerLimits (shown); }

void WindowLimits::componentParentHierarchyChanged (juce::Component& window)
{
    // A window made again on the desktop (a new title bar or resizability) is a new one there.
    ui::tellWindowManagerLimits (window);
}
} // namespace ql
