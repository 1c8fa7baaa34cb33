// The editor in a real window on a (virtual) display, as the Standalone shows it: it opens,
// paints, follows the window to both size limits and closes without leaving anything behind.

#include "support/DisplayEnvironment.h"
#include "support/TempHome.h"

#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
TEST (EditorWindow, OpensResizesToBothLimitsAndCloses)
{
    testaudio::TempHome home;
    QuillonAudioProcessor processor (QuillonAudioProcessor::Edition::instrument);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);

    juce::Component::SafePointer<juce::Component> view (editor.get());
    {
        juce::DocumentWindow window ("Vellicor", juce::Colours::black, juce::DocumentWindow::allButtons);
        window.setUsingNativeTitleBar (true);
        window.setContentNonOwned (editor.get(), true);
        window.setResizable (true, false);
        window.setConstrainer (editor->getConstrainer());
        window.setVisible (true);

        EXPECT_TRUE (window.isOnDesktop());
        EXPECT_TRUE (editor->isShowing());
        EXPECT_EQ (editor->getWidth(), 1280);
        EXPECT_EQ (editor->getHeight(), 800);
        EXPECT_NE (editor->getPeer(), nullptr);

        // The user drags the window past each limit: the editor stops at it.
        auto* constrainer = editor->getConstrainer();
        ASSERT_NE (constrainer, nullptr);
        for (auto [asked, expected] : { std::pair { juce::Rectangle<int> (0, 0, 800, 500), juce::Rectangle<int> (0, 0, 1200, 760) },
                                        std::pair { juce::Rectangle<int> (0, 0, 2600, 1900), juce::Rectangle<int> (0, 0, 1920, 1300) } })
        {
            constrainer->setBoundsForComponent (editor.get(), asked, false, false, true, true);
            EXPECT_EQ (editor->getWidth(), expected.getWidth());
            EXPECT_EQ (editor->getHeight(), expected.getHeight());
            testaudio::pumpUntil ([] { return false; }); // let the window and its peer follow
            EXPECT_EQ (editor->getWidth(), expected.getWidth());
        }

        // The 33 ms timer runs for as long as the window is open.
        auto* e = dynamic_cast<QuillonAudioProcessorEditor*> (editor.get());
        ASSERT_NE (e, nullptr);
        EXPECT_TRUE (e->isTimerRunning());

        window.clearContentComponent();
    }

    processor.editorBeingDeleted (editor.get());
    editor.reset();
    EXPECT_EQ (view, nullptr);
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
}

TEST (EditorWindow, TheStandaloneWindowTellsTheWindowManagerTheEditorsLimits)
{
    // As the Standalone app holds it: a window with a title bar of its own, and a notice bar of
    // 30 px above the editor in its content.
    testaudio::TempHome home;
    QuillonAudioProcessor processor (QuillonAudioProcessor::Edition::instrument);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    juce::Component holder;
    holder.setSize (1280, 830);
    editor->setTopLeftPosition (0, 30);
    holder.addAndMakeVisible (*editor);
    {
        juce::DocumentWindow window ("Vellicor", juce::Colours::black, juce::DocumentWindow::closeButton);
        window.setResizable (true, false);
        window.setContentNonOwned (&holder, true);
        window.setVisible (true);
        const auto frame = window.getContentComponentBorder();
        const long w = frame.getLeftAndRight(), h = frame.getTopAndBottom() + 30;

        // Shown and painted, then moved and resized by the window itself: each time the
        // framework tells the window manager the window's bounds, it still knows the limits.
        testaudio::pumpUntil ([] { return false; });
        for (const auto& bounds : { juce::Rectangle<int>(), juce::Rectangle<int> (40, 30, 1400, 900), juce::Rectangle<int> (90, 60, 1400, 900) })
        {
            if (! bounds.isEmpty())
                window.setBounds (bounds);
            const auto hints = testaudio::windowProperty (testaudio::windowOf (window), "WM_NORMAL_HINTS");
            ASSERT_GE (hints.size(), 9u) << bounds.toString();
            const unsigned long minAndMax = (1L << 4) | (1L << 5);
            EXPECT_EQ (hints[0] & minAndMax, minAndMax) << bounds.toString();
            EXPECT_EQ ((long) hints[5], 1200 + w);
            EXPECT_EQ ((long) hints[6], 760 + h);
            EXPECT_EQ ((long) hints[7], 1920 + w);
            EXPECT_EQ ((long) hints[8], 1300 + h);
        }
        window.clearContentComponent();
    }
    holder.removeChildComponent (editor.get());
    processor.editorBeingDeleted (editor.get());
}
} // namespace
