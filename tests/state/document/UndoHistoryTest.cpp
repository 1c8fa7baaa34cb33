// Undo and redo over snapshots of the comparison key: what a checkpoint records, the 64-step
// limit, the redo chain, and the four performance parameters that undo and redo leave alone.

#include "support/ProcessorTestAccess.h"
#include "DocumentKit.h"

#include <gtest/gtest.h>

namespace
{
using namespace documentkit;

struct UndoHistory : ::testing::Test
{
    QuillonAudioProcessor p { Edition::instrument };

    void changeReverb (float v)
    {
        setParam (p, "reverb", v);
        p.checkpoint();
    }
};

TEST_F (UndoHistory, CheckpointsRecordChangesOnly)
{
    p.checkpoint();
    EXPECT_TRUE (p.undoStack.empty()); // the first only marks where the history starts

    const float before = param (p, "reverb");
    changeReverb (0.2f);
    ASSERT_EQ (p.undoStack.size(), 1u);

    p.checkpoint(); // nothing changed
    EXPECT_EQ (p.undoStack.size(), 1u);

    // Neither the theme nor the locks are steps of their own.
    p.setTheme (4);
    p.setLock (2, true);
    p.checkpoint();
    EXPECT_EQ (p.undoStack.size(), 1u);

    // Another preset row with the same state is one.
    ProcessorTestAccess::model (p).presetIndex = 0;
    p.checkpoint();
    EXPECT_EQ (p.undoStack.size(), 2u);

    const int counter = p.stateCounter.load();
    ASSERT_TRUE (p.undo());
    EXPECT_EQ (p.presetIndex, 1);
    ASSERT_TRUE (p.undo());
    EXPECT_EQ (param (p, "reverb"), before);
    EXPECT_EQ (p.stateCounter.load(), counter + 2);
    EXPECT_EQ (p.theme, 4); // kept
    EXPECT_TRUE (p.locks[2]);
    EXPECT_FALSE (p.undo());
}

TEST_F (UndoHistory, KeepsTheLatestSixtyFourSteps)
{
    p.checkpoint();
    for (int i = 1; i <= 65; ++i)
        changeReverb ((float) i / 100.0f);

    ASSERT_EQ (p.undoStack.size(), (size_t) QuillonAudioProcessor::maxUndoSteps);

    for (int i = 0; i < QuillonAudioProcessor::maxUndoSteps; ++i)
        ASSERT_TRUE (p.undo());
    EXPECT_FALSE (p.undo());
    EXPECT_FLOAT_EQ (param (p, "reverb"), 0.01f); // the state before the first change is gone
    EXPECT_EQ (p.redoStack.size(), (size_t) QuillonAudioProcessor::maxUndoSteps);
}

TEST_F (UndoHistory, UndoRecordsAnUncheckpointedChangeForRedo)
{
    p.checkpoint();
    const float before = param (p, "reverb");
    setParam (p, "reverb", 0.7f); // no checkpoint in between

    ASSERT_TRUE (p.undo());
    EXPECT_EQ (param (p, "reverb"), before);
    ASSERT_TRUE (p.redo());
    EXPECT_FLOAT_EQ (param (p, "reverb"), 0.7f);
    EXPECT_FALSE (p.redo());

    // A new change after an undo ends the redo chain.
    ASSERT_TRUE (p.undo());
    changeReverb (0.3f);
    EXPECT_TRUE (p.redoStack.empty());
    EXPECT_FALSE (p.redo());
}

TEST_F (UndoHistory, NothingToUndoChangesNothing)
{
    p.checkpoint();
    const auto key = p.compareKey();
    const auto snapshot = p.currentSnapshot;

    EXPECT_FALSE (p.undo());
    EXPECT_FALSE (p.redo());
    EXPECT_TRUE (p.undoStack.empty());
    EXPECT_TRUE (p.redoStack.empty());
    EXPECT_EQ (p.currentSnapshot, snapshot);
    EXPECT_EQ (p.compareKey(), key);
}

TEST_F (UndoHistory, PerformanceParametersStayThroughUndoAndRedo)
{
    const char* const kept[] { "tempo", "build", "preview", "midiOnly" };

    p.checkpoint();
    changeReverb (0.2f);
    changeReverb (0.6f);

    // Played with since: none of these is a step, and none goes back or forward.
    const float now[] { 150.0f, 0.8f, 1.0f, 1.0f };
    for (size_t i = 0; i < 4; ++i)
        setParam (p, kept[i], now[i]);

    ASSERT_TRUE (p.undo());
    EXPECT_FLOAT_EQ (param (p, "reverb"), 0.2f);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ (param (p, kept[i]), now[i]) << kept[i];

    const float later[] { 70.0f, 0.1f, 0.0f, 0.0f };
    for (size_t i = 0; i < 4; ++i)
        setParam (p, kept[i], later[i]);

    ASSERT_TRUE (p.redo());
    EXPECT_FLOAT_EQ (param (p, "reverb"), 0.6f);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ (param (p, kept[i]), later[i]) << kept[i];

    ASSERT_TRUE (p.undo());
    ASSERT_TRUE (p.undo());
    for (size_t i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ (param (p, kept[i]), later[i]) << kept[i];
}

TEST_F (UndoHistory, ModelChangesComeBackToo)
{
    p.checkpoint();
    const auto original = p.compareKey();

    p.setHits ({ modelkit::hitAt (0.0), modelkit::hitAt (3.0) });
    p.randomiseChops (4);
    p.applyLaneShape (ql::laneReverb, 3);
    p.loadBuiltin (1, 20);
    p.checkpoint();
    const auto edited = p.compareKey();

    ASSERT_TRUE (p.undo());
    EXPECT_EQ (p.compareKey(), original);
    EXPECT_EQ (p.customPattern, nullptr);
    EXPECT_EQ (p.chopPattern, nullptr);
    EXPECT_EQ (p.slotSamples[1], nullptr);

    ASSERT_TRUE (p.redo());
    EXPECT_EQ (p.compareKey(), edited);
    EXPECT_NE (p.slotSamples[1], nullptr);
}

TEST_F (UndoHistory, RedoSurvivesWhatTheReaderCompletes)
{
    // A hit-rate lane without a line comes back drawn from its rate range: the restored state
    // is not the snapshot's text, and must not count as a new change.
    ProcessorTestAccess::model (p).laneDrawn[ql::laneHitRate] = false;
    p.checkpoint();
    changeReverb (0.2f);

    ASSERT_TRUE (p.undo());
    p.checkpoint();
    EXPECT_EQ (p.redoStack.size(), 1u);
    ASSERT_TRUE (p.redo());
    EXPECT_FLOAT_EQ (param (p, "reverb"), 0.2f);
}

TEST_F (UndoHistory, SnapshotRowsOutsideTheListSelectTheLastRow)
{
    ProcessorTestAccess::model (p).presetIndex = 9999;
    p.checkpoint();
    ProcessorTestAccess::model (p).presetIndex = 0;
    p.checkpoint();

    ASSERT_TRUE (p.undo());
    EXPECT_EQ (p.presetIndex, (int) p.presetList.size() - 1);
}
} // namespace
