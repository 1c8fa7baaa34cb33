// The window's 33 ms tick: meters with hold and decay, undo checkpoints, the lane views told of
// parameter changes, the time step, live knob arcs while the build plays, and a host state that
// editors leave alone.

#include "support/EditorKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using editorkit::Edition;
using editorkit::EditorFixture;
using Access = EditorTestAccess;

TEST (EditorTimer, MetersHoldAndDecay)
{
    EditorFixture f;
    auto& e = f.editor();
    auto& p = f.processor();
    e.showPage (QuillonAudioProcessorEditor::pageFx);

    p.compReduction = 12.0f;
    p.limiterReduction = 3.0f;
    f.tick();
    EXPECT_FLOAT_EQ (Access::compHold (e), 12.0f);
    EXPECT_FLOAT_EQ (Access::limiterHold (e), 3.0f);
    EXPECT_EQ (p.compReduction.load(), 0.0f) << "read and cleared";
    EXPECT_FLOAT_EQ (Access::fxPage (e).compMeter, 12.0f);
    EXPECT_FLOAT_EQ (Access::fxPage (e).limMeter, 3.0f);

    // A larger reading replaces the hold at once; a smaller one leaves it falling.
    p.limiterReduction = 6.0f;
    f.tick();
    EXPECT_FLOAT_EQ (Access::limiterHold (e), 6.0f);
    p.limiterReduction = 1.0f;
    f.tick();
    EXPECT_FLOAT_EQ (Access::limiterHold (e), 6.0f * 0.92f);

    // 12 dB with nothing new falls below 1 dB after 30 ticks, about a second (two have passed).
    f.tick (27);
    EXPECT_GE (Access::compHold (e), 1.0f);
    f.tick();
    EXPECT_LT (Access::compHold (e), 1.0f);
    EXPECT_FLOAT_EQ (Access::fxPage (e).compMeter, Access::compHold (e));

    // Readings that are not numbers leave the hold as it was.
    const float held = Access::compHold (e);
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -5.0f })
    {
        p.compReduction = bad;
        f.tick();
        EXPECT_FLOAT_EQ (Access::compHold (e), held * 0.92f) << bad;
        Access::compHold (e) = held;
    }
}

/** Undo steps recorded so far. */
size_t undoSteps (QuillonAudioProcessor& p)
{
    const auto lock = p.lockState();
    return p.undoStack.size();
}

TEST (EditorTimer, CheckpointEveryTwelveTicksButNeverWhileAButtonIsHeld)
{
    EditorFixture f;
    auto& p = f.processor();
    f.tick (11); // the first checkpoint after opening: twelve ticks with the constructor's
    const auto start = undoSteps (p);

    // An edit is recorded at the twelfth tick after the previous checkpoint.
    f.setParameter ("reverb", 0.25f);
    f.tick (11);
    EXPECT_EQ (undoSteps (p), start);
    f.tick();
    EXPECT_EQ (undoSteps (p), start + 1);

    // A drag of ten seconds records nothing until the button goes up; then the first tick does.
    f.buttonHeld = true;
    f.setParameter ("reverb", 0.5f);
    f.tick (300);
    f.setParameter ("reverb", 0.75f);
    f.tick (3);
    EXPECT_EQ (undoSteps (p), start + 1);
    f.buttonHeld = false;
    f.tick();
    EXPECT_EQ (undoSteps (p), start + 2);
    EXPECT_EQ (Access::ticksSinceCheckpoint (f.editor()), 0);
}

TEST (EditorTimer, ATickWritesTheStateOutOnlyAtACheckpointAndThenOnce)
{
    EditorFixture f;
    auto& p = f.processor();
    auto& bar = Access::presetBar (f.editor());
    f.tick (11);
    const float reverb = p.plainValueOf ("reverb");
    ASSERT_FALSE (bar.titleText().endsWith (" *"));

    // Between checkpoints a tick builds no key; a checkpoint builds one, which the preset bar's
    // mark of unsaved edits is read from.
    for (const float value : { 0.25f, reverb })
    {
        f.setParameter ("reverb", value);
        const int keys = p.keysBuilt.load();
        f.tick (11);
        EXPECT_EQ (p.keysBuilt.load(), keys) << value;
        f.tick();
        EXPECT_EQ (p.keysBuilt.load(), keys + 1) << value;
        EXPECT_EQ (bar.titleText().endsWith (" *"), value != reverb) << value;
        EXPECT_EQ (p.hasUnsavedChanges(), value != reverb) << value;
    }
}

TEST (EditorTimer, LaneViewsHearOfEachWatchedParameterOnce)
{
    testaudio::TempHome home;
    QuillonAudioProcessor p (Edition::instrument);
    const int before = p.lanesCounter.load();

    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditorIfNeeded());
        auto& e = dynamic_cast<QuillonAudioProcessorEditor&> (*editor);
        e.stopTimer();
        EXPECT_EQ (p.lanesCounter.load(), before + 1) << "opening the window";

        for (int i = 0; i < 5; ++i)
            e.timerCallback();
        EXPECT_EQ (p.lanesCounter.load(), before + 1) << "nothing moved";

        // Tape stop, a BOMBER target, a lane switch: each a change the lane views paint.
        int expected = before + 1;
        for (const auto& [id, plain] : { std::pair { "tapeStop", 2.0f }, { "tk_hi_reverb", 0.3f }, { "on_pan", 1.0f } })
        {
            auto* parameter = p.apvts.getParameter (id);
            ASSERT_NE (parameter, nullptr) << id;
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
            e.timerCallback();
            EXPECT_EQ (p.lanesCounter.load(), ++expected) << id;
            e.timerCallback();
            EXPECT_EQ (p.lanesCounter.load(), expected) << id << " once";
        }

        // Two watched values that move in opposite directions still count.
        auto* a = p.apvts.getParameter ("hitFrom");
        auto* b = p.apvts.getParameter ("hitTo");
        a->setValueNotifyingHost (a->getValue() + 0.125f);
        b->setValueNotifyingHost (b->getValue() - 0.125f);
        e.timerCallback();
        EXPECT_EQ (p.lanesCounter.load(), ++expected);

        // A parameter no lane view paints from moves nothing.
        auto* reverbSize = p.apvts.getParameter ("revSize");
        reverbSize->setValueNotifyingHost (0.9f);
        e.timerCallback();
        EXPECT_EQ (p.lanesCounter.load(), expected);

        p.editorBeingDeleted (editor.get());
    }
}

TEST (EditorTimer, TimeStepIsClamped)
{
    EditorFixture f;
    f.play (8.0); // a running build keeps the animation moving
    auto& animation = Access::animation (f.editor());
    const auto step = [&] (double ms)
    {
        const double before = animation.clock;
        f.tick (1, ms);
        return animation.clock - before;
    };
    EXPECT_NEAR (step (33.0), 0.033, 1.0e-9);
    EXPECT_NEAR (step (5000.0), 0.2, 1.0e-9) << "a stall";
    EXPECT_EQ (step (-400.0), 0.0) << "a clock going back";
    EXPECT_NEAR (step (33.0), 0.033, 1.0e-9);
}

TEST (EditorTimer, ATipClosesWhileAMenuOrDialogIsOpen)
{
    EditorFixture f;
    auto& tips = Access::tooltipWindow (f.editor());
    tips.displayTip ({ 100, 100 }, "Bend range");
    ASSERT_TRUE (tips.isVisible());
    f.tick();
    EXPECT_TRUE (tips.isVisible()) << "nothing open: the tip stays";

    juce::Component menu; // what a menu or dialog does: it takes the modal state
    menu.enterModalState (false);
    ASSERT_EQ (juce::Component::getCurrentlyModalComponent(), &menu);
    f.tick();
    EXPECT_FALSE (tips.isVisible());
    menu.exitModalState (0);
}

TEST (EditorTimer, LiveArcsFollowTheBuildWhilePlaying)
{
    EditorFixture f;
    auto& e = f.editor();
    auto& knobs = Access::laneKnobs (e);
    const auto live = [] (ui::Knob& k) { return k.slider.getProperties().getWithDefault ("live", -1.0); };

    f.tick();
    for (auto& k : knobs)
        EXPECT_FALSE (k->slider.getProperties().contains ("live")) << k->name;

    f.setParameter ("hp", 0.0f); // the HP knob at the start of its travel
    f.play (16.0, 128.0, true, 4);
    ASSERT_TRUE (f.processor().isPlaying.load());
    f.tick();

    EXPECT_GE ((double) live (*knobs[0]), 0.0) << "Pitch";
    EXPECT_TRUE ((bool) knobs[0]->slider.getProperties()["liveBipolar"]);
    EXPECT_EQ ((double) live (*knobs[1]), 0.0) << "HP at zero travel";
    EXPECT_EQ ((double) live (*knobs[8]), -1.0) << "Output never shows one";

    f.play (16.0, 128.0, false, 2);
    ASSERT_FALSE (f.processor().isPlaying.load());
    f.tick();
    for (auto& k : knobs)
        EXPECT_FALSE (k->slider.getProperties().contains ("live")) << k->name;
    EXPECT_TRUE ((bool) knobs[0]->slider.getProperties()["liveBipolar"]) << "kept";
}

TEST (EditorTimer, EditorsComeTickAndGoWithoutChangingTheHostState)
{
    for (auto edition : { Edition::instrument, Edition::effect })
    {
        EditorFixture f (edition);
        f.close();
        juce::MemoryBlock before;
        f.processor().getStateInformation (before);

        for (int round = 0; round < 2; ++round)
        {
            f.reopen();
            for (int page = 0; page < QuillonAudioProcessorEditor::numPages; ++page)
            {
                f.editor().showPage (page);
                f.tick (6);
            }
            f.resize (1920, 1300);
            f.close();
        }

        juce::MemoryBlock after;
        f.processor().getStateInformation (after);
        EXPECT_EQ (after, before) << f.processor().getName();
    }
}
} // namespace
