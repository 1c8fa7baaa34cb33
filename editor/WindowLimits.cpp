#include "editor/WindowLimits.h"

namespace ql
{
void matchWindowLimits (juce::Component& editor, const juce::ComponentBoundsConstrainer& editorLimits)
{
    auto* window = dynamic_cast<juce::ResizableWindow*> (editor.getTopLevelComponent());
    if (window == nullptr || window == &editor || ! window->isParentOf (&editor))
        return;

    auto* windowLimits = window->getConstrainer();
    auto* holder = editor.getParentComponent();
    if (windowLimits == nullptr || windowLimits == &editorLimits || holder == nullptr)
        return;

    // What lies around the editor: the window's frame around its content, and whatever the
    // content shows beside the editor. Measured from the layout, not the window's current
    // size, which may not have caught up with its content yet.
    const auto frame = window->getContentComponentBorder();
    int extraWidth = frame.getLeftAndRight(), extraHeight = frame.getTopAndBottom();
    if (holder != window)
    {
        extraWidth += std::max (0, holder->getWidth() - editor.getWidth());
        extraHeight += std::max (0, holder->getHeight() - editor.getHeight());
    }

    windowLimits->setSizeLimits (editorLimits.getMinimumWidth() + extraWidth, editorLimits.getMinimumHeight() + extraHeight,
                                 editorLimits.getMaximumWidth() + extraWidth, editorLimits.getMaximumHeight() + extraHeight);
}
} // namespace ql
