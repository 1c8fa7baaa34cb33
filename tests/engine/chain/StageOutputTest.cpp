// The effect edition's output with one stage busy at a time (the global LFO on each target, the
// compressor, the limiter, the band split with widening, the multiband shaper) against a fixture
// rendered by the engine before those stages were rewritten for speed. Every sampled value, the
// peak and the RMS of every 4096-sample block must lie within 1e-5; the cases whose stages only
// skip work that cannot change the output must match bit for bit.
//
// Writing the fixture: VELLICOR_WRITE_STAGE_FIXTURE=<file> test_engine_chain
//     --gtest_filter='StageOutput.*' renders the cases and writes them there instead of comparing.

#include "ChainKit.h"
#include "support/OutputFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
/** Two bars of a tone pair with deterministic noise, swelling from quiet to hot, with short gaps. */
juce::AudioBuffer<float> input (double rate)
{
    const int num = (int) (4.0 * rate);
    juce::AudioBuffer<float> b (2, num);
    std::uint32_t state = 9u;
    for (int i = 0; i < num; ++i)
    {
        const double t = i / rate;
        const float swell = 0.05f + 1.4f * (float) (i % (int) rate) / (float) rate;
        const bool gap = (i / (int) (0.3 * rate)) % 5 == 4;
        for (int ch = 0; ch < 2; ++ch)
        {
            state = state * 1664525u + 1013904223u;
            const float noise = (float) (state >> 8) / (float) (1u << 24) - 0.5f;
            const double tone = std::sin (2.0 * juce::MathConstants<double>::pi * (110.0 + 90.0 * ch) * t)
                              + 0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 3100.0 * t + ch);
            b.setSample (ch, i, gap ? 0.0f : swell * (0.5f * (float) tone + 0.3f * noise));
        }
    }
    return b;
}

struct Case
{
    std::string name;
    bool exact;        // the stage only skips work that cannot change the output
    int outputChannels;
    double rate;
    std::function<void (chaintest::EffectEdition&)> setUp;
};

/** A lane drawn as a rising line from `from` to `to`, switched on. */
void rampLane (chaintest::EffectEdition& fx, int id, float from, float to)
{
    fx.lanes->on[(size_t) id] = true;
    for (int i = 0; i < ql::laneResolution; ++i)
        fx.lanes->curves[(size_t) id][(size_t) i] = from + (to - from) * (float) i / (float) (ql::laneResolution - 1);
}

void lfo (chaintest::EffectEdition& fx, int target, bool sync, int shape)
{
    fx.s.lfoDepth = 0.9f;
    fx.s.lfoTarget = target;
    fx.s.lfoSync = sync;
    fx.s.lfoShape = shape;
    fx.lane (ql::laneLp, 0.2f);
    rampLane (fx, ql::laneLfoDepth, 0.0f, 1.0f);
    rampLane (fx, ql::laneLfoRate, 0.2f, 0.9f);
}

std::vector<Case> cases()
{
    using FX = chaintest::EffectEdition;
    return {
        { "lfo/volume-free", true, 2, 48000.0, [] (FX& fx) { lfo (fx, ql::lfoTargetVolume, false, 0); } },
        { "lfo/pan-synced", true, 2, 48000.0, [] (FX& fx) { lfo (fx, ql::lfoTargetPan, true, 1); } },
        { "lfo/filter-free", true, 2, 48000.0, [] (FX& fx) { lfo (fx, ql::lfoTargetFilter, false, 2); } },
        { "lfo/filter-synced-mono", true, 1, 44100.0, [] (FX& fx) { lfo (fx, ql::lfoTargetFilter, true, 0); } },
        { "compressor", false, 2, 48000.0,
          [] (FX& fx)
          {
              fx.s.compOn = true;
              fx.s.compThresh = -30.0f;
              fx.s.compRatio = 6.0f;
          } },
        { "compressor-autogain-mono", false, 1, 44100.0,
          [] (FX& fx)
          {
              fx.s.compOn = true;
              fx.s.autoGain = true;
          } },
        { "limiter", false, 2, 48000.0,
          [] (FX& fx)
          {
              fx.s.limOn = true;
              fx.s.ceiling = -6.0f;
          } },
        { "limiter-96k", false, 2, 96000.0,
          [] (FX& fx)
          {
              fx.s.limOn = true;
              fx.s.compOn = true;
          } },
        { "bands/split-haas", false, 2, 48000.0,
          [] (FX& fx)
          {
              fx.s.revBand = { true, false, true };
              fx.s.echoBand = { false, true, true };
              fx.s.widthBand = { false, true, false };
              fx.s.widthType = 1;
              fx.s.bandLow = 220.0f;
              fx.s.bandHigh = 3000.0f;
              fx.lane (ql::laneReverb, 0.8f);
              fx.lane (ql::laneDelay, 0.8f);
              rampLane (fx, ql::laneWidth, 0.0f, 1.0f);
          } },
        { "bands/split-ms-mono", false, 1, 44100.0,
          [] (FX& fx)
          {
              fx.s.revBand = { false, true, true };
              fx.lane (ql::laneReverb, 1.0f);
          } },
        { "bands/multiband-shaper", false, 2, 48000.0,
          [] (FX& fx)
          {
              fx.s.scOn = true;
              fx.s.scMulti = true;
              fx.s.scDepth = { 1.0f, 0.6f, 0.3f };
              fx.s.bandLow = 180.0f;
              for (int b = 0; b < ql::numBands; ++b)
                  for (int i = 0; i < ql::shaperResolution; ++i)
                      fx.lanes->shaper[(size_t) b][(size_t) i] = (float) ((i * (b + 1)) % ql::shaperResolution) / (float) ql::shaperResolution;
          } },
    };
}

juce::AudioBuffer<float> renderCase (const Case& k)
{
    chaintest::EffectEdition fx (k.rate);
    fx.s.bars = 2;
    k.setUp (fx);
    const auto in = input (k.rate);
    const int num = in.getNumSamples();
    juce::AudioBuffer<float> out (k.outputChannels, num);
    out.clear();
    for (int pos = 0; pos < num; pos += 480)
    {
        const int n = std::min (480, num - pos);
        const double beat = (double) pos / fx.sr * fx.bpm / 60.0;
        fx.engine.process ({ &out, pos, n, beat, fx.bpm, true, beat, &in }, fx.s, *fx.lanes);
    }
    return out;
}

std::string fixturePath() { return VELLICOR_SOURCE_DIR "/tests/engine/chain/stage-output.txt"; }
} // namespace

TEST (StageOutput, EachStageMatchesTheRenderBeforeTheSpeedWork)
{
    outputfixture::compareWithFixture (
        cases(), fixturePath(), "VELLICOR_WRITE_STAGE_FIXTURE",
        "# Effect edition output per busy stage, rendered before the stages were rewritten for speed\n"
        "# (tests/engine/chain/StageOutputTest.cpp): case, hash of the samples, peak, block RMS, sampled values.\n",
        1024, renderCase, [] (const Case& k) { return k.exact; });
}
