// The PATTERN page's windows as the user meets them: the big pattern editor (opened from the
// page, one per page, following the page, belonging to the plug-in's window and opening clear of
// its top strip, and closed through its close button without deleting itself inside its own
// handler), the MIDI drag's offer and IMPORT's real file chooser.

#include "support/DisplayEnvironment.h"
#include "support/EditorKit.h"
#include "support/TempHome.h"

#include "editor/ChopBigWindow.h"
#include "editor/DragMidiButton.h"
#include "editor/PatternPage.h"
#include "processor/PluginProcessor.h"
#include "ui/DesktopWindows.h"
#include "ui/Look.h"

#include <gtest/gtest.h>

namespace
{
TEST (BigEditorWindow, OpensOnceFollowsThePageAndClosesLater)
{
    testaudio::TempHome home;
    QuillonAudioProcessor processor (QuillonAudioProcessor::Edition::instrument);
    ui::Look look (2);
    auto page = std::make_unique<PatternPage> (processor);
    page->setLookAndFeel (&look);
    page->setSize (1248, 716);

    const int before = juce::Desktop::getInstance().getNumComponents();
    page->bigButton.triggerClick();
    ASSERT_TRUE (testaudio::pumpUntil ([&] { return page->getBigWindow() != nullptr; }));
    auto* window = page->getBigWindow();
    EXPECT_EQ (window->getName(), "Vellicor - big editor");
    EXPECT_FALSE (window->isAlwaysOnTop()) << "above its owner only, not above every application";
    EXPECT_TRUE (window->isOnDesktop());
    EXPECT_TRUE (window->isUsingNativeTitleBar());
    EXPECT_EQ (&window->getLookAndFeel(), &look);
    EXPECT_EQ (window->getContentComponent(), window->view);

    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    const auto size = ChopBigWindow::openingSize (display != nullptr ? &display->userArea : nullptr);
    EXPECT_EQ (window->getWidth(), size.x);
    EXPECT_EQ (window->getHeight(), size.y);
    const auto* constrainer = window->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 800);
    EXPECT_EQ (constrainer->getMaximumHeight(), 2400);

    // A second open, from the Hit Rate lane's corner, only raises the same window.
    page->getRateLane().onExpand();
    EXPECT_EQ (page->getBigWindow(), window);
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), before + 1);

    // The view reports edits to the page, and the page's refresh reaches the view.
    processor.apvts.getParameter ("seqMode")->setValueNotifyingHost (1.0f);
    page->refresh();
    EXPECT_TRUE (window->view->midiButton.getToggleState());
    EXPECT_TRUE (window->view->isTimerRunning());

    // The close button only posts the close: the window is still there when it returns.
    juce::Component::SafePointer<juce::Component> alive (window);
    window->closeButtonPressed();
    EXPECT_NE (alive, nullptr);
    EXPECT_TRUE (testaudio::pumpUntil ([&] { return alive == nullptr; }));
    EXPECT_EQ (page->getBigWindow(), nullptr);

    // A close posted after the page is gone does nothing; the page takes its window with it.
    page->openBig();
    ASSERT_NE (page->getBigWindow(), nullptr);
    alive = page->getBigWindow();
    page->getBigWindow()->closeButtonPressed();
    page->setLookAndFeel (nullptr);
    page.reset();
    EXPECT_EQ (alive, nullptr);
    testaudio::pumpUntil ([] { return false; });
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), before);
}

TEST (BigEditorWindow, BelongsToThePluginWindowAndLeavesItsTopStripClear)
{
    testaudio::TempHome home;
    QuillonAudioProcessor processor (QuillonAudioProcessor::Edition::instrument);
    ui::Look look (2);
    auto page = std::make_unique<PatternPage> (processor);
    page->setLookAndFeel (&look);
    page->setBounds (20, 40, 1248, 716);
    page->addToDesktop (0); // the plug-in's window
    page->setVisible (true);
    ASSERT_TRUE (testaudio::pumpUntil ([&] { return ui::isOnScreen (*page); }));

    page->openBig();
    auto* window = page->getBigWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (testaudio::windowProperty (testaudio::windowOf (*window), "WM_TRANSIENT_FOR"),
               std::vector<unsigned long> { testaudio::windowOf (*page) });

    // Beside the plug-in's window, or below its strip with room for the title bar: never over
    // its tabs and BIG button.
    const auto owner = page->getScreenBounds();
    const auto placed = window->getScreenBounds().withTrimmedTop (-ChopBigWindow::titleBarRoom);
    const auto strip = owner.withBottom (page->bigButton.getScreenBounds().getBottom());
    EXPECT_FALSE (placed.intersects (strip)) << placed.toString() << " over " << strip.toString();

    // It hides while the plug-in's window is off screen, and comes back with it.
    page->setVisible (false);
    ASSERT_TRUE (testaudio::pumpUntil ([&] { return ! ui::isOnScreen (*page); }));
    window->timerCallback();
    EXPECT_FALSE (window->isVisible());
    page->setVisible (true);
    ASSERT_TRUE (testaudio::pumpUntil ([&] { return ui::isOnScreen (*page); }));
    window->timerCallback();
    EXPECT_TRUE (window->isVisible());
    EXPECT_TRUE (window->isTimerRunning());

    // It goes with the editor.
    juce::Component::SafePointer<juce::Component> alive (window);
    page->setLookAndFeel (nullptr);
    page.reset();
    EXPECT_EQ (alive, nullptr);
}

TEST (MidiDragOut, OffersOnlyACopy)
{
    testaudio::TempHome home;
    QuillonAudioProcessor processor (QuillonAudioProcessor::Edition::instrument);
    DragMidiButton button (processor, true, "DRAG PATTERN TO YOUR MIDI");
    button.setSize (120, 40);
    button.addToDesktop (0);
    button.setVisible (true);
    const auto window = testaudio::windowOf (button);
    ASSERT_TRUE (testaudio::windowAtoms (window, "XdndActionList").contains ("XdndActionMove"));

    // Through the button's own drag seam: the file is written and the window offers a copy alone.
    editorkit::Gesture g (button, { 10.0f, 10.0f }, editorkit::left);
    g.dragTo ({ 40.0f, 10.0f });
    g.release();
    EXPECT_EQ (QuillonAudioProcessor::userFolder ("MIDI").getNumberOfChildFiles (juce::File::findFiles), 1);
    EXPECT_EQ (testaudio::windowAtoms (window, "XdndActionList"), juce::StringArray { "XdndActionCopy" });
    button.removeFromDesktop();
}

TEST (BigEditorWindow, EffectEditionTitle)
{
    testaudio::TempHome home;
    QuillonAudioProcessor processor (QuillonAudioProcessor::Edition::effect);
    PatternPage page (processor);
    page.openBig();
    ASSERT_NE (page.getBigWindow(), nullptr);
    EXPECT_EQ (page.getBigWindow()->getName(), "Vellicor FX - big editor");
    page.closeBig();
    EXPECT_EQ (page.getBigWindow(), nullptr);
}

TEST (ImportChooser, OpensARealChooserAndACancelChangesNothing)
{
    testaudio::TempHome home;
    QuillonAudioProcessor processor (QuillonAudioProcessor::Edition::instrument);
    ui::Look look;
    PatternPage page (processor);
    page.setLookAndFeel (&look);
    page.setSize (1248, 716);
    std::shared_ptr<const ql::NotePattern> before;
    {
        const auto lock = processor.lockState();
        before = processor.notePattern;
    }
    const float mode = processor.apvts.getRawParameterValue ("seqMode")->load();

    page.importButton.triggerClick(); // the click arrives through the message loop
    ASSERT_TRUE (testaudio::pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }));
    ASSERT_NE (page.getImportChooser(), nullptr);
    testaudio::cancelOpenFileChooser();
    {
        const auto lock = processor.lockState();
        EXPECT_EQ (processor.notePattern, before);
    }
    EXPECT_EQ (processor.apvts.getRawParameterValue ("seqMode")->load(), mode);
    page.setLookAndFeel (nullptr);
}
} // namespace
