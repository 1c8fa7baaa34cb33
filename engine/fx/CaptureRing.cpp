#include "engine/fx/CaptureRing.h"

#include "engine/ChunkContext.h"
#include "engine/fx/ChopRows.h"
#include "engine/dsp/Silence.h"
#include "engine/dsp/ZeroedLines.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace ql
{

int CaptureRing::ringLengthFor (double sr, double seconds) noexcept
{
    const int full = (int) std::floor (8.0 * sr) + 1;
    if (! (seconds < 8.0))
        return full;
    // The shortest ring still keeps a 16-sample repeat slice within a quarter of it.
    constexpr int shortest = 64;
    return std::clamp ((int) std::ceil (std::max (seconds, 0.0) * sr) + (seconds > 0.0 ? 256 : 0), shortest, full);
}

void CaptureRing::prepare (double sr, double seconds)
{
    sampleRate = sr;
    ringLengthSamples = ringLengthFor (sr, seconds);
    for (auto& line : captureLine)
        clearLine (line, ringLengthSamples);
    silentWrites = ringLengthSamples;
    resetState();
}

void CaptureRing::reset()
{
    for (auto& line : captureLine)
        std::fill (line.begin(), line.end(), 0.0f);
    silentWrites = ringLengthSamples;
    resetState();
}

void CaptureRing::adoptLine (std::vector<float> (&fresh)[2]) noexcept
{
    const int length = (int) fresh[0].size();
    const int old = ringLengthSamples;
    if (length <= old || (int) fresh[1].size() != length)
        return;

    // The write index stays; what lies after it (the oldest samples) moves to the new end, and
    // so does every read position there.
    const int moved = length - old;
    for (int c = 0; c < 2; ++c)
    {
        const float* from = captureLine[c].data();
        float* to = fresh[c].data();
        std::copy (from, from + captureWrite, to);
        std::copy (from + captureWrite, from + old, to + captureWrite + moved);
        captureLine[c].swap (fresh[c]);
    }

    if (ringCapture >= captureWrite)
        ringCapture += moved;
    if (tapePos >= (double) captureWrite)
        tapePos += moved;
    if (ringReadPos >= (double) captureWrite)
        ringReadPos += moved;
    // A ring of +0s grows into one (the new storage is zeroed); otherwise the count of the last
    // +0 writes still holds.
    if (silentWrites >= old)
        silentWrites = length;
    ringLengthSamples = length;
}

void CaptureRing::restartWrite() noexcept
{
    const int shift = captureWrite;
    const int R = ringLengthSamples;
    captureWrite = 0;
    ringCapture = ((ringCapture - shift) % R + R) % R;
    ringReadPos -= shift;
    if (ringReadPos < 0.0)
        ringReadPos += R;
    tapePos -= shift;
    if (tapePos < 0.0)
        tapePos += R;
}

void CaptureRing::resetState() noexcept
{
    captureWrite = 0;
    tapeActive = false;
    tapePos = 0.0;
    ringStep = -1;
    ringAction = 0;
    ringCapture = 0;
    ringCount = 0;
    ringLength = 1;
    ringToEnd = false;
    ringReadPos = 0.0;
}

float CaptureRing::readInterpolated (const std::vector<float>& line, double pos) const noexcept
{
    const int i0 = std::clamp ((int) pos, 0, ringLengthSamples - 1);
    const int i1 = i0 + 1 >= ringLengthSamples ? 0 : i0 + 1;
    const float frac = (float) (pos - (double) (int) pos);
    return line[(size_t) i0] + (line[(size_t) i1] - line[(size_t) i0]) * frac;
}

void CaptureRing::process (ChunkContext& ctx) noexcept
{
    const int n = ctx.length;
    if (skipSilence && n > 0 && silentWrites >= ringLengthSamples && isPositiveZero (ctx.outL, n)
        && isPositiveZero (ctx.outR, n))
    {
        // Every read of the ring gives +0 and every fade, gain and cross-fade is a number of at
        // least +0 that keeps it so: the samples come out as they went in.
        run<true> (ctx);
        ++skippedParts;
        return;
    }

    run<false> (ctx);

    // Whether the ring now holds only +0: the samples just written are looked at, not the ring.
    silentWrites = silentWritesAfter (silentWrites, captureLine[0].data(), captureLine[1].data(), captureWrite, n,
                                      ringLengthSamples);
}

template <bool silent>
void CaptureRing::run (ChunkContext& ctx) noexcept
{
    const auto& call = ctx.call;
    const int n = ctx.length;
    const int R = ringLengthSamples;
    float* left = ctx.outL;
    float* right = ctx.outR;

    if constexpr (silent)
    {
        // No tape stop and no run going, and every sample of the part on the step the ring last
        // saw (positions only grow within a part that does not reach the loop point, so its first
        // and last sample bound the rest): each sample would only move the write position on.
        if (ringAction == 0 && ! (call.hasTapeStop && call.running) && call.advance >= 0.0 && n > 0)
        {
            const double first = ctx.beatAt (0) - ctx.cycleStart, last = ctx.beatAt (n - 1) - ctx.cycleStart;
            if (first > -1.0e9 && last < call.totalBeats && (std::int64_t) std::floor (4.0 * first) == ringStep
                && (std::int64_t) std::floor (4.0 * last) == ringStep)
            {
                tapeActive = false;
                captureWrite += n % R;
                if (captureWrite >= R)
                    captureWrite -= R;
                return;
            }
        }
    }

    const auto rows = ChopRowResolver::forChunk (ctx);

    const double edgeSamples = 0.003 * sampleRate;
    const double tapeSpan = call.gapStart - call.tapeStart;

    for (int i = 0; i < n; ++i)
    {
        const float inL = silent ? 0.0f : left[i];
        const float inR = silent ? 0.0f : (right != nullptr ? right[i] : inL);
        if constexpr (! silent)
        {
            captureLine[0][(size_t) captureWrite] = inL;
            captureLine[1][(size_t) captureWrite] = inR;
        }

        const double t = ctx.positionAt (i);

        if (call.hasTapeStop && call.running && t >= call.tapeStart && t < call.gapStart)
        {
            if (! tapeActive)
            {
                tapeActive = true;
                tapePos = captureWrite;
            }
            const double r = 1.0 - (t - call.tapeStart) / tapeSpan;
            if constexpr (! silent)
            {
                const float fade = (float) std::min (r / 0.15, 1.0);
                left[i] = readInterpolated (captureLine[0], tapePos) * fade;
                if (right != nullptr)
                    right[i] = readInterpolated (captureLine[1], tapePos) * fade;
            }
            tapePos += std::max (r, 0.0);
            if (tapePos >= R)
                tapePos -= R;
            ringAction = 0;
            ringStep = -1;
        }
        else if (call.hasTapeStop && call.running && t >= call.gapStart)
        {
            if constexpr (! silent)
            {
                left[i] = 0.0f;
                if (right != nullptr)
                    right[i] = 0.0f;
            }
            tapeActive = false;
        }
        else
        {
            tapeActive = false;

            const auto step = (std::int64_t) std::floor (4.0 * t);
            if (step != ringStep)
            {
                ringStep = step;
                const int a = rows.ringAction (step);
                if (! (a == ringAction && a != 0))
                {
                    ringAction = a;
                    ringCapture = captureWrite;
                    ringReadPos = captureWrite;
                    ringCount = 0;
                    if (a != 0)
                    {
                        const double beats = ChopRowResolver::runBeats (step, a, [&rows] (std::int64_t x) { return rows.ringAction (x); });
                        ringLength = ChopRowResolver::runSamples (beats, call.beatsPerSample);
                        // A stop or a roll that lasts to the end of a held build does not hand
                        // back to the live signal: behind it the shifter's line, the echo and the
                        // reverb still hold what it had covered.
                        ringToEnd = (a == ChopRowResolver::tapeSlow || (a >= 1 && a <= 4)) // TAPE, or a repeat
                                    && rows.runReachesHeldEnd (step, beats);
                    }
                }
            }

            if (silent && ringAction != 0)
            {
                // Only the run's count and the slowing tape's read position move on.
                const int count = ringCount;
                if (ringCount < INT_MAX)
                    ++ringCount;
                if (ringAction == ChopRowResolver::tapeSlow)
                {
                    const double r = 1.0 - (double) count / (double) ringLength;
                    ringReadPos += std::max (r, 0.0);
                    if (ringReadPos >= R)
                        ringReadPos -= R;
                }
            }
            else if (ringAction != 0)
            {
                const int count = ringCount;
                if (ringCount < INT_MAX)
                    ++ringCount;

                float pL = inL, pR = inR;
                switch (ringAction)
                {
                    case 1: case 2: case 3: case 4:
                    {
                        const double slice = 0.5 / (double) (1 << (ringAction - 1));
                        int S = (int) std::min (slice / call.beatsPerSample, (double) INT_MAX);
                        S = S < 16 ? 16 : std::min (S, R / 4);
                        const int pos = count % S;
                        float g = std::min (1.0f, (float) (S - pos) / 48.0f);
                        if (count >= S)
                            g = std::min (g, (float) pos / 48.0f);
                        // At a held end the roll fades out where its run ends, and stays silent.
                        if (ringToEnd)
                            g *= (float) std::clamp ((ringLength - (double) count) / edgeSamples, 0.0, 1.0);
                        const auto idx = (size_t) ((ringCapture + pos) % R);
                        pL = captureLine[0][idx] * g;
                        pR = captureLine[1][idx] * g;
                        break;
                    }
                    case ChopRowResolver::reverse:
                    {
                        int idx = (ringCapture - std::min (count, R - 1)) % R;
                        if (idx < 0)
                            idx += R;
                        pL = captureLine[0][(size_t) idx];
                        pR = captureLine[1][(size_t) idx];
                        break;
                    }
                    case ChopRowResolver::tapeSlow:
                    {
                        const double r = 1.0 - (double) count / (double) ringLength;
                        const float fade = (float) std::clamp (r / 0.2, 0.0, 1.0);
                        pL = readInterpolated (captureLine[0], ringReadPos) * fade;
                        pR = readInterpolated (captureLine[1], ringReadPos) * fade;
                        ringReadPos += std::max (r, 0.0);
                        if (ringReadPos >= R)
                            ringReadPos -= R;
                        break;
                    }
                    default: break;
                }

                const double closing = ringToEnd ? 1.0 : (ringLength - (double) count) / edgeSamples;
                const float edge = (float) std::clamp (std::min (closing, (double) count / edgeSamples), 0.0, 1.0);
                left[i] = inL + (pL - inL) * edge;
                if (right != nullptr)
                    right[i] = inR + (pR - inR) * edge;
            }
        }

        if (++captureWrite >= R)
            captureWrite = 0;
    }
}

} // namespace ql
