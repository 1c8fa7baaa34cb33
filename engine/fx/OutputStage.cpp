#include "engine/fx/OutputStage.h"

#include "engine/dsp/Silence.h"
#include "engine/dsp/StateGuards.h"
#include "engine/fx/VolumePan.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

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

    shaperBands.prepare (sr);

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
    lookaheadSilent = true;
    shaperBands.reset();
}

void OutputStage::setLowCrossover (float hz) { shaperBands.setLowCrossover (hz); }

void OutputStage::setHighCrossover (float hz) { shaperBands.setHighCrossover (hz); }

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

float OutputStage::kneeStartPower (float threshold) noexcept
{
    if (! kneeValid || ! (threshold == kneeThreshold))
    {
        kneePower = std::pow (10.0f, (threshold - 3.0f) / 10.0f);
        kneeThreshold = threshold;
        kneeValid = true;
    }
    return kneePower;
}

bool OutputStage::restChunk (const float* left, const float* right, int n, const ChunkParams& p,
                             float& compMeter, float& limiterMeter) noexcept
{
    // Every condition below keeps each stage's arithmetic on +0 samples at +0 and its state where
    // the loops would leave it: what is checked is what those loops compute, not an approximation.
    if (n <= 0 || (p.scOn && p.shaper != nullptr) || compReduction != 0.0f)
        return false;

    const bool lfoAtRest = ! (p.lfoTarget == 0 && p.lfoDepthAmount > 0.001f)
                        && ! (p.lfoTarget == 2 && p.lfoDepthAmount > 0.001f)
                        && ! lfoGainSmoother.isRamping() && lfoGainSmoother.getTarget() == 1.0f;
    if (! lfoAtRest || ! isPositiveZero (left, n) || (right != nullptr && ! isPositiveZero (right, n)))
        return false;

    // Panned, +0 on both sides stays +0 unless a gain of the law turns its sign.
    const PanGains pan = panGains (p.panPos);
    if (pan.active && right != nullptr)
    {
        float l = 0.0f, r = 0.0f;
        applyPan (l, r, pan);
        if (! isPositiveZero (&l, 1) || ! isPositiveZero (&r, 1))
            return false;
    }

    // The automatic gain's followers decay and its factor holds: no peak that could arm it, no
    // level that would move the factor, no countdown running.
    if (p.autoGain
        && ! (autoGainFactor > 0.0f && autoGainFactor <= FLT_MAX
              && ((autoGainState < 0 && autoGainPeak <= 0.05f) || (autoGainState == 0 && autoGainLevel <= 0.000001f))))
        return false;

    // The compressor's detector only falls: below the knee now, it stays below it.
    if (p.compOn && compLevel + 1e-12f > kneeStartPower (p.compThresh))
        return false;

    // The limiter sees no peak: its held target stays at 1 and its gain must already stand still.
    const float bound = p.limOn ? p.ceilingGain : 4.0f;
    if (! (bound > 0.0f) || ! (limiterTarget >= 1.0f) || ! (limiterGain > 0.0f))
        return false;
    const float nextGain = limiterGain <= 1.0f ? limiterGain + (1.0f - limiterGain) * limRelease
                                               : limiterGain + (1.0f - limiterGain) * limAttack;
    if (! (nextGain == limiterGain))
        return false;

    // The volume ramp's gains must keep +0 at +0 (none negative, none infinite). Mostly it holds.
    const LinearRamp volumeBefore = volumeGain;
    const bool volumeHolds = ! volumeGain.isRamping() && ! (p.volumeSwitchAt >= 0 && p.volumeSwitchAt < n);
    if (volumeHolds && ! (volumeGain.getTarget() >= 0.0f && volumeGain.getTarget() <= FLT_MAX))
        return false;
    for (int j = 0; j < (volumeHolds ? 0 : n); ++j)
    {
        if (j == p.volumeSwitchAt)
            volumeGain.setTarget (p.volumeTargetAfter);
        const float g = volumeGain.next();
        if (! (g >= 0.0f && g <= FLT_MAX))
        {
            volumeGain = volumeBefore;
            return false;
        }
    }

    // Last, as it may read the whole look-ahead line: what comes out of it must be +0 too.
    if (! lookaheadSilent)
        lookaheadSilent = isPositiveZero (lookaheadLine[0].data(), lookahead)
                       && isPositiveZero (lookaheadLine[1].data(), lookahead);
    if (! lookaheadSilent)
    {
        volumeGain = volumeBefore;
        return false;
    }

    // What moves all the same: the followers' decay, the meters, the limiter's hold and position.
    // (Followers at +0 stay there.)
    if (p.autoGain && ! (isPositiveZero (&autoGainLevel, 1) && isPositiveZero (&autoGainPeak, 1)))
    {
        float level = autoGainLevel, peak = autoGainPeak;
        for (int j = 0; j < n; ++j)
        {
            level += (0.0f - level) * cAgLevel;
            peak = std::max (peak * agPeakDecay, 0.0f);
        }
        autoGainLevel = level;
        autoGainPeak = peak;
    }
    if (p.compOn && ! isPositiveZero (&compLevel, 1))
    {
        float level = compLevel;
        for (int j = 0; j < n; ++j)
            level += (0.0f - level) * cCompDetect;
        compLevel = level;
    }
    compMeter = std::max (compMeter, 0.0f);
    if (! p.lfoSmoothed)
        lfoGainSmoother.setCurrentAndTarget (1.0f);

    limiterTarget = 1.0f;
    limiterHold = lookahead;
    limiterMeter = std::min (limiterMeter, limiterGain);
    lookaheadPos = (int) (((std::int64_t) lookaheadPos + n) % lookahead);
    ++skippedParts;
    return true;
}

void OutputStage::process (float* left, float* right, int n, const ChunkParams& p,
                           float& compMeter, float& limiterMeter) noexcept
{
    if (skipSilence && restChunk (left, right, n, p, compMeter, limiterMeter))
        n = 0; // the samples stay +0; the chunk's end below still applies
    else
        lookaheadSilent = false;

    for (int first = 0; first < n; first += stretch)
    {
        const int end = std::min (n, first + stretch);
        // A stretch that only needs its runaway samples silenced and one gain takes both in the
        // limiter's own loop, unless the shaper comes between.
        float plainGain = 1.0f;
        const bool plain = gainStretch (left, right, first, end, p, compMeter, plainGain);
        const bool shaper = p.scOn && p.shaper != nullptr;
        if (plain && shaper)
            applyPlainGain (left, right, first, end, plainGain);
        if (shaper)
            shaperStretch (left, right, first, end, p);
        if (plain && ! shaper)
            limiterStretch<true> (left, right, first, end, p, limiterMeter, plainGain);
        else
            limiterStretch<false> (left, right, first, end, p, limiterMeter, 1.0f);
    }

    if (p.scOn && p.scMulti && p.chunkEnds)
        shaperBands.snapToZero();

    // Where the chunk ends, not where a call cuts it, so the cuts leave no trace.
    if (p.chunkEnds)
    {
        flushTiny (autoGainLevel);
        flushTiny (autoGainPeak);
        flushTiny (compLevel);
        for (auto& g : shaperGains)
            flushTiny (g);
    }
}

void OutputStage::applyPlainGain (float* left, float* right, int first, int end, float g) noexcept
{
    for (int j = first; j < end; ++j)
        left[j] = silenceIfRunaway (left[j]) * g;
    if (right != nullptr)
        for (int j = first; j < end; ++j)
            right[j] = silenceIfRunaway (right[j]) * g;
}

bool OutputStage::gainStretch (float* left, float* right, int first, int end, const ChunkParams& p,
                               float& compMeter, float& plainGain) noexcept
{
    // Pan, automatic gain, compressor and the gains. In mono the right side is the left one
    // throughout, so only the left is written.
    const bool volumeTarget = p.lfoTarget == 0 && p.lfoDepthAmount > 0.001f;
    const bool panTarget = p.lfoTarget == 2 && p.lfoDepthAmount > 0.001f;
    const bool stereo = right != nullptr;
    const PanGains chunkPan = panGains (p.panPos); // per chunk unless the LFO moves the pan

    // With no follower running, no compression left to release and the LFO's gain at rest at 1,
    // the only gain is the volume ramp: every sample is pan and volume.
    const bool lfoAtRest = ! volumeTarget && ! lfoGainSmoother.isRamping() && lfoGainSmoother.getTarget() == 1.0f;
    if (! p.autoGain && ! p.compOn && compReduction == 0.0f && ! panTarget && lfoAtRest)
    {
        if (! p.lfoSmoothed)
            lfoGainSmoother.setCurrentAndTarget (1.0f);
        compMeter = std::max (compMeter, 0.0f);

        // Commonly the volume is steady too and the pan centred: one gain for the stretch, left
        // to the caller.
        const bool volumeSwitches = p.volumeSwitchAt >= first && p.volumeSwitchAt < end;
        if (! volumeGain.isRamping() && ! volumeSwitches && ! chunkPan.active)
        {
            plainGain = volumeGain.getTarget();
            return true;
        }

        for (int j = first; j < end; ++j)
        {
            // Every follower below reads the sample: a runaway one is silence (and is not played).
            float l = silenceIfRunaway (left[j]);
            float r = stereo ? silenceIfRunaway (right[j]) : l;
            if (j == p.volumeSwitchAt)
                volumeGain.setTarget (p.volumeTargetAfter);
            if (stereo)
                applyPan (l, r, chunkPan);
            const float g = volumeGain.next();
            left[j] = l * g;
            if (stereo)
                right[j] = r * g;
        }
        return false;
    }

    // Below the knee's lower edge the gain computer gives 0: skip the logarithm there. Levels and
    // gains go through base 2 (10 log10 x = log2 x · 10 log10 2, 10^(-dB/20) = 2^(-dB · log2 10 / 20)),
    // whose library functions are several times cheaper than log10 and pow.
    constexpr float dbPerOctave = 3.0102999566398120f;     // 10 log10 2
    constexpr float octavesPerDb = -0.16609640474436813f;  // -log2 10 / 20
    const float kneeStart = kneeStartPower (p.compThresh);
    if (lfoAtRest && ! p.lfoSmoothed)
        lfoGainSmoother.setCurrentAndTarget (1.0f);
    const bool compOn = p.compOn;
    const float threshold = p.compThresh, slope = p.compSlope;
    const float detect = cCompDetect, attack = cCompAttack, release = cCompRelease;
    float level = compLevel, reduction = compReduction, meter = compMeter;

    for (int j = first; j < end; ++j)
    {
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
        if (compOn)
        {
            const float m = (l * l + r * r) * 0.5f;
            level += (m - level) * detect;
            if (level + 1e-12f > kneeStart)
            {
                const float over = dbPerOctave * std::log2 (level + 1e-12f) - threshold;
                if (over > 3.0f)
                    gr = over * slope;
                else if (over > -3.0f)
                    gr = slope * (over + 3.0f) * (over + 3.0f) / 12.0f;
            }
        }
        reduction += (gr - reduction) * (gr > reduction ? attack : release);
        if (reduction < 1.0e-6f)
            reduction = 0.0f; // a millionth of a dB: done releasing
        meter = std::max (meter, reduction);

        // The LFO's gain at rest at 1 stays there (the smoother sees 1 as its target again).
        float gV = 1.0f;
        if (! lfoAtRest)
        {
            gV = volumeTarget ? 1.0f - p.lfoDepthAmount * (1.0f - v) : 1.0f;
            if (p.lfoSmoothed)
            {
                lfoGainSmoother.setTarget (gV);
                gV = lfoGainSmoother.next();
            }
            else
            {
                lfoGainSmoother.setCurrentAndTarget (gV);
            }
        }
        const float compGain = reduction <= 0.0f ? 1.0f
                             : reduction < 100.0f ? std::exp2 (reduction * octavesPerDb) : 0.0f;
        const float g = gV * volumeGain.next() * compGain;
        left[j] = l * g;
        if (stereo)
            right[j] = r * g;
    }

    compLevel = level;
    compReduction = reduction;
    compMeter = meter;
    return false;
}

void OutputStage::shaperStretch (float* left, float* right, int first, int end, const ChunkParams& p) noexcept
{
    const bool stereo = right != nullptr;
    const int bands = p.scMulti ? numBands : 1;
    std::array<std::array<float, stretch>, numBands> gains;

    for (int j = first; j < end; ++j)
    {
        const double phi = ((double) (p.chunkStart + j) * p.beatsPerSample + p.songPos) / p.shaperBeats;
        const double x = (phi - std::floor (phi)) * shaperResolution;
        const int i = std::clamp ((int) x, 0, shaperResolution - 1);
        const int i2 = i + 1 < shaperResolution ? i + 1 : 0;
        const float f = (float) (x - i);
        for (int b = 0; b < bands; ++b)
        {
            const auto& curve = (*p.shaper)[(size_t) b];
            const float s = curve[(size_t) i] + (curve[(size_t) i2] - curve[(size_t) i]) * f;
            const float target = 1.0f - std::clamp (p.scDepth[(size_t) b] * p.scFollow, 0.0f, 1.0f) * (1.0f - s);
            shaperGains[(size_t) b] += (target - shaperGains[(size_t) b]) * (float) p.shaperSmooth;
            gains[(size_t) b][(size_t) (j - first)] = shaperGains[(size_t) b];
        }
    }

    const int count = end - first;
    if (! p.scMulti)
    {
        for (int k = 0; k < count; ++k)
        {
            left[first + k] *= gains[0][(size_t) k];
            if (stereo)
                right[first + k] *= gains[0][(size_t) k];
        }
        return;
    }

    // Three bands, each at its own gain. A mono output splits the left side only; the right
    // side's crossovers take silence and stay at rest.
    std::array<float, stretch> silence {}, low[2], mid[2], high[2];
    shaperBands.process (left + first, stereo ? right + first : silence.data(), count,
                         { { low[0].data(), low[1].data() }, { mid[0].data(), mid[1].data() }, { high[0].data(), high[1].data() } });
    for (int c = 0; c < (stereo ? 2 : 1); ++c)
    {
        float* out = (c == 0 ? left : right) + first;
        for (int k = 0; k < count; ++k)
            out[k] = gains[0][(size_t) k] * low[c][(size_t) k] + gains[1][(size_t) k] * mid[c][(size_t) k]
                   + gains[2][(size_t) k] * high[c][(size_t) k];
    }
}

namespace
{
/** The look-ahead limiter's state, in locals for a stretch: the samples' stores could otherwise alias it. */
struct LimiterRun
{
    float* lineL;
    float* lineR;
    int la, hold, pos;
    float ceiling, bound, attack, release, heldTarget, gain, meter;

    /** With plain, the samples still need their runaway values silenced and inGain applied. */
    template <bool stereo, bool limOn, bool plain>
    void run (float* left, float* right, int first, int end, float inGain) noexcept
    {
        for (int j = first; j < end; ++j)
        {
            const float l = plain ? silenceIfRunaway (left[j]) * inGain : left[j];
            const float r = stereo ? (plain ? silenceIfRunaway (right[j]) * inGain : right[j]) : l;

            float target = 1.0f;
            if (limOn)
            {
                const float peak = std::max (std::abs (l), std::abs (r));
                if (peak > ceiling)
                    target = ceiling / peak;
            }
            if (heldTarget >= target)
            {
                heldTarget = target;
                hold = la;
            }
            else
            {
                if (hold <= 1)
                    heldTarget = target;
                // Floored at 0 so a long stretch without peaks cannot overflow the counter.
                hold = std::max (hold - 1, 0);
            }
            // A branch, not a select: the direction is well predicted, and a select would put the
            // comparison into the gain's chain from one sample to the next.
            if (gain <= heldTarget)
                gain += (heldTarget - gain) * release;
            else
                gain += (heldTarget - gain) * attack;
            meter = std::min (meter, gain);

            const float dl = lineL[pos];
            const float dr = lineR[pos];
            lineL[pos] = l;
            lineR[pos] = r;
            if (++pos >= la)
                pos = 0;

            left[j] = std::clamp (dl * gain, -bound, bound);
            if (stereo)
                right[j] = std::clamp (dr * gain, -bound, bound);
        }
    }
};
} // namespace

template <bool plain>
void OutputStage::limiterStretch (float* left, float* right, int first, int end, const ChunkParams& p,
                                  float& limiterMeter, float inGain) noexcept
{
    LimiterRun k { lookaheadLine[0].data(), lookaheadLine[1].data(), lookahead, limiterHold, lookaheadPos,
                   p.ceilingGain, p.limOn ? p.ceilingGain : 4.0f, limAttack, limRelease,
                   limiterTarget, limiterGain, limiterMeter };

    if (right != nullptr)
        p.limOn ? k.run<true, true, plain> (left, right, first, end, inGain)
                : k.run<true, false, plain> (left, right, first, end, inGain);
    else
        p.limOn ? k.run<false, true, plain> (left, right, first, end, inGain)
                : k.run<false, false, plain> (left, right, first, end, inGain);

    limiterTarget = k.heldTarget;
    limiterGain = k.gain;
    limiterMeter = k.meter;
    limiterHold = k.hold;
    lookaheadPos = k.pos;
}

} // namespace ql
