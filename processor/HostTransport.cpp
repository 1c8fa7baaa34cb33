// Song position, tempo and play state of each block, from whatever the host reports.

#include "processor/HostTransport.h"

#include "engine/Settings.h"

#include <algorithm>
#include <cmath>

namespace
{
// Beyond these the numbers are garbage, not a song: a billion beats is years of music.
constexpr double largestPosition = 1.0e9;
constexpr double slowestBpm = 1.0, fastestBpm = 1000.0;

std::optional<double> finite (const juce::Optional<double>& v, double limit)
{
    if (v.hasValue() && std::isfinite (*v) && std::abs (*v) <= limit)
        return *v;
    return std::nullopt;
}

/** Quarter notes per bar of a time signature; 4/4 when there is none or it makes no sense. */
double quarterNotesPerBar (const juce::Optional<juce::AudioPlayHead::TimeSignature>& signature)
{
    if (signature.hasValue() && signature->numerator > 0 && signature->denominator > 0)
        return signature->numerator * 4.0 / signature->denominator;
    return 4.0;
}
} // namespace

HostTransport::Reading HostTransport::read (const juce::AudioPlayHead::PositionInfo& info, double sampleRate,
                                            double fallbackBpm)
{
    Reading r;

    // A tempo that is not a number or not above 0 is no tempo.
    if (const auto bpm = info.getBpm(); bpm.hasValue() && std::isfinite (*bpm) && *bpm > 0.0)
        r.bpm = juce::jlimit (slowestBpm, fastestBpm, *bpm);

    const double bpm = r.bpm.value_or (fallbackBpm);

    // The song position in quarter notes, else derived: from the sample position (or the time)
    // and the tempo, else from the bar with the time signature.
    r.ppq = finite (info.getPpqPosition(), largestPosition);

    std::optional<double> fromSamples;
    if (const auto samples = info.getTimeInSamples())
        fromSamples = finite ((double) *samples / sampleRate * bpm / 60.0, largestPosition);

    // A song position rounded by the host, beside an exact sample position that agrees with it
    // within the rounding at the host's tempo: the tempo has not changed since the song start,
    // and the sample position is the finer of the two. (After a tempo change they differ by far
    // more, and the song position stands.)
    if (r.ppq && fromSamples && r.bpm && std::abs (*fromSamples - *r.ppq) < roundingBeats)
        r.ppq = fromSamples;

    if (! r.ppq)
        r.ppq = fromSamples;

    if (! r.ppq)
        if (const auto seconds = finite (info.getTimeInSeconds(), largestPosition))
            r.ppq = finite (*seconds * bpm / 60.0, largestPosition);

    if (! r.ppq)
        r.ppq = finite (info.getPpqPositionOfLastBarStart(), largestPosition);

    if (! r.ppq)
        if (const auto bar = info.getBarCount())
            r.ppq = finite ((double) *bar * quarterNotesPerBar (info.getTimeSignature()), largestPosition);

    // Playing without a position, or a position without playing, counts as stopped.
    r.playing = info.getIsPlaying() && r.ppq.has_value();
    return r;
}

HostTransport::Block HostTransport::next (juce::AudioPlayHead* head, double sampleRate, double fallbackBpm,
                                          int numSamples)
{
    Block b;
    b.bpm = fallbackBpm;

    const auto info = head != nullptr ? head->getPosition() : juce::Optional<juce::AudioPlayHead::PositionInfo>();

    if (info.hasValue())
    {
        const auto r = read (*info, sampleRate, fallbackBpm);
        b.bpm = r.bpm.value_or (fallbackBpm);
        b.playing = r.playing;

        if (b.playing)
        {
            const double bps = ql::beatsPerSample (b.bpm, sampleRate);

            // Rounding by the host, not a move: carry on from where the last block ended.
            if (wasPlaying && std::abs (*r.ppq - expectedPpq) < roundingBeats)
            {
                b.ppq = continuedPosition (*r.ppq, bps);
            }
            else
            {
                // A start or a move. A position on a whole beat is taken as exact: hosts start
                // on beats and bars, and one that rounds is then no further off than before.
                b.ppq = *r.ppq;
                deviationHigh = deviationLow = 0.0;
                hostRounds = false;
                pinned = b.ppq == std::round (b.ppq);
            }
        }

        known = true;
        knownPlaying = b.playing;
        knownBpm = r.bpm;
    }
    else if (head != nullptr && known)
    {
        // A block without a position after blocks with one: nothing changed since.
        b.bpm = knownBpm.value_or (fallbackBpm);
        b.playing = knownPlaying;
        b.ppq = b.playing ? expectedPpq : 0.0;
    }
    else
    {
        known = false; // no transport at all
    }

    b.beatsPerSample = ql::beatsPerSample (b.bpm, sampleRate);
    endPreRollOnTheBoundary (b, numSamples);
    b.started = b.playing && ! wasPlaying;
    b.jumped = b.playing && wasPlaying && std::abs (b.ppq - expectedPpq) > jumpBeats + 1.0e-9; // 0.02 itself is no jump
    b.stopped = ! b.playing && wasPlaying;

    wasPlaying = b.playing;
    expectedPpq = b.ppq + b.beatsPerSample * juce::jmax (0, numSamples);
    return b;
}

double HostTransport::continuedPosition (double hostPpq, double beatsPerSample)
{
    // Each rounded position lies within half the host's grid of the true one, so the true
    // position lies within half a grid of the highest deviation and of the lowest: its best
    // estimate is the middle between them. No grid needs knowing.
    const double deviation = hostPpq - expectedPpq;

    // Deviations of a hundredth of a sample and less are arithmetic, not a grid.
    if (std::abs (deviation) > 0.01 * beatsPerSample)
        hostRounds = true;

    // A position known exactly is better than any rounded one after it.
    if (pinned)
        return expectedPpq;

    deviationHigh = std::max (deviationHigh, deviation);
    deviationLow = std::min (deviationLow, deviation);
    const double correction = 0.5 * (deviationHigh + deviationLow);
    deviationHigh -= correction;
    deviationLow -= correction;
    return expectedPpq + correction;
}

void HostTransport::endPreRollOnTheBoundary (Block& b, int numSamples)
{
    if (! b.playing || ! hostRounds || b.ppq >= 0.0 || numSamples <= 0)
        return;

    // Within the host's rounding of the song start: its positions cannot tell which side of
    // the block's end the start lies on. Moved by less than that rounding, the block ends
    // there, and the position is counted from there on.
    const double end = b.ppq + b.beatsPerSample * numSamples;
    if (end == 0.0 || std::abs (end) >= roundingBeats)
        return;

    b.ppq -= end;
    deviationHigh = deviationLow = 0.0;
    pinned = true;
}
