#pragma once

// A host play head that reports exactly what a test sets, block by block: every shape of host
// position (no position, tempo only, sample position without song position, rounded positions,
// pre-roll) can be played to the processor.

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace testaudio
{

class ScriptedPlayHead : public juce::AudioPlayHead
{
public:
    /** What the next getPosition() returns; empty: a block without a position. */
    juce::Optional<PositionInfo> next;

    juce::Optional<PositionInfo> getPosition() const override { return next; }

    /** A full position as most hosts give it: song position, tempo, 4/4, play state. */
    static PositionInfo at (double ppq, double bpm, bool playing = true)
    {
        PositionInfo info;
        info.setPpqPosition (ppq);
        info.setBpm (bpm);
        info.setTimeSignature (TimeSignature { 4, 4 });
        info.setIsPlaying (playing);
        return info;
    }

    /** What the LV2 wrapper gives: sample position, tempo, bar, signature, play state; no song
        position in quarter notes. */
    static PositionInfo samplesOnly (juce::int64 sample, double sampleRate, double bpm, bool playing = true)
    {
        PositionInfo info;
        info.setTimeInSamples (sample);
        info.setTimeInSeconds ((double) sample / sampleRate);
        info.setBpm (bpm);
        info.setTimeSignature (TimeSignature { 4, 4 });
        info.setBarCount ((juce::int64) std::floor ((double) sample / sampleRate * bpm / 60.0 / 4.0));
        info.setIsPlaying (playing);
        return info;
    }
};

} // namespace testaudio
