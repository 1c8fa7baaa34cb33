// Saving a preset from the keyboard in a real window: Ctrl+S opens the name dialog over the
// plug-in's window with the name ready to be typed over, and Return saves what was typed.

#include "support/DisplayEnvironment.h"
#include "support/EditorKit.h"
#include "support/XKeyboard.h"

#include <gtest/gtest.h>

namespace
{
/** The editor as the top window of its own on the display, away from the screen's centre, with
    the keyboard as after a click into it. */
void showOffCentre (QuillonAudioProcessorEditor& editor)
{
    editor.setTopLeftPosition (70, 240);
    editor.addToDesktop (0);
    editor.setVisible (true);
    editor.grabKeyboardFocus();
}

TEST (SaveNameDialogOnScreen, CtrlSTypeReturnSavesTheTypedName)
{
    editorkit::EditorFixture f (QuillonAudioProcessor::Edition::instrument, 1200, 760);
    auto& p = f.processor();
    auto& editor = f.editor();
    ASSERT_TRUE (p.applyPreset (5));
    f.setParameter ("reverb", p.apvts.getRawParameterValue ("reverb")->load() > 0.5f ? 0.1f : 0.9f);
    showOffCentre (editor);
    ASSERT_TRUE (testaudio::pumpUntil ([&] { return editor.hasKeyboardFocus (true); }));

    ASSERT_TRUE (xkeyboard::press (editor, 's', true));
    ASSERT_TRUE (xkeyboard::pumpUntil (editor, [] { return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()) != nullptr; }));
    auto* dialog = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    EXPECT_EQ (dialog->getName(), "Save preset");

    // Over the plug-in's window, not the screen's middle.
    const auto centre = dialog->getScreenBounds().getCentre(), windowCentre = editor.getScreenBounds().getCentre();
    EXPECT_LE (std::abs (centre.x - windowCentre.x), 2) << centre.toString() << " " << windowCentre.toString();
    EXPECT_LE (std::abs (centre.y - windowCentre.y), 2) << centre.toString() << " " << windowCentre.toString();

    ASSERT_TRUE (xkeyboard::type (*dialog, "my build"));
    EXPECT_TRUE (xkeyboard::pumpUntil (editor, [&] { return dialog->getTextEditorContents ("name") == "my build"; }))
        << dialog->getTextEditorContents ("name");
    ASSERT_TRUE (xkeyboard::press (*dialog, xkeyboard::returnKey));
    ASSERT_TRUE (xkeyboard::pumpUntil (editor, [&] { return p.getCurrentPresetName() == "my build"; })) << p.getCurrentPresetName();
    EXPECT_FALSE (p.hasUnsavedChanges());
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
}
} // namespace
