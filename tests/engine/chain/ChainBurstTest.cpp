// One bad stretch of input (not a number, infinite, or absurdly large) must neither poison the
// effect edition for ever nor silence it: the input is silence there, and every stage after it
// comes back to what it would have played had the stretch been silent.

#include "ChainKit.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <limits>

using namespace chaintest;

namespace
{
void everythingOn (EffectEdition& fx)
{
    auto& s = fx.s;
    s.hp = 0.3f;
    s.lp = 0.4f;
    s.reverb = 0.6f;
    s.delay = 0.7f;
    s.echoFb = 0.5f;
    s.width = 0.4f;
    s.widthType = 2;
    s.echoBand = { false, true, true };
    s.compOn = s.limOn = s.autoGain = true;
    s.scOn = s.scMulti = true;
    s.scDepth = { 0.6f, 0.3f, 0.0f };
    fx.lane (ql::laneHp, 1.0f);
    fx.lane (ql::laneLp, 0.0f);
    fx.lane (ql::laneReverb, 1.0f);
    fx.lane (ql::laneDelay, 1.0f);
    fx.lane (ql::laneWidth, 1.0f);
}
} // namespace

TEST (EngineBursts, TheWholeChainRecoversAsIfTheBurstWereSilence)
{
    const int num = 3 * 48000, burstStart = 48000;
    const auto clean = tone (220.0, 48000.0, num);
    const auto withBurst = [&] (float value, int length)
    {
        auto input = clean;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = burstStart; i < burstStart + length; ++i)
                input.setSample (ch, i, value);
        EffectEdition fx;
        everythingOn (fx);
        return fx.render (input);
    };

    const float values[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(), FLT_MAX, 1.0e30f };
    for (int length : { 1, 300 })
    {
        const auto reference = withBurst (0.0f, length);
        for (float value : values)
        {
            SCOPED_TRACE (std::to_string (value) + " x " + std::to_string (length));
            const auto out = withBurst (value, length);
            ASSERT_TRUE (testaudio::allFinite (out));
            EXPECT_LE (testaudio::peak (out), std::pow (10.0f, -1.0f / 20.0f) + 1.0e-6f);
            EXPECT_LT (largestDifference (out, reference, burstStart, num), 1.0e-6);
            EXPECT_GT (rms (out, 0, num - 24000, num), 0.01);
        }
    }
}
