#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace render
{

/** A host transport in 4/4 at a fixed tempo. The render loop moves it to the
    first sample of each block before handing the block to the processor. */
class SimulatedPlayHead : public juce::AudioPlayHead
{
public:
    SimulatedPlayHead (double sampleRateToUse, double bpmToUse, double startBeatToUse, bool isPlayingToUse)
        : sampleRate (sampleRateToUse), bpm (bpmToUse), startBeat (startBeatToUse), playing (isPlayingToUse)
    {
    }

    /** Places the transport at a sample of the render timeline. */
    void setTimelineSample (juce::int64 sample) noexcept { timelineSample = sample; }

    /** Song position, in quarter notes, of a sample of the render timeline. */
    double beatAt (juce::int64 sample) const noexcept
    {
        return startBeat + (double) sample / sampleRate * bpm / 60.0;
    }

    juce::Optional<PositionInfo> getPosition() const override
    {
        const auto beat = beatAt (timelineSample);
        const auto secondsFromZero = beat * 60.0 / bpm;

        PositionInfo info;
        info.setBpm (bpm);
        info.setTimeSignature (TimeSignature { 4, 4 });
        info.setPpqPosition (beat);
        info.setPpqPositionOfLastBarStart (std::floor (beat / 4.0) * 4.0);
        info.setBarCount ((juce::int64) std::floor (beat / 4.0));
        info.setTimeInSeconds (secondsFromZero);
        info.setTimeInSamples ((juce::int64) std::llround (secondsFromZero * sampleRate));
        info.setIsPlaying (playing);
        info.setIsRecording (false);
        info.setIsLooping (false);
        return info;
    }

private:
    double sampleRate;
    double bpm;
    double startBeat;
    bool playing;
    juce::int64 timelineSample = 0;
};

} // namespace render
