// A real right click, through the window's peer, on a parameter-bound knob opens the MIDI learn
// menu; dismissing it changes nothing.

#include "support/DisplayEnvironment.h"
#include "support/EditorKit.h"

#include <gtest/gtest.h>

namespace
{
// Feeds a real right click through the window's peer to the learn listener, shows the actual menu,
// dismisses it, and checks that no parameter or binding changed.
TEST (LearnMenuOnScreen, RightClickOpensItAndDismissalChangesNothing)
{
    testaudio::TempHome home;
    QuillonAudioProcessor processor (QuillonAudioProcessor::Edition::instrument);
    std::unique_ptr<juce::AudioProcessorEditor> owned (processor.createEditorIfNeeded());
    auto* editor = dynamic_cast<QuillonAudioProcessorEditor*> (owned.get());
    ASSERT_NE (editor, nullptr);
    editor->stopTimer();

    {
        juce::DocumentWindow window ("Vellicor", juce::Colours::black, juce::DocumentWindow::allButtons);
        window.setUsingNativeTitleBar (true);
        window.setContentNonOwned (editor, true);
        window.setVisible (true);
        auto* peer = editor->getPeer();
        ASSERT_NE (peer, nullptr);

        // Count the menus the listener shows, and show them for real.
        auto& learn = EditorTestAccess::learnMouse (*editor);
        // answered starts at -2 so the wait below can tell an answer of 0 apart from no answer
        // yet.
        int shown = 0, answered = -2;
        // Keeps the listener's own showMenu and wraps it to count calls and record the result
        // before passing it on.
        auto real = learn.showMenu;
        learn.showMenu = [&] (const juce::PopupMenu& menu, juce::Component& target, std::function<void (int)> answer)
        {
            ++shown;
            real (menu, target, [&answered, answer] (int result)
            {
                answered = result;
                answer (result);
            });
        };

        auto& out = EditorTestAccess::laneKnobs (*editor).back()->slider; // no menu of its own
        const float before = processor.apvts.getRawParameterValue ("out")->load();
        // The knob's centre in the peer component's coordinates, which handleMouseEvent expects.
        const auto at = peer->getComponent().getLocalPoint (&out, out.getLocalBounds().getCentre()).toFloat();

        const auto send = [&] (juce::ModifierKeys mods, juce::int64 ms)
        {
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods, juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, ms);
        };
        const auto now = juce::Time::currentTimeMillis();
        // Three events 10 ms apart: a move with no button, a right press and a release.
        send ({}, now);
        send (juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), now + 10);
        send ({}, now + 20);

        EXPECT_EQ (shown, 1);
        // The condition is never true, so this runs the message loop for the full wait and lets
        // the menu open.
        testaudio::pumpUntil ([] { return false; });
        EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "a menu was open";
        testaudio::pumpUntil ([&] { return answered != -2; });
        // Dismissing the menu answers with result 0.
        EXPECT_EQ (answered, 0);

        EXPECT_EQ (processor.pendingLearn.load(), -1);
        // Every controller entry still being -1 shows that nothing was bound.
        for (auto& entry : processor.learnMap)
            EXPECT_EQ (entry.load(), -1);
        EXPECT_EQ (processor.apvts.getRawParameterValue ("out")->load(), before);

        window.clearContentComponent();
    }

    // Tells the processor its editor is going before the editor is freed.
    processor.editorBeingDeleted (owned.get());
    owned.reset();
}
} // namespace
