#include "engine/fx/OutputStage.h"

#include "engine/dsp/StateGuards.h"
#include "engine/fx/VolumePan.h"

#include <algorithm>
#include <cmath>

namespace ql
{

namespace
{
float onePole (double seconds, double sr) { return (float) (1.0 - std::exp (-1.0 / (seconds * sr))); }
}

int lookaheadSamples (double sr) noexcept
{
    return std::max (1, (int) std::lround (0.0015 * sr));
}

void OutputStage::prepare (double sr, int maxBlock)
{
    sampleRate = sr;
    cAgLevel = onePole (0.3, sr);
    agPeakDecay = (float) std::exp (-1.0 / (2.0 * sr));
    cAgRise = onePole (0.5, sr);
    cAgFall = onePole (0.05, sr);
    cAgFastFall = onePole (0.005, sr);
    cCompDetect = onePole (0.04, sr);
    cCompAttack = onePole (0.02, sr);
    cCompRelease = onePole (0.25, sr);

    lookahead = lookaheadSamples (sr);
    limAttack = (float) (1.0 - std::exp (-5.0 / (double) lookahead));
    limRelease = onePole (0.08, sr);
    autoGainCountdown = std::max (1, (int) (0.004 * sr));

    for (auto& line : lookaheadLine)
        line.assign ((size_t) lookahead, 0.0f);

    volumeGain.setLengthSeconds (0.005, sr);
    lfoGainSmoother.setLengthSeconds (0.0015, sr);
    volumeGain.setCurrentAndTarget (1.0f);
    lfoGainSmoother.setCurrentAndTarget (1.0f);

    const juce::dsp::ProcessSpec setup { sr, (juce::uint32) std::max (maxBlock, 1), 2 };
    xLow.setType (juce::dsp::LinkwitzRileyFilterType::lowpass);
    xHigh.setType (juce::dsp::LinkwitzRileyFilterType::lowpass);
    xAllpass.setType (juce::dsp::LinkwitzRileyFilterType::allpass);
    for (auto* f : { &xLow, &xHigh, &xAllpass })
        f->prepare (setup);

    reset();
}

void OutputStage::reset()
{
    autoGainLevel = autoGainPeak = 0.0f;
    autoGainFactor = 1.0f;
    autoGainState = -1;
    compLevel = compReduction = 0.0f;
    shaperGains = { 1.0f, 1.0f, 1.0f };
    limiterHold = 0;
    limiterTarget = limiterGain = 1.0f;
    lookaheadPos = 0;
    for (auto& line : lookaheadLine)
        std::fill (line.begin(), line.end(), 0.0f);
    for (auto* f : { &xLow, &xHigh, &xAllpass })
        f->reset();
}

void OutputStage::setLowCrossover (float hz) { xLow.setCutoffFrequency (hz); }

void OutputStage::setHighCrossover (float hz)
{
    xHigh.setCutoffFrequency (hz);
    xAllpass.setCutoffFrequency (hz);
}

void OutputStage::firstAutoGainSetting() noexcept
{
    autoGainFactor = std::clamp (0.63f / autoGainPeak, 0.5f, 2.0f);
}

void OutputStage::autoGainStep (float& l, float& r) noexcept
{
    const float m = (l * l + r * r) * 0.5f;
    autoGainLevel += (m - autoGainLevel) * cAgLevel;
    autoGainPeak = std::max (autoGainPeak * agPeakDecay, std::max (std::abs (l), std::abs (r)));

    if (autoGainState < 0)
    {
        if (autoGainPeak > 0.05f)
        {
            autoGainState = autoGainCountdown - 1;
            if (autoGainState == 0)
                firstAutoGainSetting();
        }
    }
    else if (autoGainState > 0)
    {
        if (--autoGainState == 0)
            firstAutoGainSetting();
    }
    else if (autoGainLevel > 0.000001f)
    {
        const float t = std::clamp (std::min (0.63f / std::max (autoGainPeak, 0.0001f),
                                              0.158f / std::sqrt (autoGainLevel)),
                                    0.5f, 2.8f);
        if (autoGainFactor > t)
            autoGainFactor += (t - autoGainFactor) * (autoGainFactor > 1.4f * t ? cAgFastFall : cAgFall);
        else if (autoGainLevel > 0.0001f)
            autoGainFactor += (t - autoGainFactor) * cAgRise;
    }

    l *= autoGainFactor;
    r *= autoGainFactor;
}

void OutputStage::process (float* left, float* right, int n, const ChunkParams& p,
                           float& compMeter, float& limiterMeter) noexcept
{
    const bool volumeTarget = p.lfoTarget == 0 && p.lfoDepthAmount > 0.001f;
    const bool panTarget = p.lfoTarget == 2 && p.lfoDepthAmount > 0.001f;
    const bool stereo = right != nullptr;
    const float bound = p.limOn ? p.ceilingGain : 4.0f;
    const int la = lookahead;
    const PanGains chunkPan = panGains (p.panPos); // per chunk unless the LFO moves the pan
    // Below the knee's lower edge the gain computer gives 0: skip the logarithm there.
    const float kneeStartPower = std::pow (10.0f, (p.compThresh - 3.0f) / 10.0f);

    for (int j = 0; j < n; ++j)
    {
        // Every follower below reads the sample: a runaway one is silence (and is not played).
        float l = silenceIfRunaway (left[j]);
        float r = stereo ? silenceIfRunaway (right[j]) : l;
        const float v = p.lfoValues != nullptr ? p.lfoValues[j] : 1.0f;
        if (j == p.volumeSwitchAt)
            volumeGain.setTarget (p.volumeTargetAfter);

        if (stereo)
            applyPan (l, r, panTarget ? panGains (lfoPanPosition (p.panPos, v, p.lfoDepthAmount)) : chunkPan);

        if (p.autoGain)
            autoGainStep (l, r);

        float gr = 0.0f;
        if (p.compOn)
        {
            const float m = (l * l + r * r) * 0.5f;
            compLevel += (m - compLevel) * cCompDetect;
            if (compLevel + 1e-12f > kneeStartPower)
            {
                const float over = 10.0f * std::log10 (compLevel + 1e-12f) - p.compThresh;
                if (over > 3.0f)
                    gr = over * p.compSlope;
                else if (over > -3.0f)
                    gr = p.compSlope * (over + 3.0f) * (over + 3.0f) / 12.0f;
            }
        }
        compReduction += (gr - compReduction) * (gr > compReduction ? cCompAttack : cCompRelease);
        if (compReduction < 1.0e-6f)
            compReduction = 0.0f; // a millionth of a dB: done releasing
        compMeter = std::max (compMeter, compReduction);

        float gV = volumeTarget ? 1.0f - p.lfoDepthAmount * (1.0f - v) : 1.0f;
        if (p.lfoSmoothed)
        {
            lfoGainSmoother.setTarget (gV);
            gV = lfoGainSmoother.next();
        }
        else
        {
            lfoGainSmoother.setCurrentAndTarget (gV);
        }
        const float compGain = compReduction <= 0.0f ? 1.0f
                             : compReduction < 100.0f ? std::pow (10.0f, -compReduction / 20.0f) : 0.0f;
        const float g = gV * volumeGain.next() * compGain;
        l *= g;
        r *= g;

        if (p.scOn && p.shaper != nullptr)
        {
            const double phi = ((double) (p.chunkStart + j) * p.beatsPerSample + p.songPos) / p.shaperBeats;
            const double x = (phi - std::floor (phi)) * shaperResolution;
            const int i = std::clamp ((int) x, 0, shaperResolution - 1);
            const int i2 = i + 1 < shaperResolution ? i + 1 : 0;
            const float f = (float) (x - i);
            const int bands = p.scMulti ? numBands : 1;
            for (int b = 0; b < bands; ++b)
            {
                const auto& curve = (*p.shaper)[(size_t) b];
                const float s = curve[(size_t) i] + (curve[(size_t) i2] - curve[(size_t) i]) * f;
                const float target = 1.0f - std::clamp (p.scDepth[(size_t) b] * p.scFollow, 0.0f, 1.0f) * (1.0f - s);
                shaperGains[(size_t) b] += (target - shaperGains[(size_t) b]) * (float) p.shaperSmooth;
            }

            if (! p.scMulti)
            {
                l *= shaperGains[0];
                r *= shaperGains[0];
            }
            else
            {
                const int channels = stereo ? 2 : 1;
                for (int ch = 0; ch < channels; ++ch)
                {
                    float& s = ch == 0 ? l : r;
                    float low = 0, rest = 0, mid = 0, high = 0;
                    xLow.processSample (ch, s, low, rest);
                    xHigh.processSample (ch, rest, mid, high);
                    low = xAllpass.processSample (ch, low);
                    s = shaperGains[0] * low + shaperGains[1] * mid + shaperGains[2] * high;
                }
                if (! stereo)
                    r = l;
            }
        }

        float target = 1.0f;
        if (p.limOn)
        {
            const float peak = std::max (std::abs (l), std::abs (r));
            if (peak > p.ceilingGain)
                target = p.ceilingGain / peak;
        }
        if (limiterTarget >= target)
        {
            limiterTarget = target;
            limiterHold = la;
        }
        else
        {
            if (limiterHold <= 1)
                limiterTarget = target;
            // Floored at 0 so a long stretch without peaks cannot overflow the counter.
            limiterHold = std::max (limiterHold - 1, 0);
        }
        limiterGain += (limiterTarget - limiterGain) * (limiterGain <= limiterTarget ? limRelease : limAttack);
        limiterMeter = std::min (limiterMeter, limiterGain);

        const float dl = lookaheadLine[0][(size_t) lookaheadPos];
        const float dr = lookaheadLine[1][(size_t) lookaheadPos];
        lookaheadLine[0][(size_t) lookaheadPos] = l;
        lookaheadLine[1][(size_t) lookaheadPos] = r;
        if (++lookaheadPos >= la)
            lookaheadPos = 0;

        left[j] = std::clamp (dl * limiterGain, -bound, bound);
        if (stereo)
            right[j] = std::clamp (dr * limiterGain, -bound, bound);
    }

    if (p.scOn && p.scMulti)
        for (auto* f : { &xLow, &xHigh, &xAllpass })
            f->snapToZero();

    flushTiny (autoGainLevel);
    flushTiny (autoGainPeak);
    flushTiny (compLevel);
    for (auto& g : shaperGains)
        flushTiny (g);
}

} // namespace ql
