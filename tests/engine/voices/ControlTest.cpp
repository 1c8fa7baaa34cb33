#include "EngineTestKit.h"

#include <gtest/gtest.h>

using namespace enginetest;

namespace
{
/** Renders a held tail (build position frozen at holdBeat) of one DC voice; returns the output. */
juce::AudioBuffer<float> heldTail (float lfoDepth, double holdBeat)
{
    ql::Engine e;
    e.prepare (48000.0, 512);
    auto s = neutralSettings();
    s.lfoDepth = lfoDepth;
    s.lfoSync = true;
    s.lfoShape = 4;                     // "Saw Up"
    s.lfoTarget = 0;                    // Volume
    s.lfoFrom = s.lfoTo = 2.0f / 9.0f;  // "1/4": one cycle a beat
    s.pattern = 20;

    const auto dc = makeConstant (96000, 0.25f);
    e.setSample (0, dc);
    ql::Hit h;
    h.length = 1.0;
    ql::EngineTestAccess::startVoice (e, *dc, h, 0, 0.0f, 0.0f, 0.0f, 1.0f, 1.0 / 24000.0, s.slots[0]);
    e.holdPos = holdBeat;

    return render (e, s, neutralLanes(), 16384, 512, 120.0, 0.0, false);
}
} // namespace

TEST (EngineControl, SyncedGlobalLfoHoldsStillOnAHeldTail)
{
    const auto held = heldTail (1.0f, 1.3);
    const auto plain = heldTail (0.0f, 1.3);

    // Past the ramps and the look-ahead the tail is flat: no sawtooth at the chunk rate.
    const float* x = held.getReadPointer (0);
    const float* y = plain.getReadPointer (0);
    float lo = x[4000], hi = x[4000];
    for (int i = 4000; i < 16384; ++i)
    {
        lo = std::min (lo, x[i]);
        hi = std::max (hi, x[i]);
    }

    EXPECT_GT (y[8000], 0.01f);
    EXPECT_LT (hi - lo, 1.0e-4f * std::abs (hi));
    // Saw Up at phase 0.3 of its cycle: gain 1 - (1 - 0.3) = 0.3.
    EXPECT_NEAR (x[8000] / y[8000], 0.3f, 1.0e-3f);
}

TEST (EngineControl, BuildAmountFollowsLineKnobAndLfo)
{
    struct Case
    {
        bool macroMode;
        float build;
        bool lfoOn;
        double beat;
        float expected;
    };

    // Line rising 0..1 over a one-bar build; lane-0 LFO Saw Up at one cycle a beat with depth 1.
    const Case cases[] = {
        { false, 0.0f, false, 2.0, 0.5f },
        { true, 0.3f, false, 2.0, 0.3f },
        { true, 0.8f, true, 2.5, 0.4f },
        { false, 0.0f, true, 1.25, 0.3125f * 0.25f },
    };

    for (const auto& c : cases)
    {
        ql::Engine e;
        e.prepare (48000.0, 512);
        auto s = neutralSettings();
        s.macroMode = c.macroMode;
        s.build = c.build;
        auto& lfo = s.laneLfos[ql::laneBuild];
        lfo.on = c.lfoOn;
        lfo.depth = 1.0f;
        lfo.shape = 4;
        lfo.rate = 2.0f / 9.0f;
        auto lanes = neutralLanes();
        for (int i = 0; i < ql::laneResolution; ++i)
            lanes.curves[ql::laneBuild][(size_t) i] = (float) i / 1023.0f;

        render (e, s, lanes, 1, 1, 120.0, c.beat);
        EXPECT_NEAR (e.liveBuild, c.expected, 1e-3f) << c.beat;
    }
}

TEST (EngineControl, GateLaneAndHitLengthSetTheVoiceGate)
{
    // Gate knob 1 with the Gate lane on at 1: gate amount 1, so a quarter-note hit releases after
    // 0.45 of its length; with the lane off the knob does nothing.
    for (bool laneOn : { true, false })
    {
        ql::Engine e;
        e.prepare (48000.0, 512);
        auto s = neutralSettings();
        s.gate = 1.0f;
        auto lanes = neutralLanes();
        lanes.on[ql::laneGate] = laneOn;
        lanes.curves[ql::laneGate].fill (1.0f);
        e.setSample (0, makeBurst (48000));

        render (e, s, lanes, 32, 32);
        ASSERT_EQ (e.activeVoiceCount(), 1);
        EXPECT_NEAR (ql::EngineTestAccess::voices (e)[0].gateSamples, laneOn ? 0.45 * 24000.0 : 1.0e12, 1e-3);
    }
}

TEST (EngineControl, ChopPitchRowAndEndFillChangeTheReadRate)
{
    struct Case
    {
        int endFill;
        bool pitchRow;
        double beat;
        double expectedStep;
    };

    // 4-beat build without drop gap: end fill 2 plays the last bar's first half up, second half down.
    const Case cases[] = {
        { 2, true, 0.1, 2.0 }, { 2, true, 2.1, 0.5 }, { 2, false, 2.1, 1.0 }, { 0, true, 2.1, 1.0 },
    };

    for (const auto& c : cases)
    {
        ql::Engine e;
        e.prepare (48000.0, 512);
        auto s = neutralSettings();
        s.endFill = c.endFill;
        s.chopRow[1] = c.pitchRow;
        const auto sample = makeBurst (96000);
        e.setSample (0, sample);
        ql::Hit h;
        h.length = 4.0;
        auto& v = ql::EngineTestAccess::startVoice (e, *sample, h, 0, 0.0f, 0.0f, 0.0f, 1.0f, 1.0 / 24000.0, s.slots[0]);
        s.pattern = 21; // "Steady Offbeat": no hit at the rendered positions
        const double before = v.pos;

        render (e, s, neutralLanes(), 32, 32, 120.0, c.beat);
        EXPECT_NEAR ((ql::EngineTestAccess::voices (e)[0].pos - before) / 32.0, c.expectedStep, 1e-9) << c.endFill << c.pitchRow << c.beat;
    }
}

TEST (EngineControl, ChopStepThresholdGatesThePitchAction)
{
    for (float glitch : { 0.0f, 0.49f, 0.5f, 1.0f })
    {
        ql::Engine e;
        e.prepare (48000.0, 512);
        auto s = neutralSettings();
        s.glitch = glitch; // the Chop lane is undrawn: chop amount = glitch x build amount (1)

        auto chops = std::make_shared<ql::ChopPattern>();
        chops->bars = 1;
        chops->steps.resize (16);
        chops->steps[0].rows[1] = 6; // "Pitch +12"
        chops->steps[0].threshold = 0.5f;
        e.setChopPattern (chops);

        const auto sample = makeBurst (96000);
        e.setSample (0, sample);
        ql::Hit h;
        h.length = 4.0;
        ql::EngineTestAccess::startVoice (e, *sample, h, 0, 0.0f, 0.0f, 0.0f, 1.0f, 1.0 / 24000.0, s.slots[0]);
        s.pattern = 21;

        render (e, s, neutralLanes(), 32, 32, 120.0, 0.01);
        EXPECT_NEAR (ql::EngineTestAccess::voices (e)[0].pos / 32.0, glitch >= 0.5f ? 2.0 : 1.0, 1e-9) << glitch;
    }
}
