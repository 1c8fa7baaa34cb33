/*
 * Runs the two send effects over one control chunk or a part of one. prepare() sizes the echo and
 * pre-delay lines and resets. processEcho() reads each repeat from the echo line, shapes the
 * feedback by character, writes input plus feedback back, and adds the repeats both to the output
 * and to the reverb sends. processReverb() then scales those sends, pre-delays them and runs them
 * through the reverb before mixing the result in. Send gains glide across a whole control chunk,
 * and echoQuietRun lets a fully silent chunk skip the echo loop.
 */
#include "engine/fx/EchoReverb.h"

#include "engine/ChunkContext.h"
#include "engine/dsp/StateGuards.h"
#include "engine/dsp/DelayLine.h"
#include "engine/dsp/RotatingPhasor.h"
#include "engine/dsp/Silence.h"
#include "engine/dsp/ZeroedLines.h"

#include <algorithm>
#include <cmath>

namespace ql
{

int EchoReverb::echoLineLengthFor (double sr, double seconds) noexcept
{
    const int full = echoLineLengthFor (sr);
    // Four seconds or more, and also NaN (which fails the comparison), give the full line.
    if (! (seconds < 4.0))
        return full;
    // For example, 0.5 s at 48 kHz gives ceil(24000) + 8 = 24008 samples. Negative seconds count
    // as 0 and give the minimum of 8.
    return std::clamp ((int) std::ceil (std::max (seconds, 0.0) * sr) + 8, 8, full);
}

void EchoReverb::prepare (double sr, double echoSeconds)
{
    sampleRate = sr;
    echoLength = echoLineLengthFor (sr, echoSeconds);
    for (auto& line : echoLine)
        clearLine (line, echoLength);
    // The line was just zeroed, so the silent path may be taken from the first chunk.
    echoQuietRun = echoLength;
    preLength = preDelayLineLengthFor (sr);
    for (auto& line : preDelayLine)
        clearLine (line, preLength);

    // The resting parameters are set before prepare(), so the reverb starts from them.
    reverb.setParameters (restingParameters());
    reverb.prepare (sr);
    resetState();
}

juce::Reverb::Parameters EchoReverb::restingParameters() noexcept
{
    juce::Reverb::Parameters p;
    p.roomSize = 0.5f;
    p.damping = 0.5f;
    p.wetLevel = 0.0f;
    p.dryLevel = 0.0f;
    p.width = 1.0f;
    p.freezeMode = 0.0f;
    return p;
}

void EchoReverb::reset()
{
    for (auto& line : echoLine)
        std::fill (line.begin(), line.end(), 0.0f);
    echoQuietRun = echoLength;
    for (auto& line : preDelayLine)
        std::fill (line.begin(), line.end(), 0.0f);
    reverb.reset();
    resetState();
}

void EchoReverb::adoptEchoLine (std::vector<float> (&fresh)[2]) noexcept
{
    const int length = (int) fresh[0].size();
    // A line that is not longer, or whose channels differ in size, is refused; the current line
    // stays in use.
    if (length <= echoLength || (int) fresh[1].size() != length)
        return;

    // The write index stays; what lies after it (the oldest repeats) moves to the new end.
    const int older = echoLength - echoWrite;
    // Reads look back from echoWrite, so every sample keeps its distance from it. For example,
    // with old length 10, write index 3 and new length 16, samples 0..2 stay in place, 3..9 move
    // to 9..15, and 3..8 keep the fresh zeros.
    for (int c = 0; c < 2; ++c)
    {
        const float* from = echoLine[c].data();
        float* to = fresh[c].data();
        std::copy (from, from + echoWrite, to);
        std::copy (from + echoWrite, from + echoLength, to + (length - older));
        echoLine[c].swap (fresh[c]);
    }
    echoLength = length;
}

void EchoReverb::resetState() noexcept
{
    echoWrite = preDelayWrite = 0;
    for (int c = 0; c < 2; ++c)
        echoToneState[c] = echoFbHpState[c] = echoInHpState[c] = echoInLpState[c] = 0.0f;
    echoWowPhase = 0.0;
    echoWetLast = reverbWetLast = echoWetFrom = reverbWetFrom = 0.0f;
    // The reverb's parameter ramps start as prepare() leaves them, not from wherever the
    // playing before a start had taken them.
    reverb.restAt (restingParameters());
}

juce::Reverb::Parameters EchoReverb::reverbParameters (int revType, float reverbSize, float revTone) noexcept
{
    // Out-of-range types fall back to the first or last character.
    const auto& t = revTypes[(size_t) std::clamp (revType, 0, 6)];
    juce::Reverb::Parameters p;
    // A size of 0.5 keeps the type's room size. Room at size 1 gives 0.55 + 0.4 = 0.95.
    p.roomSize = std::clamp (t.roomSize + 0.8f * (std::clamp (reverbSize, 0.0f, 1.0f) - 0.5f), 0.05f, 0.995f);
    // A tone of 0.5 keeps the type's damping; a lower tone damps more.
    p.damping = std::clamp (t.damping + 0.8f * (0.5f - revTone), 0.0f, 1.0f);
    p.wetLevel = t.wet * 0.3f;
    p.dryLevel = 0.0f;
    p.width = t.width;
    p.freezeMode = 0.0f;
    return p;
}

void EchoReverb::processEcho (ChunkContext& ctx, const float* sendL, const float* sendR, float* revL, float* revR) noexcept
{
    const Settings& s = *ctx.settings;
    const auto& call = ctx.call;
    const int n = ctx.length;
    float* left = ctx.outL;
    float* right = ctx.outR;

    const float x = std::clamp (ctx.ctl.echoAmount, 0.0f, 1.0f);
    // At x = 1 the send gain is 1.6 * 0.5 = 0.8 and kDry is 0.45. At x = 0.5 they are about 0.259
    // and 0.8125.
    const float x4 = x * x * x * x;
    const float wNew = (1.0f + 0.6f * x4) * 0.5f * x;
    // The glide endpoints move only on the part that opens a control chunk, so the later parts of
    // the same chunk continue the same glide.
    if (ctx.opensChunk)
    {
        echoWetFrom = echoWetLast;
        echoWetLast = wNew;
    }
    const float wOld = echoWetFrom;
    const float kDry = 1.0f - 0.35f * x - 0.2f * x4;
    // Feedback is capped at 0.9 so the repeats always decay.
    const float fb = std::min (0.6f * x + ctx.ctl.echoFeedback, 0.9f);

    const int type = s.echoType;
    // The delay is kept at least four samples short of the line so the interpolated read stays
    // inside it.
    const double D = std::clamp (call.echoDelaySamples, 1.0, (double) (echoLength - 4));
    const bool toneOn = call.echoToneOn;
    const float aTone = call.echoToneCoeff, aHp = call.echoHpCoeff, aLp = call.echoLpCoeff, a600 = call.echo600Coeff;
    // A high-pass at or below 21 Hz, or a low-pass at or above 19.9 kHz, counts as off, and that
    // filter stage is skipped.
    const bool inHp = s.echoHp > 21.0f, inLp = s.echoLp < 19900.0f;
    const int L = echoLength;

    // This comes before the phasor is built, because the silent path advances the wow phase
    // itself.
    if (skipSilence && processSilentEcho (ctx, sendL, sendR, revL, revR, kDry))
        return;

    // The Tape character's 0.55 Hz wow as a rotating phasor, started exactly from the phase each
    // chunk (the other characters have no wow: their chunks need no trigonometry).
    const double wowStep = 0.55 / sampleRate;
    RotatingPhasor wow (type == tape ? echoWowPhase : 0.0, type == tape ? wowStep : 0.0);
    bool wroteSound = false;

    for (int i = 0; i < n; ++i)
    {
        // The fraction runs over the whole control chunk. With a chunk size of 32, intoChunk 16
        // and i = 0 it is 17/32, and the chunk's last sample reaches wNew exactly.
        const float w = wOld + (wNew - wOld) * (float) (ctx.intoChunk + i + 1) / (float) controlChunkSize;

        double d = D;
        if (type == tape)
        {
            wow.advance (echoWowPhase, wowStep);
            // The Tape wow swings the delay by plus or minus 0.4 %.
            d = D * (1.0 + 0.004 * wow.s);
        }

        const float dL = readDelayed (echoLine[0].data(), L, echoWrite, d);
        const float dR = readDelayed (echoLine[1].data(), L, echoWrite, d);

        float f[2];
        if (type == pingPong)
        {
            // Ping-Pong crosses the channels on every pass through the feedback.
            f[0] = dR;
            f[1] = dL;
        }
        else if (type == mono)
        {
            f[0] = f[1] = (dL + dR) * 0.5f;
        }
        else
        {
            f[0] = dL;
            f[1] = dR;
        }

        float in[2] { sendL[i], sendR[i] };
        if (type == mono)
            in[0] = in[1] = (sendL[i] + sendR[i]) * 0.5f;

        for (int c = 0; c < 2; ++c)
        {
            if (toneOn)
            {
                echoToneState[c] += (f[c] - echoToneState[c]) * aTone;
                f[c] = echoToneState[c];
            }
            if (type == filtered)
            {
                echoFbHpState[c] += (f[c] - echoFbHpState[c]) * a600;
                f[c] -= echoFbHpState[c];
            }
            else if (type == tape)
            {
                // This soft clip has a gain of about 1 for small signals and stays below 1/1.3 in
                // magnitude.
                f[c] = std::tanh (1.3f * f[c]) / 1.3f;
            }

            // The line takes the gliding send plus the shaped feedback. The output, by contrast,
            // gets the raw read.
            float u = in[c] * w + f[c] * fb;
            if (inHp)
            {
                echoInHpState[c] += (u - echoInHpState[c]) * aHp;
                u -= echoInHpState[c];
            }
            if (inLp)
            {
                echoInLpState[c] += (u - echoInLpState[c]) * aLp;
                u = echoInLpState[c];
            }
            // Recirculating repeats would otherwise decay into denormals.
            const float stored = std::abs (u) < 1.0e-20f ? 0.0f : u;
            echoLine[(size_t) c][(size_t) echoWrite] = stored;
            wroteSound |= stored != 0.0f;
        }

        const float eL = dL;
        // Mono puts the same left read on both sides, since its line holds the averaged signal in
        // both channels.
        const float eR = type == mono ? dL : dR;
        if (right != nullptr)
        {
            left[i] = left[i] * kDry + eL;
            right[i] = right[i] * kDry + eR;
        }
        else
        {
            left[i] = left[i] * kDry + (eL + eR) * 0.5f;
        }
        // The repeats also go into the reverb sends, whose dry part is ducked like the output.
        revL[i] = revL[i] * kDry + eL;
        revR[i] = revR[i] * kDry + eR;

        if (++echoWrite >= L)
            echoWrite = 0;
    }
    // The cap keeps the counter from overflowing during long silences.
    echoQuietRun = wroteSound ? 0 : std::min<std::int64_t> (echoQuietRun + n, (std::int64_t) 1 << 40);

    // Flushed where the chunk ends, not where a call cuts it, so the cuts leave no trace.
    for (int c = 0; c < 2 && ctx.endsChunk(); ++c)
    {
        flushTiny (echoToneState[c]);
        flushTiny (echoFbHpState[c]);
        flushTiny (echoInHpState[c]);
        flushTiny (echoInLpState[c]);
    }
}

bool EchoReverb::processSilentEcho (ChunkContext& ctx, const float* sendL, const float* sendR, float* revL,
                                    float* revR, float kDry) noexcept
{
    const auto& call = ctx.call;
    const int n = ctx.length;
    // The same feedback as processEcho(), so the finiteness test covers what the loop would
    // multiply.
    const float fb = std::min (0.6f * std::clamp (ctx.ctl.echoAmount, 0.0f, 1.0f) + ctx.ctl.echoFeedback, 0.9f);
    const float wLast = echoWetLast, wFrom = echoWetFrom;

    // Only where every product of the loop is finite do zeros in give exactly +0 out and into the line.
    if (echoQuietRun < echoLength || ! (std::isfinite (fb) && std::isfinite (wLast) && std::isfinite (wFrom)))
        return false;
    // A non-finite delay or coefficient could turn the zeros into NaN in the loop, so such chunks
    // take the full path.
    if (! (std::isfinite (call.echoDelaySamples) && std::isfinite (call.echoToneCoeff) && std::isfinite (call.echoHpCoeff)
           && std::isfinite (call.echoLpCoeff) && std::isfinite (call.echo600Coeff)))
        return false;
    for (int c = 0; c < 2; ++c)
        if (echoToneState[c] != 0.0f || echoFbHpState[c] != 0.0f || echoInHpState[c] != 0.0f || echoInLpState[c] != 0.0f)
            return false;
    if (! (isSilent (sendL, n) && isSilent (sendR, n)))
        return false;

    // The repeats read are +0, and so is everything written back: the line stays as it is.
    float* left = ctx.outL;
    float* right = ctx.outR;
    // The adds stay: they turn a -0 into +0 as the loop's do.
    for (int i = 0; i < n; ++i)
        left[i] = left[i] * kDry + 0.0f;
    if (right != nullptr)
        for (int i = 0; i < n; ++i)
            right[i] = right[i] * kDry + 0.0f;
    for (int i = 0; i < n; ++i)
    {
        revL[i] = revL[i] * kDry + 0.0f;
        revR[i] = revR[i] * kDry + 0.0f;
    }

    // The checks above let -0 pass as zero, and this makes the states exactly +0.
    for (int c = 0; c < 2; ++c)
        echoToneState[c] = echoFbHpState[c] = echoInHpState[c] = echoInLpState[c] = 0.0f;

    if (ctx.settings->echoType == tape)
    {
        // The wow's phase moves on as the loop moves it, sample by sample.
        const double wowStep = 0.55 / sampleRate;
        for (int i = 0; i < n; ++i)
        {
            echoWowPhase += wowStep;
            if (echoWowPhase >= 1.0)
                echoWowPhase -= 1.0;
        }
    }

    // Taking n modulo the length keeps a single subtraction enough to wrap the index.
    echoWrite += n % echoLength;
    if (echoWrite >= echoLength)
        echoWrite -= echoLength;
    // The line was and stays all zero, so the quiet run grows as it would in the loop.
    echoQuietRun = std::min<std::int64_t> (echoQuietRun + n, (std::int64_t) 1 << 40);
    ++skippedParts;
    return true;
}

void EchoReverb::processReverb (ChunkContext& ctx, float* revL, float* revR) noexcept
{
    const Settings& s = *ctx.settings;
    const int n = ctx.length;
    float* left = ctx.outL;
    float* right = ctx.outR;

    const float y = std::clamp (ctx.ctl.reverbAmount, 0.0f, 1.0f);
    const float y4 = y * y * y * y;
    // At y = 1 the send gain is 1.5 and kRev is 0.25.
    const float gNew = (1.0f + 0.5f * y4) * y;
    if (ctx.opensChunk)
    {
        reverbWetFrom = reverbWetLast;
        reverbWetLast = gNew;
    }
    const float gOld = reverbWetFrom;
    for (int i = 0; i < n; ++i)
    {
        // This glide works the same way as the echo's, across the whole control chunk.
        const float g = gOld + (gNew - gOld) * (float) (ctx.intoChunk + i + 1) / (float) controlChunkSize;
        revL[i] *= g;
        revR[i] *= g;
    }

    // The clamp keeps the read index at least two slots behind a full wrap of the line.
    const int P = std::clamp (ctx.call.preDelaySamples, 0, preLength - 2);
    if (P > 0)
    {
        for (int i = 0; i < n; ++i)
        {
            // The write comes before the read, so a delay of P returns the sample written P calls
            // earlier.
            preDelayLine[0][(size_t) preDelayWrite] = revL[i];
            preDelayLine[1][(size_t) preDelayWrite] = revR[i];
            int r = preDelayWrite - P;
            if (r < 0)
                r += preLength;
            revL[i] = preDelayLine[0][(size_t) r];
            revR[i] = preDelayLine[1][(size_t) r];
            if (++preDelayWrite >= preLength)
                preDelayWrite = 0;
        }
    }

    // The parameters are set again on every call, so changes to the type, size and tone apply to
    // each chunk.
    reverb.setParameters (reverbParameters (ctx.call.reverbRow, ctx.ctl.reverbSize, s.revTone));
    reverb.processStereo (revL, revR, n);

    // The dry signal is ducked by kRev whether or not any reverb send came in.
    const float kRev = 1.0f - 0.5f * y - 0.25f * y4;
    for (int i = 0; i < n; ++i)
    {
        if (right != nullptr)
        {
            left[i] = left[i] * kRev + revL[i];
            right[i] = right[i] * kRev + revR[i];
        }
        else
        {
            left[i] = left[i] * kRev + (revL[i] + revR[i]) * 0.5f;
        }
    }
}

} // namespace ql
