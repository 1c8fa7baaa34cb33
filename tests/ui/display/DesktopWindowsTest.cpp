// What the plug-in tells the desktop about its windows: a drag out offers only a copy, so a
// target that would move the file still takes it, and whether a window is on screen.

#include "support/DisplayEnvironment.h"
#include "support/EditorKit.h"
#include "ui/DesktopWindows.h"
#include "ui/DragOutButton.h"

#include <gtest/gtest.h>

namespace
{
TEST (DesktopWindows, ADragOutOffersOnlyACopy)
{
    editorkit::EditorFixture f;
    auto& editor = f.editor();
    editor.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor.setVisible (true);
    const auto window = testaudio::windowOf (editor);
    ASSERT_NE (window, 0u);

    // The framework names four actions of its own for every window it makes.
    ASSERT_TRUE (testaudio::windowAtoms (window, "XdndActionList").contains ("XdndActionMove"));

    // The render button's drag, through its own seam up to the desktop's drag: without a real
    // press the drag itself does not start, but the window now offers a copy alone.
    auto& button = EditorTestAccess::dragOut (editor);
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vellicor-offer-" + juce::Uuid().toString() + ".wav");
    file.replaceWithText ("audio");
    QuillonAudioProcessor::BounceResult rendered;
    rendered.file = file;
    button.render = [&] { return rendered; };
    editorkit::Gesture g (button, { 30.0f, 30.0f }, editorkit::left);
    g.dragTo ({ 60.0f, 30.0f });
    g.release();
    EXPECT_TRUE (button.getStatus().contains (file.getFileName()));
    EXPECT_EQ (testaudio::windowAtoms (window, "XdndActionList"), juce::StringArray { "XdndActionCopy" });

    file.deleteFile();
    editor.removeFromDesktop();
}

TEST (DesktopWindows, AWindowIsOnScreenWhileItAndItsOwnerAreShown)
{
    juce::Component outer, inner;
    outer.setSize (200, 100);
    outer.addToDesktop (0);
    inner.setSize (100, 50);
    inner.addToDesktop (0, outer.getWindowHandle()); // as a host holds a plug-in's window
    inner.setVisible (true);
    EXPECT_FALSE (ui::isOnScreen (inner)) << "its owner is not shown yet";

    outer.setVisible (true);
    EXPECT_TRUE (testaudio::pumpUntil ([&] { return ui::isOnScreen (inner); }));
    outer.setVisible (false);
    EXPECT_TRUE (testaudio::pumpUntil ([&] { return ! ui::isOnScreen (inner); }));

    juce::Component alone;
    EXPECT_TRUE (ui::isOnScreen (alone)) << "no window: nothing to tell";
    inner.removeFromDesktop();
    outer.removeFromDesktop();
}
} // namespace
