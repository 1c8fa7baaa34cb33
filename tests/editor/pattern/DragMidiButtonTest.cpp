// The MIDI drag-out button: one file per gesture after 6 px, handed to the drag; none when the
// file cannot be written. And the PATTERN page's own button and roll.

#include "editor/DragMidiButton.h"
#include "editor/PatternPage.h"
#include "processor/PluginProcessor.h"
#include "state/UserFolders.h"
#include "support/EditorKit.h"
#include "support/ProcessorTestAccess.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace
{
// The real drag is replaced by startFileDrag, which records each file and checks that the button
// itself is the drag's source.
struct DragFixture : ::testing::Test
{
    testaudio::TempHome home;
    QuillonAudioProcessor processor { QuillonAudioProcessor::Edition::instrument };
    DragMidiButton button { processor, true, "DRAG PATTERN TO YOUR MIDI" };
    juce::Array<juce::File> dragged;

    DragFixture()
    {
        button.setSize (120, 40);
        // The model's presetIndex is written only while the state lock is held.
        const auto held = processor.lockState();
        ProcessorTestAccess::model (processor).presetIndex = -1; // named after "Init"
        button.startFileDrag = [this] (const juce::File& f, juce::Component& source)
        {
            EXPECT_EQ (&source, &button);
            dragged.add (f);
        };
    }
};

TEST_F (DragFixture, OneFilePerGestureFromSixPixels)
{
    {
        editorkit::Gesture g (button, { 10.0f, 10.0f }, editorkit::left);
        g.dragTo ({ 15.0f, 10.0f }); // 5 px
        EXPECT_TRUE (dragged.isEmpty());
        // From (10, 10) to (14, 14.5) the distance is √(16 + 20.25) ≈ 6.02, which rounds to 6, the
        // first distance that starts the drag.
        g.dragTo ({ 14.0f, 14.5f }); // 6.0 px once rounded
        ASSERT_EQ (dragged.size(), 1);
        g.dragTo ({ 60.0f, 10.0f });
        g.dragTo ({ 90.0f, 30.0f });
        g.release();
    }
    // Further moves and the release within the same gesture add no second file.
    EXPECT_EQ (dragged.size(), 1);
    EXPECT_TRUE (dragged[0].existsAsFile());
    EXPECT_EQ (dragged[0].getFileName(), "Vellicor Pattern Init.mid");

    editorkit::Gesture again (button, { 10.0f, 10.0f }, editorkit::left);
    again.dragTo ({ 30.0f, 10.0f });
    again.release();
    ASSERT_EQ (dragged.size(), 2);
    // The second file takes a "(2)" suffix instead of replacing the first, so the folder ends with
    // two files.
    EXPECT_EQ (dragged[1].getFileName(), "Vellicor Pattern Init(2).mid");
    EXPECT_EQ (dragged[0].getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 2);
}

TEST_F (DragFixture, NoFileNoDrag)
{
    // A plain file is put where the MIDI folder should be, so writing the MIDI file fails and no
    // drag may start.
    const auto folder = ql::libraryFolderForWriting ("MIDI");
    ASSERT_TRUE (folder.deleteRecursively());
    ASSERT_TRUE (folder.replaceWithText ("in the way"));

    editorkit::Gesture g (button, { 10.0f, 10.0f }, editorkit::left);
    g.dragTo ({ 40.0f, 10.0f });
    g.release();
    EXPECT_TRUE (dragged.isEmpty());
}

TEST (PatternPageSequencer, HoldsTheRollAndTheSequenceButton)
{
    testaudio::TempHome home;
    QuillonAudioProcessor processor (QuillonAudioProcessor::Edition::instrument);
    PatternPage page (processor);
    page.setSize (1280, 732);

    // The page's own button shows the sequence rather than the pattern, as the label, mode and
    // tooltip checks show.
    auto& drag = page.getDragMidi();
    EXPECT_EQ (drag.getLabel(), "DRAG MIDI");
    EXPECT_FALSE (drag.isPatternMode());
    EXPECT_EQ (drag.getTooltip(), "Drag the sequence into your DAW as a MIDI clip (root = C3)");
    EXPECT_TRUE (drag.isVisible());
    EXPECT_EQ (drag.getWidth(), 76);

    auto& roll = page.getSeqEditor();
    EXPECT_TRUE (roll.isVisible());
    EXPECT_GT (roll.getWidth(), 100);
    EXPECT_GT (roll.getHeight(), 100);
    EXPECT_EQ (roll.snap, 0.25);
    EXPECT_TRUE (page.getLocalBounds().contains (roll.getBounds()));
    // The roll must fit inside the page without covering the drag button.
    EXPECT_FALSE (roll.getBounds().intersects (drag.getBounds()));
}
} // namespace
