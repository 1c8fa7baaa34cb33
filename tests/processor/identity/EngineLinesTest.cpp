// The engines' long lines as the processor prepares and grows them: only the engines an edition
// renders with are prepared, the lines reach what the settings and tempo need, and a setting or
// chop pattern that reaches further grows them on the message thread before it plays.

#include "support/JuceEnvironment.h"

#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using Edition = QuillonAudioProcessor::Edition;

void setChoice (QuillonAudioProcessor& p, const char* id, int index)
{
    auto* parameter = p.apvts.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) index));
}
} // namespace

TEST (EngineLines, EachEditionPreparesTheEnginesItRendersWith)
{
    for (const auto edition : { Edition::instrument, Edition::effect })
    {
        QuillonAudioProcessor p (edition);
        p.prepareToPlay (48000.0, 512);
        const bool effect = edition == Edition::effect;

        EXPECT_TRUE (p.getEngine (0).isPrepared());
        EXPECT_EQ (p.getEngine (1).isPrepared(), effect); // the instrument never renders the second
        EXPECT_EQ (p.getEngine (0).lineSpans().input, effect);

        // The start-up state: the echo at its dotted eighth, nothing that reads the ring.
        const auto& spans = p.getEngine (0).lineSpans();
        EXPECT_GE (spans.echoSeconds, 0.75 * 60.0 / 126.0);
        EXPECT_LT (spans.echoSeconds, 1.0);
        EXPECT_EQ (spans.captureSeconds, 0.0);
    }
}

TEST (EngineLines, SettingsThatReachFurtherGrowTheLinesBeforeTheyPlay)
{
    QuillonAudioProcessor p (Edition::effect);
    p.prepareToPlay (48000.0, 512);

    setChoice (p, "echoTime", 5); // 1/2: two beats
    setChoice (p, "tapeStop", 4); // 8 beats: the stop reads up to 4 beats back
    for (int e = 0; e < 2; ++e)
    {
        const auto& spans = p.getEngine (e).lineSpans();
        EXPECT_GE (spans.echoSeconds, 2.0 * 60.0 / 126.0) << e;
        EXPECT_GE (spans.captureSeconds, 4.0 * 60.0 / 126.0) << e;
        EXPECT_LT (spans.captureSeconds, ql::LineSpans::fullCaptureSeconds) << e;
    }

    // A reverse on the chop pattern reads the whole ring: it is there before the pattern plays.
    auto chops = std::make_shared<ql::ChopPattern>();
    chops->steps.resize (16);
    chops->steps[4].rows[2] = 7;
    p.setChopPattern (chops);
    EXPECT_EQ (p.getEngine (0).lineSpans().captureSeconds, ql::LineSpans::fullCaptureSeconds);
    EXPECT_EQ (p.getEngine (1).lineSpans().captureSeconds, ql::LineSpans::fullCaptureSeconds);

    // Lines never shrink while prepared; a new prepareToPlay sizes them afresh.
    p.setChopPattern (nullptr);
    setChoice (p, "tapeStop", 0);
    EXPECT_EQ (p.getEngine (0).lineSpans().captureSeconds, ql::LineSpans::fullCaptureSeconds);
    p.prepareToPlay (48000.0, 512);
    EXPECT_EQ (p.getEngine (0).lineSpans().captureSeconds, 0.0);
}

TEST (EngineLines, AutomationOnAHostThreadGrowsTheLinesAtTheNextCheck)
{
    QuillonAudioProcessor p (Edition::effect);
    p.prepareToPlay (48000.0, 512);
    const auto before = p.getEngine (0).lineSpans();

    // Hosts set parameters on threads of their own: no lines are made there.
    std::thread host ([&p] {
        auto* echoTime = p.apvts.getParameter ("echoTime");
        echoTime->setValueNotifyingHost (echoTime->convertTo0to1 (5.0f)); // 1/2: two beats
    });
    host.join();
    EXPECT_EQ (p.getEngine (0).lineSpans().echoSeconds, before.echoSeconds);

    p.checkLineReach(); // what the timer runs on the message thread
    for (int e = 0; e < 2; ++e)
        EXPECT_GE (p.getEngine (e).lineSpans().echoSeconds, 2.0 * 60.0 / 126.0) << e;
}

TEST (EngineLines, ACheckThatFindsTheLinesLongEnoughLeavesTheModelLockAlone)
{
    QuillonAudioProcessor p (Edition::effect);
    p.prepareToPlay (48000.0, 512);
    p.checkLineReach();

    // Held here as a block being rendered holds it. A check that took the lock with nothing to
    // grow would, four times a second, make the blocks that come meanwhile render nothing of
    // the build (a render that depends on timing); here it would wait for ever.
    const juce::SpinLock::ScopedLockType rendering (p.getModelLock());
    p.checkLineReach();
    EXPECT_TRUE (p.getEngine (0).isPrepared());
}
