/*
 * Drives the whole Engine with a stereo input buffer and no voices to check the effect chain
 * inside it. With every stage at rest the output must equal the input shifted by the lookahead.
 * With the limiter on, a driven square wave must stay under the ceiling.
 */
#include "EffectRig.h"

#include "engine/Engine.h"

#include <gtest/gtest.h>

using namespace ql;
using namespace ql::test;

namespace
{
/** Effect-edition settings with every effect and dynamics stage at rest. */
Settings effectEditionAtRest()
{
    Settings s;
    s.noVoices = true;
    s.autoGain = false;
    s.input = 1.0f;
    s.inputGateMix = 1.0f;
    s.voiceGateMix = 0.0f;
    s.compOn = false;
    s.limOn = false;
    return s;
}
} // namespace

TEST (EngineWithChain, EffectEditionAtRestPassesTheInputDelayedByTheLookahead)
{
    Engine engine;
    engine.prepare (48000.0, 512);
    const auto s = effectEditionAtRest();
    auto lanes = std::make_unique<Lanes>();
    // Every shaper band lane is set to 1, so a shaper curve leaves the level whole.
    for (auto& band : lanes->shaper)
        band.fill (1.0f);

    const int num = 4096;
    juce::AudioBuffer<float> input (2, num), out (2, num);
    for (int i = 0; i < num; ++i)
    {
        input.setSample (0, i, 0.5f * (float) std::sin (i * 0.05));
        input.setSample (1, i, 0.3f * (float) std::sin (i * 0.021));
    }
    engine.process (out, 0, num, 0.0, 120.0, true, s, *lanes, &input, 0.0);

    const int la = engine.lookahead;
    // 72 samples is 1.5 ms at 48 kHz.
    ASSERT_EQ (la, 72);
    for (int i = 0; i + la < num; ++i)
    {
        // Exact equality is required, because at rest nothing but the delay may touch the samples;
        // the first la output samples are not checked.
        ASSERT_FLOAT_EQ (out.getSample (0, i + la), input.getSample (0, i)) << i;
        ASSERT_FLOAT_EQ (out.getSample (1, i + la), input.getSample (1, i)) << i;
    }
}

TEST (EngineWithChain, LimiterHoldsTheCeilingThroughTheEngine)
{
    Engine engine;
    engine.prepare (44100.0, 512);
    auto s = effectEditionAtRest();
    s.limOn = true;
    s.ceiling = -3.0f;
    s.input = 2.0f;
    auto lanes = std::make_unique<Lanes>();

    const int num = 44100;
    juce::AudioBuffer<float> input (2, num), out (2, num);
    for (int i = 0; i < num; ++i)
        for (int ch = 0; ch < 2; ++ch)
            input.setSample (ch, i, (i / 50) % 2 == 0 ? 1.0f : -1.0f);
    for (int pos = 0; pos < num; pos += 441) // odd block size; the input is read from the same offset as out
        engine.process (out, pos, 441, pos * 2.0 / 44100.0, 120.0, true, s, *lanes, &input, 0.0);
    const float ceiling = std::pow (10.0f, -3.0f / 20.0f);
    EXPECT_LE (out.getMagnitude (0, 0, num), ceiling + 1e-6f);
    // The second half must stay above half the ceiling, so the limit is not met by silencing the
    // signal.
    EXPECT_GT (out.getMagnitude (0, num / 2, num / 2), 0.5f * ceiling);
}
