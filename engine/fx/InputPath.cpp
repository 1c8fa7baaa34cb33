/*
 * Runs the incoming host audio through a two-grain pitch shifter, a hit-triggered envelope gate
 * and a tail fade, then mixes it with the voice sum at the chunk's output. prepare sizes the grain
 * lines and search buffers, then resetState restores the shifter and envelope; process runs per
 * chunk and always ends in mix. The two grains read one shared ring of delayed input, and whenever
 * a grain wraps, searchBestLag picks its new delay by correlating against the other grain. When
 * nothing is sounding or shifting and the gate is off, processSilentInput only writes the zeros
 * into the lines.
 */
#include "engine/fx/InputPath.h"

#include "engine/ChunkContext.h"
#include "engine/HitPatterns.h"
#include "engine/dsp/Silence.h"
#include "engine/dsp/StateGuards.h"
#include "engine/dsp/ZeroedLines.h"

#include <algorithm>
#include <cmath>

namespace ql
{

namespace
{
// C++ `%` keeps the sign of `i`, so negative indices are folded back: wrapIndex (-3, 10) gives -3,
// then 7.
inline int wrapIndex (int i, int n) noexcept
{
    i %= n;
    return i < 0 ? i + n : i;
}
} // namespace

void InputPath::prepare (double sr, bool withLines)
{
    sampleRate = sr;
    hasLines = withLines;
    // At 48000 Hz this is 5760 + 8 = 5768 samples.
    lineLength = (int) std::floor (0.12 * sr) + 8;
    const int stored = withLines ? lineLength : 0;
    for (auto& line : grainLine)
        clearLine (line, stored);
    // The mono line holds each sample twice, at w and w + N, so lag searches read runs that cross
    // the wrap point without wrapping each index.
    clearLine (monoLine, stored * 2);

    const double n = (double) lineLength;
    // Leaves room in the line for the search range, the window and a margin. At 48000 Hz: 5768 - 8
    // - 576 - 288 - 4 = 4892, so the 0.05 s cap gives 2400.
    grainLength = std::min (n - 8.0 - 0.012 * sr - 0.006 * sr - 4.0, 0.05 * sr);
    searchRange = (int) (0.012 * sr);
    searchWindow = (int) (0.006 * sr);

    // spanEven needs span / 2 + 1 entries, which this always covers.
    const int half = withLines ? std::max (0, searchRange + searchWindow) / 2 + 2 : 0;
    clearLine (spanEven, half);
    clearLine (spanOdd, half);
    clearLine (refWindow, withLines ? std::max (0, searchWindow) / 2 + 2 : 0);

    voiceLevel.setLengthSeconds (0.08, sr);
    resetState();
}

void InputPath::reset()
{
    for (auto& line : grainLine)
        std::fill (line.begin(), line.end(), 0.0f);
    std::fill (monoLine.begin(), monoLine.end(), 0.0f);
    resetState();
}

void InputPath::resetState() noexcept
{
    restartShifter();
    inputEnvLevel = 1.0f;
    inputEnvHitBeat = -1.0;
    inputEnvAttackCount = 0;
    searchesDone = 0;
}

void InputPath::restartShifter() noexcept
{
    grainWrite = 0;
    grainDelay[0] = 0.0;
    // The grains start half a cycle apart in phase, so each restarts only while the other carries
    // the whole crossfade weight.
    grainDelay[1] = 0.025 * sampleRate;
    grainPhase[0] = 0.0;
    grainPhase[1] = 0.5;
    shifterWet = 0.0f;
    // Starting at the spacing lets the first grain restart search right away.
    samplesSinceSearch = minSearchSpacing;
}

namespace
{
/** The last hit at or before t, or null. */
const Hit* lastHitAt (const std::vector<Hit>& hits, double t) noexcept
{
    const auto i = lastHitAtOrBefore (hits, t);
    return i >= 0 ? &hits[(size_t) i] : nullptr;
}
} // namespace

// The chunk's ratio multiplies the global pitch, the chop rate and the sequencer step. For
// example, +12 semitones, rate 1 and a step of -12 give 2 × 1 × 0.5 = 1, which leaves the shifter
// dry.
double InputPath::chunkRatio (const ChunkContext& ctx) noexcept
{
    const Settings& s = *ctx.settings;
    double rSeq = 1.0;
    const auto* hits = ctx.playedHits;

    if (s.seqOn && ctx.call.running && hits != nullptr && ! hits->empty())
    {
        if (const Hit* h = lastHitAt (*hits, ctx.ctl.buildPos))
        {
            double semis = 0.0;
            if (h->hasPitch)
                semis = h->pitch;
            else if (s.seqMode == 0)
            {
                const int len = std::clamp (s.seqLen, 1, 16);
                // Hit times are in beats, so this gives the hit's quarter-beat step. The 1e-6
                // stops a time such as 0.7499999 from flooring one step early. The double modulo
                // maps step -1 with len 4 to 3.
                const auto step = (long long) std::floor (4.0 * h->time + 1e-6);
                semis = s.seq[(size_t) (((step % len) + len) % len)];
            }
            rSeq = std::pow (2.0, std::clamp (semis, -36.0, 36.0) / 12.0);
        }
    }

    return std::pow (2.0, (double) ctx.ctl.pitchSemis / 12.0) * (double) ctx.ctl.chopRate * rSeq;
}

// Returns the lag k in 0..range whose stride-2 window best matches the reference window. The score
// is normalized only by the candidate's energy, since the reference energy is the same for every
// k.
int InputPath::searchBestLag (int w, double referenceDelay, int base) noexcept
{
    const int range = searchRange, window = searchWindow, n = lineLength;
    if (range < 0 || window <= 0)
        return 0;

    ++searchesDone;

    // Reference window: samples ref, ref - 2, ref - 4, ...
    int refPos = wrapIndex (w - (int) referenceDelay, n);
    // Moving into the mirrored half keeps refPos - 2 × (taps - 1) non-negative.
    if (refPos < window)
        refPos += n;
    const int taps = (window + 1) / 2;
    for (int m = 0; m < taps; ++m)
        refWindow[(size_t) m] = monoLine[(size_t) (refPos - 2 * m)];

    // Candidate samples c0, c0 - 1, ... c0 - (range + window), split by parity so each lag's
    // stride-2 window is a contiguous run of one of the two arrays.
    const int span = range + window;
    int c0 = wrapIndex (w - base, n);
    if (c0 < span)
        c0 += n;
    const int evenCount = span / 2 + 1;
    const int oddCount = (span + 1) / 2;
    for (int x = 0; x < evenCount; ++x)
        spanEven[(size_t) x] = monoLine[(size_t) (c0 - 2 * x)];
    for (int x = 0; x < oddCount; ++x)
        spanOdd[(size_t) x] = monoLine[(size_t) (c0 - 2 * x - 1)];

    int best = 0;
    float bestScore = -std::numeric_limits<float>::infinity();
    // For even k, sample c0 - k - 2m is spanEven[k/2 + m]; for odd k it is spanOdd[k/2 + m].
    // Either way each lag reads one contiguous run.
    for (int k = 0; k <= range; ++k)
    {
        const float* a = (k & 1) == 0 ? spanEven.data() + k / 2 : spanOdd.data() + k / 2;
        const float* b = refWindow.data();
        float sab = 0.0f, saa = 0.0f;
        for (int m = 0; m < taps; ++m)
        {
            sab += a[m] * b[m];
            saa += a[m] * a[m];
        }
        // The 1e-9 keeps silent candidates from dividing by zero. Strict `>` makes ties keep the
        // smallest lag.
        const float score = sab / std::sqrt (1e-9f + saa);
        if (score > bestScore)
        {
            bestScore = score;
            best = k;
        }
    }
    return best;
}

// Linear interpolation with wrap: q = -0.25 with n = 100 becomes 99.75, giving 75 % of line[0]
// plus 25 % of line[99].
float InputPath::readGrain (const std::vector<float>& line, double q) const noexcept
{
    const int n = lineLength;
    while (q < 0.0)
        q += n;
    const double fl = std::floor (q);
    const int i0 = ((int) fl) % n;
    const int i1 = (i0 + 1) % n;
    const float frac = (float) (q - fl);
    return line[(size_t) i0] + (line[(size_t) i1] - line[(size_t) i0]) * frac;
}

void InputPath::process (ChunkContext& ctx, bool snap, std::int64_t& inputFadeCount) noexcept
{
    jassert (ctx.length <= controlChunkSize);
    const int n = std::min (ctx.length, controlChunkSize);
    const Settings& s = *ctx.settings;

    if (snap)
        voiceLevel.setCurrentAndTarget (ctx.ctl.voiceLevelTarget);
    else
        voiceLevel.setTarget (ctx.ctl.voiceLevelTarget);

    float yL[controlChunkSize], yR[controlChunkSize];
    const bool hasInput = hasLines && ctx.call.hasInput && ctx.inL != nullptr && s.input > 0.0001f;

    if (hasInput)
    {
        const float* inR = ctx.inR != nullptr ? ctx.inR : ctx.inL;
        const double sr = sampleRate;
        const int N = lineLength;

        // B. Pitch ratio and shifter constants of the chunk.
        const double ratio = chunkRatio (ctx);
        // The wet amount glides toward this target through a 20 ms one-pole (cw), so the shifter
        // fades in and out rather than switching.
        const float wetTarget = std::abs (ratio - 1.0) > 0.0001 ? 1.0f : 0.0f;
        const auto* hits = ctx.playedHits;
        const bool gated = s.rateGate && ctx.call.running && hits != nullptr && ! hits->empty();

        // The gated case cannot take the silent shortcut, because its envelope moves with the hits
        // even on silent input.
        if (skipSilence && ! gated && processSilentInput (ctx, inR, n, wetTarget, inputFadeCount))
        {
            std::fill (yL, yL + n, 0.0f);
            std::fill (yR, yR + n, 0.0f);
            mix (ctx, n, true, yL, yR);
            return;
        }
        const double Lg = grainLength;
        // Each sample the delay changes by 1 - ratio, so the read point moves at ratio samples per
        // sample. At ratio 1.5 the delay shrinks by 0.5, a grain lasts Lg / 0.5 = 2 Lg samples,
        // and it restarts at base Lg so it has room to shrink.
        const double dStep = 1.0 - ratio;
        const double pStep = std::abs (1.0 - ratio) / Lg;
        const double dMax = 0.012 * sr + Lg;
        const double restartBase = ratio > 1.0 ? Lg : 0.0;
        const int base = (int) restartBase;
        const float cw = (float) (1.0 - std::exp (-1.0 / (0.02 * sr)));

        // Envelope constants.
        const auto attackSamples = (std::int64_t) (std::max (s.gateA, 0.0003f) * sr);
        const auto envCoeff = [sr] (float tau) { return (float) std::exp (-3.0 / (std::max ((double) tau, 0.0003) * sr)); };
        const float cAttack = envCoeff (s.gateA), cDecay = envCoeff (s.gateD), cRelease = envCoeff (s.gateR);
        const float sustain = std::clamp (s.gateS, 0.0f, 1.0f);
        const float gateMix = std::clamp (s.inputGateMix, 0.0f, 1.0f);

        for (int i = 0; i < n; ++i)
        {
            // The host's audio enters here: what is not a number, or absurdly loud, is silence.
            const float xL = silenceIfRunaway (ctx.inL[i]), xR = silenceIfRunaway (inR[i]);

            grainLine[0][(size_t) grainWrite] = xL;
            grainLine[1][(size_t) grainWrite] = xR;
            // Both copies are written so that the mirror in the upper half stays equal to the
            // lower half.
            monoLine[(size_t) grainWrite] = monoLine[(size_t) (grainWrite + N)] = xL + xR;

            shifterWet += (wetTarget - shifterWet) * cw;

            float shL = xL, shR = xR;
            if (shifterWet > 0.0001f)
            {
                // The read reference sits two samples behind the write point, so even with zero
                // delay the interpolation reads only samples already written. w can be negative;
                // readGrain and wrapIndex fold it back.
                const int w = grainWrite - 2;
                for (int g = 0; g < 2; ++g)
                {
                    grainDelay[g] = std::clamp (grainDelay[g] + dStep, 0.0, dMax);
                    grainPhase[g] += pStep;
                    if (grainPhase[g] >= 1.0)
                    {
                        grainPhase[g] -= 1.0;
                        int best = 0;
                        // Between searches that come too close together, the grain restarts at the
                        // plain base delay, with lag 0.
                        if (samplesSinceSearch >= minSearchSpacing)
                        {
                            best = searchBestLag (w, grainDelay[1 - g], base);
                            samplesSinceSearch = 0;
                        }
                        grainDelay[g] = best + restartBase;
                    }
                }

                const double qA = w - grainDelay[0], qB = w - grainDelay[1];
                // With phases half a cycle apart, the weights sin² and 1 - sin² sum to 1. Each
                // grain's weight is 0 when its phase wraps, so its delay jump is not heard.
                const double sinA = std::sin (juce::MathConstants<double>::pi * grainPhase[0]);
                const float wA = (float) (sinA * sinA);
                const float aL = readGrain (grainLine[0], qA), aR = readGrain (grainLine[1], qA);
                const float bL = readGrain (grainLine[0], qB), bR = readGrain (grainLine[1], qB);
                const float sL = wA * aL + (1.0f - wA) * bL;
                const float sR = wA * aR + (1.0f - wA) * bR;
                shL = xL + (sL - xL) * shifterWet;
                shR = xR + (sR - xR) * shifterWet;
            }
            ++samplesSinceSearch;

            grainWrite = grainWrite + 1 >= N ? 0 : grainWrite + 1;

            // Hit envelope target.
            float target = 1.0f;
            if (gated)
            {
                const double t = ctx.positionAt (i);
                const Hit* h = lastHitAt (*hits, t);
                // Without a duration, a hit holds for 55 % of its length but at least 0.03 beats.
                // For a length of 0.25 that is 0.1375.
                const double hold = h == nullptr ? 0.0
                                  : h->duration > 1e-6 ? h->duration : std::max (0.55 * h->length, 0.03);
                if (h == nullptr || t >= ctx.call.gapStart || t - h->time >= hold)
                {
                    target = 0.0f;
                }
                else
                {
                    // A hit with a new time restarts the attack count. The test compares the times
                    // exactly.
                    if (h->time != inputEnvHitBeat)
                    {
                        inputEnvHitBeat = h->time;
                        inputEnvAttackCount = 0;
                    }
                    target = inputEnvAttackCount < attackSamples ? 1.0f : sustain;
                    ++inputEnvAttackCount;
                }
            }

            // Rising uses the attack coefficient, falling toward the sustain level uses decay, and
            // falling to 0 uses release. exp(-3 / (tau × sr)) covers about 95 % of the distance in
            // tau seconds.
            const float c = target > inputEnvLevel ? cAttack : target > 0.0f ? cDecay : cRelease;
            inputEnvLevel += (target - inputEnvLevel) * (1.0f - c);

            // gateMix blends from the raw input (0) to the shifted, enveloped signal (1).
            yL[i] = xL + (shL * inputEnvLevel - xL) * gateMix;
            yR[i] = xR + (shR * inputEnvLevel - xR) * gateMix;
        }

        if (ctx.endsChunk()) // where the chunk ends, not where a call cuts it
        {
            flushTiny (inputEnvLevel);
            flushTiny (shifterWet);
        }

        // D. Tail fade of an engine that only rings out.
        if (ctx.call.holdPos >= 0.0)
        {
            const double fadeLength = 0.15 * sr;
            for (int i = 0; i < n; ++i)
            {
                // A raised cosine from 1 down to 0 over 150 ms. It carries on across chunks
                // through inputFadeCount and stays at 0 once the count passes the fade length.
                const double x = std::min (1.0, (double) (inputFadeCount + i) / fadeLength);
                const float g = (float) (0.5 + 0.5 * std::cos (juce::MathConstants<double>::pi * x));
                yL[i] *= g;
                yR[i] *= g;
            }
            inputFadeCount += n;
        }
    }

    mix (ctx, n, hasInput, yL, yR);
}

bool InputPath::processSilentInput (ChunkContext& ctx, const float* inR, int n, float wetTarget,
                                    std::int64_t& inputFadeCount) noexcept
{
    const Settings& s = *ctx.settings;
    // Zeros in (of either sign), no shift under way or coming, the envelope resting at 1 and every
    // factor finite: each sample comes out of the gate and the tail fade as +0, and the
    // shifter's glide settles on +0.
    if (! (shifterWet == 0.0f && wetTarget == 0.0f && inputEnvLevel == 1.0f && std::isfinite (s.gateD)
           && std::isfinite (s.inputGateMix) && std::isfinite (s.input)))
        return false;
    if (! (isSilent (ctx.inL, n) && isSilent (inR, n)))
        return false;

    // The lines take the zeros as they came, signs and all.
    const int N = lineLength;
    // Copies in runs that stop at the line's end, then wraps the write position to 0.
    for (int i = 0; i < n;)
    {
        const int k = std::min (n - i, N - grainWrite);
        std::copy (ctx.inL + i, ctx.inL + i + k, grainLine[0].data() + grainWrite);
        std::copy (inR + i, inR + i + k, grainLine[1].data() + grainWrite);
        float* mono = monoLine.data() + grainWrite;
        for (int j = 0; j < k; ++j)
            mono[j] = mono[j + N] = ctx.inL[i + j] + inR[i + j];
        i += k;
        grainWrite = grainWrite + k >= N ? 0 : grainWrite + k;
    }

    shifterWet = 0.0f;
    // Advancing the counters keeps the search spacing and the tail fade on the same timeline as a
    // processed chunk would.
    samplesSinceSearch += n;
    if (ctx.call.holdPos >= 0.0)
        inputFadeCount += n;
    ++skippedParts;
    return true;
}

void InputPath::mix (ChunkContext& ctx, int n, bool hasInput, const float* yL, const float* yR) noexcept
{
    // E. Mix point.
    float* left = ctx.outL;
    float* right = ctx.outR;
    const float inputLevel = ctx.settings->input;
    // When the level is not ramping, the gain is applied as one constant. With no right output,
    // the left output takes the average of the two input channels.
    if (! voiceLevel.isRamping())
    {
        // The level holds: every sample takes the same gain the ramp would hand out.
        const float g = voiceLevel.getTarget();
        if (! hasInput)
        {
            for (int i = 0; i < n; ++i)
                left[i] *= g;
            for (int i = 0; right != nullptr && i < n; ++i)
                right[i] *= g;
        }
        else if (right != nullptr)
        {
            for (int i = 0; i < n; ++i)
                left[i] = left[i] * g + yL[i] * inputLevel;
            for (int i = 0; i < n; ++i)
                right[i] = right[i] * g + yR[i] * inputLevel;
        }
        else
        {
            for (int i = 0; i < n; ++i)
                left[i] = left[i] * g + 0.5f * (yL[i] + yR[i]) * inputLevel;
        }
        return;
    }
    for (int i = 0; i < n; ++i)
    {
        const float g = voiceLevel.next();
        if (! hasInput)
        {
            left[i] *= g;
            if (right != nullptr)
                right[i] *= g;
        }
        else if (right != nullptr)
        {
            left[i] = left[i] * g + yL[i] * inputLevel;
            right[i] = right[i] * g + yR[i] * inputLevel;
        }
        else
        {
            left[i] = left[i] * g + 0.5f * (yL[i] + yR[i]) * inputLevel;
        }
    }
}

} // namespace ql
