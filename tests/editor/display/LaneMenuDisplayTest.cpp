// The lane menu as the user meets it: a real pop-up menu over the lane editor in a window,
// dismissed, and a line saved through the real name dialog.

#include "support/DisplayEnvironment.h"
#include "support/TempHome.h"

#include "editor/CurveEditor.h"
#include "processor/PluginProcessor.h"
#include "ui/Look.h"

#include <gtest/gtest.h>

namespace
{
TEST (LaneMenuOnScreen, OpensDismissesAndSavesALineThroughTheNameDialog)
{
    testaudio::TempHome home;
    QuillonAudioProcessor processor (QuillonAudioProcessor::Edition::instrument);
    ui::Look look (0);
    CurveEditor editor (processor);
    editor.setLookAndFeel (&look);
    editor.setSize (1248, 520);
    int changes = 0;
    editor.onChange = [&] { ++changes; };

    juce::DocumentWindow window ("Lanes", juce::Colours::black, juce::DocumentWindow::allButtons);
    window.setContentNonOwned (&editor, true);
    window.setVisible (true);
    ASSERT_TRUE (editor.isShowing());

    const int before = juce::Desktop::getInstance().getNumComponents();
    editor.showLaneMenu();
    EXPECT_TRUE (testaudio::pumpUntil ([&] { return juce::Desktop::getInstance().getNumComponents() > before; }))
        << "a menu window opens";
    EXPECT_EQ (changes, 0) << "nothing answers while it is open";

    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    EXPECT_TRUE (testaudio::pumpUntil ([&] { return changes == 1; })) << "dismissal refreshes the lane editor";

    // "Save this line..." opens the name dialog proposing the lane's name; Save writes the line.
    {
        const auto lock = processor.lockState();
        processor.setSelectedLane (ql::laneBuild);
    }
    editor.laneMenuChosen (ql::laneBuild, {}, 200);
    auto* dialog = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getTextEditorContents ("name"), "Dry/Wet line");
    dialog->getTextEditor ("name")->setText ("  On screen ");
    juce::Component::SafePointer<juce::Component> open (dialog);
    dialog->exitModalState (1);
    EXPECT_TRUE (testaudio::pumpUntil ([&] { return open == nullptr; }));

    const auto saved = QuillonAudioProcessor::userParts ("Lines");
    ASSERT_EQ (saved.size(), 1);
    EXPECT_EQ (saved[0].getFileName(), "On screen.xml");

    window.clearContentComponent();
    editor.setLookAndFeel (nullptr);
}
} // namespace
