// Song position, tempo and play state of each block, from whatever the host reports.

#include "processor/HostTransport.h"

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

    if (! r.ppq)
        if (const auto samples = info.getTimeInSamples())
            r.ppq = finite ((double) *samples / sampleRate * bpm / 60.0, largestPosition);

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
            b.ppq = *r.ppq;

            // Rounding by the host, not a move: carry on exactly where the last block ended.
            if (wasPlaying && std::abs (b.ppq - expectedPpq) < roundingBeats)
                b.ppq = expectedPpq;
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

    b.beatsPerSample = b.bpm / 60.0 / sampleRate;
    b.started = b.playing && ! wasPlaying;
    b.jumped = b.playing && wasPlaying && std::abs (b.ppq - expectedPpq) > jumpBeats + 1.0e-9; // 0.02 itself is no jump
    b.stopped = ! b.playing && wasPlaying;

    wasPlaying = b.playing;
    expectedPpq = b.ppq + b.beatsPerSample * juce::jmax (0, numSamples);
    return b;
}
