// The PATTERN page's windows as the user meets them: the big pattern editor (opened from the
// page, always on top, one per page, following the page, and closed through its close button
// without deleting itself inside its own handler) and IMPORT's real file chooser.

#include "support/DisplayEnvironment.h"
#include "support/TempHome.h"

#include "editor/ChopBigWindow.h"
#include "editor/PatternPage.h"
#include "processor/PluginProcessor.h"
#include "ui/Look.h"

#include <gtest/gtest.h>

namespace
{
TEST (BigEditorWindow, OpensOnTopOnceFollowsThePageAndClosesLater)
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
    EXPECT_TRUE (window->isAlwaysOnTop());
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
