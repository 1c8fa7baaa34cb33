#include "engine/fx/BandWidth.h"

#include "engine/Settings.h"
#include "engine/dsp/DelayLine.h"
#include "engine/dsp/RotatingPhasor.h"
#include "engine/dsp/Silence.h"
#include "engine/dsp/StateGuards.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ql
{

namespace
{
struct Bands
{
    float full, low, mid, high;
};

inline bool allOn (const std::array<bool, numBands>& on) noexcept { return on[0] && on[1] && on[2]; }

/** The selected bands of a switch triple: the full signal when all are on, else the sum of those on. */
inline float selected (const std::array<bool, numBands>& on, const Bands& b) noexcept
{
    if (allOn (on))
        return b.full;
    return (on[0] ? b.low : 0.0f) + (on[1] ? b.mid : 0.0f) + (on[2] ? b.high : 0.0f);
}

inline float& bandRef (Bands& b, int index) noexcept { return index == 0 ? b.low : index == 1 ? b.mid : b.high; }

inline void msPair (float& l, float& r, float k) noexcept
{
    const float m = (l + r) * 0.5f;
    const float sd = (l - r) * 0.5f * k;
    l = m + sd;
    r = m - sd;
}
} // namespace

void BandWidth::prepare (double sr, int maxBlock)
{
    sampleRate = sr;
    bands.prepare (sr);

    lineLength = (int) std::floor (0.06 * sr) + 4;
    for (auto& line : widthLine)
        line.assign ((size_t) lineLength, 0.0f);
    reset();
}

void BandWidth::reset()
{
    for (auto& line : widthLine)
        std::fill (line.begin(), line.end(), 0.0f);
    silentWrites = lineLength;
    resetState();
}

void BandWidth::resetState() noexcept
{
    bands.reset();
    widthWrite = 0;
    widthPhase = 0.0;
    haasAmount = 0.0f;
}

void BandWidth::setLowCrossover (float hz) { bands.setLowCrossover (hz); }

void BandWidth::setHighCrossover (float hz) { bands.setHighCrossover (hz); }

float BandWidth::readLine (const std::vector<float>& line, float ms) const noexcept
{
    const double d = std::clamp ((double) ms * 0.001 * sampleRate, 1.0, (double) (lineLength - 3));
    return readDelayed (line.data(), lineLength, widthWrite, d);
}

bool BandWidth::restChunk (const float* left, const float* right, int n, const Settings& s, bool split,
                          float widthUp, float widthDown, const Sends& sends) noexcept
{
    // Unsplit +0 samples stay +0 through every width type (a silent line's reads are zeros of
    // either sign, which added to +0 give +0) and go to the sends as +0; amounts that are not
    // numbers would turn them into NaN instead.
    if (split || n <= 0 || ! std::isfinite (widthUp) || ! std::isfinite (widthDown)
        || ! isPositiveZero (left, n) || (right != nullptr && ! isPositiveZero (right, n)))
        return false;

    const int type = std::clamp (s.widthType, 0, 3);
    if (right != nullptr && type != stereoMS && lineLength >= 9)
    {
        if (silentWrites < lineLength)
            return false;

        // The line takes +0s where it already holds them; the modulation and the Haas glide move on.
        const double step = 0.6 / sampleRate;
        for (int i = 0; i < n; ++i)
        {
            widthPhase += step;
            if (widthPhase >= 1.0)
                widthPhase -= 1.0;
        }
        if (type == haas)
            for (int i = 0; i < n; ++i)
                haasAmount += (widthUp - haasAmount) * 0.0005f;
        widthWrite = (int) (((std::int64_t) widthWrite + n) % lineLength);
    }

    for (auto* send : { sends.echoL, sends.echoR, sends.revL, sends.revR })
        std::memset (send, 0, sizeof (float) * (size_t) n);
    ++skippedParts;
    return true;
}

void BandWidth::process (float* left, float* right, int n, const Settings& s, bool split,
                         float widthUp, float widthDown, const Sends& sends, bool chunkEnds) noexcept
{
    if (skipSilence && restChunk (left, right, n, s, split, widthUp, widthDown, sends))
        return;

    const bool stereo = right != nullptr;
    const int type = std::clamp (s.widthType, 0, 3);
    const bool delayType = type != stereoMS && lineLength >= 9;
    // The 0.6 Hz modulation as a rotating phasor, started exactly from the phase each chunk.
    const double step = 0.6 / sampleRate;
    RotatingPhasor mod (widthPhase, step);

    // The bands of a stretch of samples are split together, then the stretch is widened sample by sample.
    constexpr int stretch = 64;
    std::array<float, stretch> in[2], low[2], mid[2], high[2];
    const ThreeBandSplit::Bands split3 { { low[0].data(), low[1].data() }, { mid[0].data(), mid[1].data() },
                                         { high[0].data(), high[1].data() } };

    for (int start = 0; start < n; start += stretch)
    {
        const int end = std::min (n, start + stretch);
        if (split)
        {
            // A runaway sample reaches the crossovers as silence, so the bands' state (and the echo
            // and reverb tails fed from the bands) carry on as if it had never come.
            for (int i = start; i < end; ++i)
            {
                in[0][(size_t) (i - start)] = silenceIfRunaway (left[i]);
                in[1][(size_t) (i - start)] = silenceIfRunaway (stereo ? right[i] : left[i]);
            }
            bands.process (in[0].data(), in[1].data(), end - start, split3);
        }

        for (int i = start; i < end; ++i)
        {
            Bands b[2];
            b[0].full = left[i];
            b[1].full = stereo ? right[i] : left[i];

            for (int c = 0; c < 2; ++c)
            {
                if (split)
                {
                    const auto k = (size_t) (i - start);
                    b[c].low = low[c][k];
                    b[c].mid = mid[c][k];
                    b[c].high = high[c][k];
                }
                else
                {
                    b[c].low = b[c].full;
                    b[c].mid = b[c].high = 0.0f;
                }
            }

            if (stereo)
            {
                const float inL = selected (s.widthBand, b[0]);
                const float inR = selected (s.widthBand, b[1]);

                if (delayType)
                {
                    widthLine[0][(size_t) widthWrite] = inL;
                    widthLine[1][(size_t) widthWrite] = inR;
                    mod.advance (widthPhase, step);
                    const auto sn = (float) mod.s;

                    float outL = inL, outR = inR;
                    if (type == haas)
                    {
                        haasAmount += (widthUp - haasAmount) * 0.0005f;
                        outR = readLine (widthLine[1], 0.5f + 19.5f * haasAmount);
                    }
                    else if (type == chorus)
                    {
                        const float wetL = readLine (widthLine[0], 9.0f + 3.5f * sn);
                        const float wetR = readLine (widthLine[1], 9.0f - 3.5f * sn);
                        const float norm = 1.0f / (1.0f + 0.245f * widthUp);
                        outL = (inL + 0.7f * widthUp * wetL) * norm;
                        outR = (inR + 0.7f * widthUp * wetR) * norm;
                    }
                    else
                    {
                        const auto cs = (float) mod.c;
                        const float m = (readLine (widthLine[0], 14.0f + 2.0f * cs) + readLine (widthLine[1], 17.0f - 2.0f * sn)) * 0.5f;
                        outL = inL + 0.55f * widthUp * m;
                        outR = inR - 0.55f * widthUp * m;
                    }

                    if (++widthWrite >= lineLength)
                        widthWrite = 0;

                    const float dL = outL - inL, dR = outR - inR;
                    b[0].full += dL;
                    b[1].full += dR;
                    if (split)
                    {
                        const int target = s.widthBand[0] ? 0 : s.widthBand[1] ? 1 : s.widthBand[2] ? 2 : -1;
                        if (target >= 0)
                        {
                            bandRef (b[0], target) += dL;
                            bandRef (b[1], target) += dR;
                        }
                    }
                }
                else if (widthUp > 0.001f)
                {
                    const float k = 1.0f + 1.5f * widthUp;
                    float wl = inL, wr = inR;
                    msPair (wl, wr, k);
                    b[0].full += wl - inL;
                    b[1].full += wr - inR;
                    if (split)
                        for (int band = 0; band < numBands; ++band)
                            if (s.widthBand[(size_t) band])
                                msPair (bandRef (b[0], band), bandRef (b[1], band), k);
                }

                if (widthDown > 0.001f)
                {
                    const float k = 1.0f - widthDown;
                    msPair (b[0].full, b[1].full, k);
                    if (split)
                        for (int band = 0; band < numBands; ++band)
                            msPair (bandRef (b[0], band), bandRef (b[1], band), k);
                }
            }

            left[i] = b[0].full;
            if (stereo)
                right[i] = b[1].full;

            // The sends feed the echo line and the reverb, which would keep a runaway value (or its
            // absence from their tails) for ever: they take it as silence.
            if (split)
            {
                sends.echoL[i] = silenceIfRunaway (selected (s.echoBand, b[0]));
                sends.revL[i] = silenceIfRunaway (selected (s.revBand, b[0]));
                sends.echoR[i] = stereo ? silenceIfRunaway (selected (s.echoBand, b[1])) : sends.echoL[i];
                sends.revR[i] = stereo ? silenceIfRunaway (selected (s.revBand, b[1])) : sends.revL[i];
            }
            else
            {
                sends.echoL[i] = sends.revL[i] = silenceIfRunaway (b[0].full);
                sends.echoR[i] = sends.revR[i] = stereo ? silenceIfRunaway (b[1].full) : sends.revL[i];
            }
        }
    }

    // Whether the line now holds only +0: the samples just written are looked at, not the line.
    if (stereo && delayType && n > 0)
        silentWrites = silentWritesAfter (silentWrites, widthLine[0].data(), widthLine[1].data(), widthWrite, n, lineLength);

    if (split && chunkEnds)
        bands.snapToZero();
}

} // namespace ql
