// The effect edition's build windows: outside the loop mode the build runs in windows (once
// from a start bar, or from Build On or a note). When a window ends the two engines trade
// places: the one that played the window rings out as the tail while the other carries on with
// the track, fading in after its look-ahead.

#include "processor/PluginProcessor.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float quietPeak = 1.0e-5f;
constexpr double quietSecondsToEnd = 0.5;
constexpr double longestTailSeconds = 30.0;
constexpr double tailFadeSeconds = 0.01;
} // namespace

void QuillonAudioProcessor::makeWindowOffSettings()
{
    // A window plays the build once, and the tail holds where it ended.
    block.settings.endHeld = block.fxMode != 0;

    auto& off = block.windowOffSettings;
    off = block.settings;

    if (block.fxMode == 0)
        return;

    // Outside a window the track passes with none of the build's own effects.
    off.pitch = off.hp = off.lp = off.reverb = off.delay = off.volStart = 0.0f;
    off.gate = off.width = off.pan = off.lfoDepth = off.glitch = 0.0f;
    off.dropGap = off.tapeStop = 0.0;
    off.scFollow = false;
    off.rateGate = false;

    for (auto& lfo : off.laneLfos)
        lfo.on = false;
    for (auto& target : off.targets)
        target.on = false;
}

void QuillonAudioProcessor::endWindow()
{
    // A tail still playing on the other engine is cut: that engine takes over the track now.
    if (tailState != 0)
        otherEngine->endTail();

    std::swap (currentEngine, otherEngine);

    // The engine that played the window carries on from where its window ended.
    const double held = lastBuildPos < 0.0 ? 0.0 : std::min (lastBuildPos, block.buildBeats - 1.0e-6);
    otherEngine->holdTail (held);

    tailState = 1;
    tailSamples = 0;
    tailQuietSamples = 0;
}

void QuillonAudioProcessor::runTail (int start, int n, bool inWindow, bool idle, double buildBeat, double songBeat,
                                     bool running)
{
    const auto& b = block;

    if (b.fxMode == 0)
    {
        // Switched to the loop mode: the tail fades out rather than stopping dead.
        if (tailState == 1)
        {
            tailState = 2;
            tailFadeSamples = 0;
        }
    }
    else if (inWindow && ! idle && tailState == 1 && buildBeat >= b.buildBeats - 1.0)
    {
        // The next window is in its last beat: the old tail makes room.
        tailState = 2;
        tailFadeSamples = 0;
    }

    if (tailState != 0)
    {
        mixTail (start, n, songBeat, running);
    }
    else if (b.fxMode != 0 && inWindow && ! idle)
    {
        // The other engine hears the track too, so it is in step when it takes over; its
        // output is not used.
        otherEngine->render ({ &tailOutput, start, n, 0.0, b.bpm, false, songBeat, &dryInput }, b.windowOffSettings,
                             audioLanes);
    }
}

void QuillonAudioProcessor::mixTail (int start, int n, double songBeat, bool running)
{
    auto& b = block;
    auto& buffer = *b.buffer;
    const int channels = buffer.getNumChannels();

    for (int ch = 0; ch < 2; ++ch)
        tailInput.copyFrom (ch, start, dryInput, ch, start, n);

    // The engine now playing the track is silent for its look-ahead after the swap, then fades in.
    for (int ch = 0; ch < juce::jmin (2, channels); ++ch)
    {
        auto* out = buffer.getWritePointer (ch);
        for (int i = 0; i < n; ++i)
        {
            const double g = (double) (tailSamples + i - b.latency) / b.fadeLength;
            out[start + i] *= (float) juce::jlimit (0.0, 1.0, g);
        }
    }

    otherEngine->render ({ &tailOutput, start, n, 0.0, b.bpm, running, songBeat, &tailInput }, b.settings, audioLanes);

    const double fadeSamples = tailFadeSeconds * sampleRateInUse;
    float peak = 0.0f;

    for (int ch = 0; ch < channels; ++ch)
    {
        const auto* tail = tailOutput.getReadPointer (juce::jmin (ch, 1));
        auto* out = buffer.getWritePointer (ch);

        for (int i = 0; i < n; ++i)
        {
            const float f = tailState == 2 ? (float) std::max (0.0, 1.0 - (tailFadeSamples + i) / fadeSamples) : 1.0f;
            const float added = tail[start + i] * f;
            out[start + i] += added;
            peak = std::max (peak, std::abs (added));
        }
    }

    holdBelowCeiling (buffer, start, n);

    tailSamples += n;
    if (tailState == 2)
        tailFadeSamples += n;

    // Quiet only counts once the new engine has faded in; a buffer without channels is quiet.
    if (peak < quietPeak && tailSamples > b.latency + b.fadeLength)
        tailQuietSamples += n;
    else
        tailQuietSamples = 0;

    if (tailQuietSamples > quietSecondsToEnd * sampleRateInUse || tailSamples > longestTailSeconds * sampleRateInUse
        || (tailState == 2 && tailFadeSamples > fadeSamples))
    {
        otherEngine->endTail();
        tailState = 0;
    }
}

void QuillonAudioProcessor::holdBelowCeiling (juce::AudioBuffer<float>& buffer, int start, int n) const noexcept
{
    // Each engine's output stage keeps its own output within its bound (the limiter's ceiling,
    // else +12 dB), but not the sum of two, nor the input a busy block passes: what leaves the
    // plug-in keeps the same bound.
    const auto& s = block.settings;
    const float ceiling = ! s.limOn ? 4.0f : (s.ceiling > -100.0f ? std::pow (10.0f, s.ceiling / 20.0f) : 0.0f);
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        juce::FloatVectorOperations::clip (buffer.getWritePointer (ch, start), buffer.getReadPointer (ch, start),
                                           -ceiling, ceiling, n);
}
