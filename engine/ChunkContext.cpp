/*
 * Turns a render request and the settings into per-call values once, then places each part of a
 * control chunk for the stages. computeCallValues fixes the beat origin, the hold state, song
 * position, input pointers and filter, delay and gap constants. ChunkContext then uses those
 * values: beginChunk and beginLeadIn set the output and input pointers and call setPart, which
 * finds the build cycle of the part through positionInCycle. When the part opens its chunk,
 * setPart also works out the build position of the controls. `call`, `out` and `callStart` must be
 * set before any begin call.
 */
#include "engine/ChunkContext.h"

#include "engine/fx/EchoReverb.h"

#include <algorithm>
#include <cmath>

namespace ql
{

CallValues computeCallValues (const CallRequest& r, const Settings& s) noexcept
{
    CallValues cv;
    const double sr = r.sampleRate;
    // Holding sets advance to 0, the origin to holdPos and originSample to 0, so every sample's
    // beat equals holdPos.
    const bool holding = r.holdPos >= 0.0;
    cv.sampleRate = sr;
    cv.bpm = r.bpm;
    cv.running = r.running;
    cv.holdPos = r.holdPos;

    cv.totalBeats = 4.0 * s.bars;
    cv.beatsPerSample = beatsPerSample (r.bpm, sr);
    cv.advance = holding ? 0.0 : cv.beatsPerSample;
    cv.originBeat = holding ? r.holdPos : r.originBeat;
    cv.originSample = holding ? 0 : r.originSample;
    cv.startBeat = cv.originBeat + (double) cv.originSample * cv.advance;
    // Without a host song position the shaper runs on the position the caller gave.
    const double callerBeat = r.originBeat + (double) r.originSample * cv.beatsPerSample;
    // The request's default songBeat of -1e9 marks "no host position".
    const bool hostSong = r.songBeat >= -1.0e8;
    cv.songPos = hostSong ? r.songBeat : callerBeat;
    // With a host position the song always moves; without one it stops only while holding.
    cv.songAdvance = hostSong || ! holding ? cv.beatsPerSample : 0.0;

    const auto* input = r.input;
    // The input is used only when it covers the whole segment and the input level is above 0.0001;
    // otherwise both pointers stay null.
    if (input != nullptr && input->getNumChannels() >= 1 && input->getNumSamples() >= r.start + r.num
        && s.input > 0.0001f)
    {
        cv.inputL = input->getReadPointer (0, r.start);
        cv.inputR = input->getNumChannels() > 1 ? input->getReadPointer (1, r.start) : cv.inputL;
        cv.hasInput = true;
    }

    const auto allOn = [] (const std::array<bool, numBands>& on) { return on[0] && on[1] && on[2]; };
    cv.bandSplitNeeded = ! allOn (s.revBand) || ! allOn (s.echoBand) || ! allOn (s.widthBand);
    // Example: a ceiling of -6 dB gives about 0.501.
    cv.ceilingGain = s.ceiling > -100.0f ? std::pow (10.0f, s.ceiling / 20.0f) : 0.0f;
    // Example: ratio 4 gives 0.75; ratios at or below 1 give 0, no compression.
    cv.compSlope = 1.0f - 1.0f / std::max (s.compRatio, 1.0f);

    cv.gapStart = cv.totalBeats - s.dropGap;
    // Counts sixteenths; the small epsilon keeps a gapStart of 30 that rounds to just under 30 at
    // step 120.
    cv.gapStep = (juce::int64) std::floor (4.0 * cv.gapStart + 0.000001);

    double tapeBeats = s.tapeStop;
    // End fill 1 forces a tape stop of at least one bar.
    if (s.endFill == 1)
        tapeBeats = std::max (tapeBeats, 4.0);
    cv.hasTapeStop = tapeBeats > 0.0;
    // The tape stop ends where the gap begins and never starts before beat 0.
    cv.tapeStart = cv.hasTapeStop ? std::max (0.0, cv.gapStart - tapeBeats) : 0.0;

    cv.reverbRow = std::clamp (s.revType, 0, (int) revTypes.size() - 1);

    const int preDelayLength = EchoReverb::preDelayLineLengthFor (sr);
    // Example: 20 ms at 48 kHz gives 960 samples, capped 2 short of the line length.
    cv.preDelaySamples = std::clamp ((int) (s.revPre * 0.001 * sr), 0, std::max (0, preDelayLength - 2));

    const double echoLength = EchoReverb::echoLineLengthFor (sr);
    const double d = echoTimeBeats[(size_t) std::clamp (s.echoTime, 0, 7)] / cv.beatsPerSample;
    // At least one sample and at most 4 short of the echo line.
    cv.echoDelaySamples = d < 1.0 ? 1.0 : std::min (d, echoLength - 4.0);

    const auto srf = (float) sr;
    const float nyq = 0.45f * srf;
    const float twoPi = juce::MathConstants<float>::twoPi;
    // One-pole coefficients 1 - exp(-2 pi f / sr); the low-pass is capped at 0.45 sr and the
    // high-pass kept in 20..2000 Hz.
    cv.echoLpCoeff = 1.0f - std::exp (-twoPi * std::min (s.echoLp, nyq) / srf);
    const float hpHz = s.echoHp < 20.0f ? 20.0f : std::min (s.echoHp, 2000.0f);
    cv.echoHpCoeff = 1.0f - std::exp (-twoPi * hpHz / srf);
    cv.echo600Coeff = 1.0f - std::exp (-twoPi * 600.0f / srf);
    // Tone 0 gives 600 Hz and tone near 1 nearly 18 kHz (600 x 30^tone); from 0.995 up a fixed
    // 0.35 is used.
    cv.echoToneCoeff = s.echoTone < 0.995f
                         ? 1.0f - std::exp (-twoPi * std::min (600.0f * std::pow (30.0f, s.echoTone), nyq) / srf)
                         : 0.35f;
    cv.echoToneOn = s.echoType == 3 || s.echoTone < 0.995f;

    cv.shaperBeats = scLengthBeats[(size_t) std::clamp (s.scLen, 0, 7)];
    // Smooths with a time constant of 0.8 ms.
    cv.shaperSmooth = (float) (1.0 - std::exp (-1.0 / (0.0008 * sr)));
    return cv;
}

namespace
{
/** The unwrapped beat u as a position in [0, total) and the start of its build cycle: a whole
    number of builds, so positions measured from it are exact differences. A beat that is not
    a number starts the build. */
double positionInCycle (double u, double total, double& cycleStart) noexcept
{
    // Example: u = 70 and total = 32 give cycleStart 64 and position 6.
    cycleStart = std::floor (u / total) * total;
    double pos = u - cycleStart;
    // Rounding in the division can leave pos at total or slightly below 0; these branches move it
    // into range.
    if (pos >= total)
    {
        cycleStart += total;
        pos -= total;
    }
    else if (pos < 0.0)
    {
        cycleStart -= total;
        pos += total;
    }
    // Catches NaN and infinite beats, for which both comparisons fail.
    if (! (pos < total) || ! (pos >= 0.0))
    {
        cycleStart = u;
        pos = 0.0;
    }
    return pos;
}
} // namespace

void ChunkContext::beginChunk (int chunkOffset, int chunkLength, int samplesIntoChunk, bool opens) noexcept
{
    setPart (chunkOffset, chunkLength, samplesIntoChunk, opens);
    start = callStart + chunkOffset;
    outL = out->getWritePointer (0, start);
    outR = numOutChannels > 1 ? out->getWritePointer (1, start) : nullptr;
    // The call's input pointers already start at the call's first sample, so only the chunk offset
    // is added.
    inL = call.hasInput ? call.inputL + chunkOffset : nullptr;
    inR = call.hasInput ? call.inputR + chunkOffset : nullptr;
}

void ChunkContext::beginLeadIn (int samples, float* left, float* right) noexcept
{
    // A negative offset puts beatAt (0) that many samples before the call; the output goes to the
    // given buffers, not `out`.
    setPart (-samples, samples, 0, true);
    start = callStart;
    outL = left;
    outR = numOutChannels > 1 ? right : nullptr;
    inL = inR = nullptr;
}

void ChunkContext::setPart (int chunkOffset, int chunkLength, int samplesIntoChunk, bool opens) noexcept
{
    // Example: intoChunk 20 with chunkLength 32 leaves length 12, so the part never runs past the
    // chunk end.
    intoChunk = std::clamp (samplesIntoChunk, 0, controlChunkSize - 1);
    opensChunk = opens;
    offset = chunkOffset;
    length = std::min (chunkLength, controlChunkSize - intoChunk);

    const double total = call.totalBeats;
    // cycleStart is updated for every part, while the controls below change only for a part that
    // opens the chunk.
    const double pos = positionInCycle (beatAt (0), total, cycleStart);

    if (! opens)
        return;

    // The controls are those of the chunk's first sample, also where that lies before the part
    // (in the build cycle before, when the part begins just past the loop point).
    chunkCycleStart = cycleStart;
    // For a part starting inside the chunk, the chunk's first sample lies intoChunk samples
    // earlier, possibly in the previous build cycle, so it gets its own cycle start.
    ctl.buildPos = intoChunk == 0 ? pos : positionInCycle (beatAt (-intoChunk), total, chunkCycleStart);
    ctl.buildFrac = ctl.buildPos / total;
}

} // namespace ql
