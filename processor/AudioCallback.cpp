// The audio callback: transport in, the build rendered through the current engine.

#include "processor/PluginProcessor.h"

#include <cmath>

void QuillonAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    const int channels = juce::jmin (2, buffer.getNumChannels());

    // Nothing is sized before prepareToPlay: stay silent rather than render into nothing.
    if (! prepared)
    {
        buffer.clear();
        midi.clear();
        return;
    }

    // A setter is handing a pattern or sample over: this block is not rendered. The instrument is
    // silent; the effect edition leaves the track as it came in.
    const juce::SpinLock::ScopedTryLockType lock (modelLock);
    if (! lock.isLocked())
    {
        if (! isEffectEdition())
            buffer.clear();
        return;
    }

    midi.clear(); // no MIDI leaves the plug-in

    const auto settings = makeSettings();
    copyLanes (audioLanes);

    // Tempo, song position and play state from the host; our own tempo when it gives none.
    double bpm = raw.tempo->load (std::memory_order_relaxed);
    double songBeat = expectedPpq;
    bool playing = false;
    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
        {
            if (const auto hostTempo = position->getBpm())
                bpm = *hostTempo;
            if (const auto ppq = position->getPpqPosition())
                songBeat = *ppq;
            playing = position->getIsPlaying();
        }

    if (! std::isfinite (bpm) || bpm <= 0.0)
        bpm = raw.tempo->load (std::memory_order_relaxed);
    if (! std::isfinite (songBeat))
        songBeat = expectedPpq;

    hostBpm = bpm;

    // The engine writes its output over the buffer, so the effect edition keeps the incoming
    // track aside first; blocks longer than the prepared size go through in pieces.
    const int piece = dryInput.getNumSamples();
    const double beatsPerSample = juce::jmax (bpm, 1.0) / 60.0 / currentEngine->getSampleRate();
    const int inputChannels = getTotalNumInputChannels();

    for (int start = 0; start < numSamples; start += piece)
    {
        const int n = juce::jmin (piece, numSamples - start);
        juce::AudioBuffer<float> out (buffer.getArrayOfWritePointers(), channels, start, n);

        const juce::AudioBuffer<float>* input = nullptr;
        if (isEffectEdition() && inputChannels > 0)
        {
            for (int ch = 0; ch < 2; ++ch)
                dryInput.copyFrom (ch, 0, buffer, juce::jmin (ch, inputChannels - 1), start, n);
            input = &dryInput;
        }

        const double beat = playing ? songBeat + start * beatsPerSample : expectedPpq;
        currentEngine->process (out, 0, n, beat, bpm, playing, settings, audioLanes, input, beat);
    }

    if (playing)
        expectedPpq = songBeat + numSamples * beatsPerSample;

    for (int ch = channels; ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, numSamples);
}
