// A burst of samples that are not numbers, infinite or absurdly large must not leave any stage
// stuck: after it, each stage's output returns to what it would have been had the burst been
// silence, within the stage's own settling time.

#include "EffectRig.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <limits>

using namespace ql;
using namespace ql::test;

namespace
{
constexpr double rate = 48000.0;
constexpr int numSamples = 96000;         // two seconds, one build bar at 120 bpm
constexpr int burstStart = 30000, burstLength = 64;
constexpr int settle = 14400;             // 0.3 s: the slowest filter here has long forgotten the burst

const float burstValues[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(), FLT_MAX, 1.0e30f };

struct StageCase
{
    const char* name;
    EffectRig::Stage stage;
    std::function<void (EffectRig&)> setup;
    std::function<void (ChunkContext&)> controls;
    bool throughInput = false;  // the burst arrives on the input of the effect edition
};

std::vector<float> tone (double hz, float phase)
{
    std::vector<float> v ((size_t) numSamples);
    for (int i = 0; i < numSamples; ++i)
        v[(size_t) i] = 0.3f * (float) std::sin (2.0 * 3.14159265358979 * hz * i / rate + phase);
    return v;
}

/** Runs the stage over a stereo tone with the burst (or silence in its place) and returns both sides. */
std::pair<std::vector<float>, std::vector<float>> runStage (const StageCase& c, float burst, bool withBurst)
{
    EffectRig rig (rate, 1);
    if (c.setup)
        c.setup (rig);

    auto l = tone (220.0, 0.0f), r = tone (330.0, 1.0f);
    for (int i = burstStart; i < burstStart + burstLength; ++i)
        l[(size_t) i] = r[(size_t) i] = withBurst ? burst : 0.0f;

    if (c.throughInput)
    {
        rig.setInput (l, r);
        std::fill (l.begin(), l.end(), 0.0f);
        std::fill (r.begin(), r.end(), 0.0f);
    }

    rig.run (l, &r, c.stage, 0.0, c.controls);
    return { l, r };
}

const std::vector<StageCase>& stageCases()
{
    static const std::vector<StageCase> cases {
        { "input path", EffectRig::stage (&EffectChain::inputPath), {},
          [] (ChunkContext& cx) { cx.ctl.pitchSemis = 5.0f; }, true },
        { "sweep filters", EffectRig::stage (&EffectChain::filters), {},
          [] (ChunkContext& cx) { cx.ctl.hpAmount = 0.3f; cx.ctl.lpAmount = 0.4f; } },
        { "band split and width",
          EffectRig::stage (&EffectChain::bandWidthSends),
          [] (EffectRig& rig) { rig.s.echoBand = { false, true, true }; rig.s.widthType = BandWidth::chorus; },
          [] (ChunkContext& cx) { cx.ctl.widthUp = 0.6f; } },
        { "echo and reverb",
          [] (EffectChain& ch, ChunkContext& cx) { ch.bandWidthSends (cx); ch.echoReverb (cx); },
          [] (EffectRig& rig) { rig.s.echoType = EchoReverb::tape; rig.s.echoTone = 0.5f; rig.s.echoHp = 200.0f;
                                rig.s.echoLp = 6000.0f; rig.s.revPre = 20.0f; rig.s.revType = 5; },
          [] (ChunkContext& cx) { cx.ctl.echoAmount = 0.8f; cx.ctl.echoFeedback = 0.5f; cx.ctl.reverbAmount = 0.7f; } },
        { "echo on the upper bands, reverb on all",
          [] (EffectChain& ch, ChunkContext& cx) { ch.bandWidthSends (cx); ch.echoReverb (cx); },
          [] (EffectRig& rig) { rig.s.echoBand = { false, true, true }; rig.s.echoType = EchoReverb::pingPong; },
          [] (ChunkContext& cx) { cx.ctl.echoAmount = 0.8f; cx.ctl.echoFeedback = 0.5f; cx.ctl.reverbAmount = 0.7f; } },
        { "capture ring", EffectRig::stage (&EffectChain::capture),
          // The reverse fill replays the last beat's recording backwards, burst included.
          [] (EffectRig& rig) { rig.s.endFill = 5; },
          {} },
        { "output stage",
          [] (EffectChain& ch, ChunkContext& cx) { ch.volume (cx); ch.outputStage (cx); },
          [] (EffectRig& rig) { rig.s.compOn = rig.s.limOn = rig.s.autoGain = true; rig.s.scOn = rig.s.scMulti = true;
                                rig.s.scDepth = { 0.5f, 0.2f, 0.0f }; },
          [] (ChunkContext& cx) { cx.ctl.panPos = 0.3f; } },
    };
    return cases;
}
} // namespace

TEST (InputBursts, EveryStageRecoversAsIfTheBurstWereSilence)
{
    for (const auto& c : stageCases())
    {
        const auto reference = runStage (c, 0.0f, false);

        for (float burst : burstValues)
        {
            SCOPED_TRACE (std::string (c.name) + ", burst of " + std::to_string (burst));
            const auto out = runStage (c, burst, true);

            int finiteFrom = -1;
            for (int i = burstStart + burstLength; i < numSamples; ++i)
            {
                const float xl = out.first[(size_t) i], xr = out.second[(size_t) i];
                if (! std::isfinite (xl) || ! std::isfinite (xr))
                    finiteFrom = -1;
                else if (finiteFrom < 0)
                    finiteFrom = i;
            }
            if (finiteFrom < 0)
            {
                ADD_FAILURE() << "never finite again";
                continue;
            }
            EXPECT_LE (finiteFrom, burstStart + burstLength + settle);

            double worst = 0.0;
            for (int i = burstStart + burstLength + settle; i < numSamples; ++i)
                worst = std::max ({ worst, (double) std::abs (out.first[(size_t) i] - reference.first[(size_t) i]),
                                    (double) std::abs (out.second[(size_t) i] - reference.second[(size_t) i]) });
            EXPECT_LT (worst, 1.0e-4);
        }
    }
}
