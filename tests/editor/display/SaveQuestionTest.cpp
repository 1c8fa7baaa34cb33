// The real "Save your changes?" question: stepping past an edited preset opens it on screen, over
// the plug-in's window, with its three answers; "Cancel" keeps the edit and the preset, "Don't
// save" switches.

#include "support/DisplayEnvironment.h"
#include "support/EditorKit.h"

#include <gtest/gtest.h>

namespace
{
TEST (SaveQuestionOnScreen, StepAsksAndTheAnswerDecides)
{
    // Each pair holds the code the question exits with and whether the preset should then change;
    // with the answers in the header, 0 stands for Cancel and 2 for Don't save.
    for (const auto& [result, switches] : { std::pair { 0, false }, std::pair { 2, true } })
    {
        SCOPED_TRACE (result);
        editorkit::EditorFixture f;
        auto& p = f.processor();
        auto& bar = EditorTestAccess::presetBar (f.editor());
        ASSERT_TRUE (p.applyPreset (4));
        // The reverb is moved to the far side of 0.5 from its stored value, so preset 4 is edited
        // whatever it holds, and stepping must ask first.
        f.setParameter ("reverb", p.apvts.getRawParameterValue ("reverb")->load() > 0.5f ? 0.1f : 0.9f);

        // The window stands away from the screen's middle.
        f.editor().setTopLeftPosition (70, 240);
        f.editor().addToDesktop (0);
        f.editor().setVisible (true);

        // The question has to be modal as soon as step returns, with no message pumping in
        // between.
        bar.step (1);
        auto* question = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
        ASSERT_NE (question, nullptr) << "the question is up";
        EXPECT_TRUE (question->isOnDesktop());
        const auto centre = question->getScreenBounds().getCentre(), windowCentre = f.editor().getScreenBounds().getCentre();
        EXPECT_LE (std::abs (centre.x - windowCentre.x), 2) << centre.toString() << " " << windowCentre.toString();
        EXPECT_LE (std::abs (centre.y - windowCentre.y), 2) << centre.toString() << " " << windowCentre.toString();
        EXPECT_EQ (question->getName(), "Save your changes?");
        juce::StringArray buttons;
        for (auto* child : question->getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                buttons.add (button->getButtonText());
        EXPECT_EQ (buttons, juce::StringArray ({ "Save", "Don't save", "Cancel" }));

        // A SafePointer goes null once its component is deleted, so the pump can wait for the
        // self-deletion without touching freed memory.
        juce::Component::SafePointer<juce::Component> window (question);
        question->exitModalState (result);
        EXPECT_TRUE (testaudio::pumpUntil ([&] { return window == nullptr; })) << "the question deletes itself";

        // The lock is held while presetIndex, compareKey and savedKey are read together.
        const auto lock = p.lockState();
        EXPECT_EQ (p.presetIndex, switches ? 5 : 4);
        // A compareKey that differs from savedKey means an edit is still pending: it stays after
        // result 0 and is gone after 2.
        EXPECT_EQ (p.compareKey() != p.savedKey, ! switches) << "the edit stays unless it was dropped on purpose";
    }
}
} // namespace
