// A capture ring and an echo line replaced by longer ones while they play keep what they
// recorded and every read position on the same samples.

#include "EffectRig.h"


#include <gtest/gtest.h>

using namespace ql;
using namespace ql::test;

TEST (GrownLines, KeepWhatTheyRecordedAndWhereTheyRead)
{
    // 16-beat build at 120 bpm with a tape stop of 4 beats (11.5 to 15.5) and a Tape echo of a
    // quarter; the short ring (1 s, what the stop reaches) wraps during the stop.
    EffectRig full, grown;
    for (auto* rig : { &full, &grown })
    {
        rig->s.dropGap = 0.5;
        rig->s.tapeStop = 4.0;
        rig->s.echoType = 3;
        rig->s.echoTime = 3;
        rig->refreshCall();
    }
    grown.chain.captureRing.prepare (48000.0, 1.0);
    grown.chain.echoReverbStage.prepare (48000.0, 0.6);

    bool grew = false;
    const auto stages = [&grew] (bool mayGrow)
    {
        return [mayGrow, &grew] (EffectChain& ch, ChunkContext& cx)
        {
            auto& ring = ch.captureRing;
            // The tape stop reads behind a write index that has just wrapped: its read position
            // lies after the write index and must move with the older samples.
            if (mayGrow && ! grew && ring.tapeActive && ring.tapePos > ring.captureWrite + 100)
            {
                std::vector<float> longerRing[2] { std::vector<float> (8 * 48000 + 1), std::vector<float> (8 * 48000 + 1) };
                ring.adoptLine (longerRing);
                std::vector<float> longerEcho[2] { std::vector<float> (4 * 48000 + 1), std::vector<float> (4 * 48000 + 1) };
                ch.echoReverbStage.adoptEchoLine (longerEcho);
                EXPECT_EQ (longerRing[0].size(), (size_t) CaptureRing::ringLengthFor (48000.0, 1.0)); // the old storage, handed back
                grew = true;
            }
            ch.bandWidthSends (cx);
            ch.echoReverb (cx);
            ch.capture (cx);
        };
    };
    const auto echoOn = [] (ChunkContext& cx)
    {
        cx.ctl.echoAmount = 0.7f;
        cx.ctl.echoFeedback = 0.3f;
    };

    const int num = (int) (16.0 * 0.5 * 48000.0);
    auto fullL = sine (200.0, 48000.0, num), fullR = fullL;
    auto grownL = fullL, grownR = fullL;
    full.run (fullL, &fullR, stages (false), 0.0, echoOn);
    grown.run (grownL, &grownR, stages (true), 0.0, echoOn);

    ASSERT_TRUE (grew);
    EXPECT_EQ (grown.chain.captureRing.ringSize(), 8 * 48000 + 1);
    EXPECT_GT (rms (fullL, (int) (12.0 * 24000.0), (int) (15.0 * 24000.0)), 0.05); // the stop sounds
    double worst = 0.0;
    for (int i = 0; i < num; ++i)
        worst = std::max ({ worst, (double) std::abs (fullL[(size_t) i] - grownL[(size_t) i]),
                            (double) std::abs (fullR[(size_t) i] - grownR[(size_t) i]) });
    EXPECT_LT (worst, 1.0e-6);
}
