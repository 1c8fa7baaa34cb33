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
} // namespace
