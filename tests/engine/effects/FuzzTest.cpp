/*
 * Feeds EffectChain random settings, random per-chunk controls and gated noise at several rates.
 * It then checks that every output sample is finite and not subnormal, and that the output stage's
 * followers stay inside their ranges after each chunk. A long silent run follows on the same rig,
 * so decaying tails and followers are checked for denormals too. Each seed reproduces the same
 * settings, input and controls.
 */
#include "EffectRig.h"

#include "engine/ChopPatterns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

using namespace ql;
using namespace ql::test;

namespace
{
// Random source seeded per test case, so a failing seed replays exactly; uni draws from [lo, hi)
// and pick from lo to hi inclusive.
struct Fuzz
{
    std::mt19937 rng;
    explicit Fuzz (unsigned seed) : rng (seed) {}
    float uni (float lo, float hi) { return std::uniform_real_distribution<float> (lo, hi) (rng); }
    int pick (int lo, int hi) { return std::uniform_int_distribution<int> (lo, hi) (rng); }
    bool coin() { return pick (0, 1) == 1; }
};

// Spreads each setting over its range. This includes combinations such as a band-low above
// band-high or a zero echo high-pass.
void randomise (Settings& s, Fuzz& f)
{
    s.bars = lengthBars[(size_t) f.pick (0, 5)];
    s.dropGap = dropGapBeats[(size_t) f.pick (0, 5)];
    s.tapeStop = tapeStopBeats[(size_t) f.pick (0, 4)];
    s.gapTail = f.coin();
    s.endFill = f.pick (0, 6);
    for (auto& b : s.chopRow) b = f.coin();
    s.widthType = f.pick (0, 3);
    s.revType = f.pick (0, 6);
    s.revTone = f.uni (0, 1);
    s.revPre = f.uni (0, 150);
    s.echoType = f.pick (0, 4);
    s.echoTime = f.pick (0, 7);
    s.echoTone = f.uni (0, 1);
    s.echoHp = f.uni (0, 2500);
    s.echoLp = f.uni (100, 22000);
    s.bandLow = f.uni (0, 3000);
    s.bandHigh = f.uni (0, 20000);
    for (auto* bands : { &s.revBand, &s.echoBand, &s.widthBand })
        for (auto& b : *bands) b = f.coin();
    s.scOn = f.coin();
    s.scMulti = f.coin();
    s.scFollow = f.coin();
    s.scLen = f.pick (0, 7);
    for (auto& d : s.scDepth) d = f.uni (0, 1);
    s.compOn = f.coin();
    s.compThresh = f.uni (-60, 0);
    s.compRatio = f.uni (1, 20);
    s.limOn = f.coin();
    s.ceiling = f.uni (-30, 0);
    s.autoGain = f.coin();
    s.volStart = f.uni (-30, 0);
    s.out = f.uni (-24, 6);
    s.lfoTarget = f.pick (0, 2);
    s.rateGate = f.coin();
    s.inputGateMix = f.uni (0, 1);
    s.gateA = f.uni (0, 0.5f);
    s.gateD = f.uni (0, 2);
    s.gateS = f.uni (0, 1);
    s.gateR = f.uni (0, 2);
    s.seqOn = f.coin();
}

void randomiseControls (ChunkContext& cx, Fuzz& f)
{
    auto& c = cx.ctl;
    c.pitchSemis = f.uni (-48, 48);
    c.chopRate = std::array<float, 3> { 0.5f, 1.0f, 2.0f }[(size_t) f.pick (0, 2)];
    c.hpAmount = f.uni (0, 1);
    c.lpAmount = f.uni (0, 1);
    c.reverbAmount = f.uni (0, 1);
    c.echoAmount = f.uni (0, 1);
    c.echoFeedback = f.uni (0, 0.9f);
    c.reverbSize = f.uni (-1, 2);
    // Each draw leaves at most one of the two width directions non-zero.
    c.widthUp = f.coin() ? f.uni (0, 1) : 0.0f;
    c.widthDown = c.widthUp > 0 ? 0.0f : f.uni (0, 1);
    c.chopAmount = f.uni (0, 1);
    c.panPos = f.uni (-1, 1);
    c.volLane = f.uni (0, 1);
    c.modVolumeGain = f.uni (0, 1);
    c.lfoDepthAmount = f.uni (0, 1);
    c.lfoSmoothed = f.coin();
    for (auto& v : c.lfoValues) v = f.uni (0, 1);
    c.buildAmount = f.uni (0, 1);
    c.voiceLevelTarget = f.uni (0.7f, 2.5f);
}

// Zero counts as clean; only NaN, infinities and subnormals fail.
bool clean (float x) { return std::isfinite (x) && std::fpclassify (x) != FP_SUBNORMAL; }
} // namespace

TEST (EffectChainFuzz, NoNaNInfinityOrDenormalsAcrossRandomSettings)
{
    auto pattern = std::make_shared<ChopPattern>();
    generateChops (13, 2, 7, *pattern);

    for (unsigned seed = 1; seed <= 12; ++seed)
    {
        Fuzz f (seed);
        const double rates[] = { 44100.0, 48000.0, 96000.0 };
        // Rates cycle with the seed: seed 1 runs at 48 kHz, seed 2 at 96 kHz, seed 3 at 44.1 kHz.
        EffectRig rig (rates[seed % 3], 1);
        randomise (rig.s, f);
        rig.bpm = f.uni (1, 300);
        rig.ctx.chopPattern = pattern.get();
        for (int h = 0; h < 16; ++h)
            rig.hits.push_back ({ h * 0.25 * rig.s.bars, 0.25 * rig.s.bars, 1.0f, 0.0, (float) f.pick (-24, 24), f.coin() });

        const int num = (int) rig.sampleRate * 2;
        std::vector<float> inL ((size_t) num), inR ((size_t) num);
        for (int i = 0; i < num; ++i)
        {
            // The noise comes in bursts: the left side sounds for 4000 of every 9000 samples, the
            // right for 3000 of every 7000, so gates and followers open and close at unrelated
            // times.
            inL[(size_t) i] = f.uni (-1, 1) * (i % 9000 < 4000 ? 1.0f : 0.0f);
            inR[(size_t) i] = f.uni (-1, 1) * (i % 7000 < 3000 ? 1.0f : 0.0f);
        }
        rig.setInput (inL, inR);
        auto l = inL, r = inR;
        // Every fourth seed runs mono, with no right channel.
        const bool mono = seed % 4 == 0;
        const double startBeat = f.uni (0, 4.0f * rig.s.bars);
        // The output's own clamp hides what its followers do: check they stay in their ranges
        // after every chunk.
        std::string outOfRange;
        const auto checkFollowers = [&] (int offset)
        {
            const auto& o = rig.chain.output;
            const bool ok = o.limiterGain > 0.0f && o.limiterGain <= 1.0f && o.compReduction >= 0.0f
                         && o.compReduction < 200.0f && o.autoGainFactor >= 0.5f && o.autoGainFactor <= 2.8f
                         && std::all_of (o.shaperGains.begin(), o.shaperGains.end(),
                                         [] (float g) { return g >= 0.0f && g <= 1.0f; });
            // Only the first out-of-range chunk is kept, with its offset and follower values, for
            // the failure message.
            if (! ok && outOfRange.empty())
                outOfRange = "at sample " + std::to_string (offset) + ": limiter " + std::to_string (o.limiterGain)
                           + ", compressor " + std::to_string (o.compReduction) + " dB, auto-gain "
                           + std::to_string (o.autoGainFactor);
        };
        rig.runChain (l, mono ? nullptr : &r, startBeat, [&] (ChunkContext& cx)
        {
            checkFollowers (cx.offset);
            // Controls change only in chunks that start on a multiple of 512 samples.
            if (cx.offset % 512 == 0)
                randomiseControls (cx, f);
        });
        EXPECT_EQ (outOfRange, "") << "seed " << seed;
        for (int i = 0; i < num; ++i)
        {
            ASSERT_TRUE (clean (l[(size_t) i])) << "seed " << seed << " sample " << i << " " << l[(size_t) i];
            if (! mono)
                ASSERT_TRUE (clean (r[(size_t) i])) << "seed " << seed << " sample " << i;
        }

        // Then a long silence: tails and followers decay without turning denormal.
        rig.clearInput();
        // The silent run is three times as long as the noisy one, six seconds, with the input
        // cleared.
        std::vector<float> sl ((size_t) num * 3, 0.0f), sr ((size_t) num * 3, 0.0f);
        rig.runChain (sl, mono ? nullptr : &sr, 0.0);
        for (size_t i = 0; i < sl.size(); ++i)
            ASSERT_TRUE (clean (sl[i]) && clean (sr[i])) << "seed " << seed << " silent sample " << i;
    }
}
