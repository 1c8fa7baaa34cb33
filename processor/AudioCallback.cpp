// The audio callback: the host's transport and the sidechain trigger in, the settings and lanes
// of the block, then (when the model lock is free) the MIDI walk and the build rendered in
// segments between events.

#include "processor/PluginProcessor.h"

#include <algorithm>
#include <cmath>

void QuillonAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    // Nothing is sized before prepareToPlay: stay silent rather than render into nothing.
    if (! prepared)
    {
        buffer.clear();
        midi.clear();
        return;
    }

    auto& b = block;
    b.buffer = &buffer;
    b.numSamples = buffer.getNumSamples();
    const bool effect = isEffectEdition();
    const int inputChannels = juce::jmin (getTotalNumInputChannels(), buffer.getNumChannels());

    // The engine writes over the buffer: the effect edition keeps the incoming track first.
    if (effect)
        copyDryInput (buffer, inputChannels);

    triggerOffsets.clear();
    b.trigMode = truncatedValue (raw.trigMode);
    if (! effect && b.trigMode == 2 && inputChannels > 0)
        detectAudioTriggers (buffer, inputChannels);

    buffer.clear(); // the block starts silent

    followTransport();

    b.gridOffset = ql::valueForIndex (ql::offsetBeats, truncatedValue (raw.offset));

    // Preview restarts: switched on, or the pattern changed while previewing with the host stopped.
    b.preview = switchedOn (raw.preview);
    const int pattern = truncatedValue (raw.pattern);
    if (b.preview && (! previewWasOn || (! b.playing && pattern != lastPattern)))
        previewBeat = 0.0;
    previewWasOn = b.preview;
    lastPattern = pattern;

    b.settings = blockSettings();
    refreshAudioLanes();
    b.buildBeats = b.settings.bars * 4.0;
    b.fxMode = truncatedValue (raw.fxMode);

    // Build On switched on: a window from the nearest whole beat (stopped: the preview restarts).
    const bool buildOn = switchedOn (raw.buildOn);
    if (buildOn && ! buildOnWas)
    {
        buildOnWindow = true;
        buildOnStart = b.playing ? std::round (b.ppq) : 0.0;
        if (! b.playing)
            previewBeat = 0.0;
    }
    buildOnWas = buildOn;

    const juce::SpinLock::ScopedTryLockType lock (modelLock);

    if (lock.isLocked())
    {
        renderLockedBlock (midi);
    }
    else
    {
        // A setter is handing a pattern or sample over. The block's MIDI waits for the next
        // block; the instrument stays silent, the effect passes its input through with the
        // delay of the rendered blocks.
        for (const auto event : midi)
            pendingMidi.add (event.data, event.numBytes);

        if (effect)
        {
            passDelayedDryInput (&buffer);
            holdBelowCeiling (buffer, 0, b.numSamples);
        }
    }

    midi.clear(); // no MIDI leaves the plug-in
}

void QuillonAudioProcessor::copyDryInput (const juce::AudioBuffer<float>& buffer, int inputChannels)
{
    const int n = block.numSamples;

    // Hosts may send a longer block than they announced: only these grow, and only then.
    if (n > dryInput.getNumSamples())
        dryInput.setSize (2, n, false, false, true);
    if (n > tailInput.getNumSamples())
    {
        tailInput.setSize (2, n, false, false, true);
        tailOutput.setSize (2, n, false, false, true);
    }

    if (inputChannels <= 0)
    {
        dryInput.clear (0, n);
        return;
    }

    dryInput.copyFrom (0, 0, buffer, 0, 0, n);
    dryInput.copyFrom (1, 0, buffer, inputChannels >= 2 ? 1 : 0, 0, n);
}

void QuillonAudioProcessor::detectAudioTriggers (const juce::AudioBuffer<float>& buffer, int inputChannels)
{
    const float t = raw.trigThresh->load (std::memory_order_relaxed);
    const float threshold = t > -100.0f ? std::pow (10.0f, t / 20.0f) : 0.0f;
    const float release = (float) std::exp (-1.0 / (0.03 * sampleRateInUse));
    const int holdSamples = (int) (0.06 * sampleRateInUse);
    const int channels = juce::jmin (2, inputChannels);

    for (int i = 0; i < block.numSamples; ++i)
    {
        float x = 0.0f;
        for (int ch = 0; ch < channels; ++ch)
        {
            const float v = std::abs (buffer.getSample (ch, i));
            if (std::isfinite (v)) // one broken sample must not hold the follower up for good
                x = std::max (x, v);
        }

        triggerEnv = std::max (triggerEnv * release, x);

        if (triggerHold > 0)
            --triggerHold;

        if (triggerArmed)
        {
            if (triggerHold == 0 && triggerEnv >= threshold)
            {
                if (triggerOffsets.size() < triggerOffsets.capacity())
                    triggerOffsets.push_back (i);
                triggerArmed = false;
                triggerHold = holdSamples;
            }
        }
        else if (triggerEnv < threshold * 0.5f)
        {
            triggerArmed = true;
        }
    }
}

void QuillonAudioProcessor::followTransport()
{
    auto& b = block;
    const auto t = transport.next (getPlayHead(), sampleRateInUse, raw.tempo->load (std::memory_order_relaxed),
                                   b.numSamples);
    b.playing = t.playing;
    b.ppq = t.ppq;
    b.bpm = t.bpm;
    b.beatsPerSample = t.beatsPerSample;
    hostBpm = t.bpm;

    const bool follows = isEffectEdition() || b.trigMode == 0; // the build follows the song position

    if (t.started)
        triggered = false;

    if ((t.started || t.jumped) && follows)
    {
        resyncPending = true;
        resyncAtStart = ! t.jumped;
    }

    if (t.stopped)
    {
        // The engines are touched under the lock; a tail fades out at once.
        stopPending = true;
        resyncPending = false;
        triggered = false;
        if (tailState == 1)
        {
            tailState = 2;
            tailFadeSamples = 0;
        }
    }
}

void QuillonAudioProcessor::refreshAudioLanes()
{
    copyLaneFlags (audioLanes); // switches are parameters: no store count tells of their changes

    // The count is read before the values: a store that lands during the copy is copied again
    // in the next block.
    const auto count = LaneValue::storeCount();
    if (! laneValuesCopied || count != laneValuesCount)
    {
        copyLaneValues (audioLanes);
        laneValuesCount = count;
        laneValuesCopied = true;
    }
}

void QuillonAudioProcessor::applyPendingEngineChanges()
{
    if (stopPending)
    {
        for (auto* r : renderers)
            r->stopTransport();
        stopPending = false;
    }

    if (resyncPending)
    {
        // A start or a jump sounds as a fresh start at the new position: both engines begin
        // afresh (a window's tail ends with them), and the current one catches its hits up.
        // At a start the effect edition keeps the track's audio in flight: hosts hand it
        // ahead of the start by the latency (their pre-roll), and it belongs to the new position.
        const bool keepTrack = isEffectEdition() && resyncAtStart;
        for (auto* r : renderers)
        {
            r->restart (keepTrack);
            r->endTail();
        }
        tailState = 0;
        windowRunning = false;
        currentEngine->resync();
        resyncPending = false;
    }
}

void QuillonAudioProcessor::renderLockedBlock (juce::MidiBuffer& midi)
{
    auto& b = block;

    applyPendingEngineChanges();

    if (isEffectEdition())
    {
        makeWindowOffSettings();
        passDelayedDryInput (nullptr); // keeps the delay line in step for a later busy block
    }

    b.segmentStart = 0;
    b.latency = currentEngine->lookahead();
    b.fadeLength = juce::jmax (1, (int) (0.025 * sampleRateInUse));
    b.engineInput = isEffectEdition() ? &dryInput : nullptr;

    // MIDI kept from busy blocks comes first, at the block's start.
    if (! pendingMidi.isEmpty())
        pendingMidi.drain ([this] (const juce::uint8* data, int size) { handleMidi (data, size, 0); });

    // Audio-trigger restarts, then the MIDI events in time order.
    if (b.playing)
        for (const int offset : triggerOffsets)
        {
            renderSegment (offset);
            triggerPpq = b.ppq + offset * b.beatsPerSample;
            triggered = true;
        }

    for (const auto event : midi)
        handleMidi (event.data, event.numBytes, std::clamp (event.samplePosition, 0, b.numSamples));

    renderSegment (b.numSamples);
    endCapture();
    publishMeters();
}

void QuillonAudioProcessor::passDelayedDryInput (juce::AudioBuffer<float>* out)
{
    // A ring as long as the latency: what comes out is the input of `latency` samples ago, as
    // the rendered blocks deliver it. Output channel 0 takes the left input, the others the right.
    const int length = dryDelay.getNumSamples();
    const int n = block.numSamples;
    const int outChannels = out != nullptr && n > 0 ? out->getNumChannels() : 0;
    auto* ring0 = dryDelay.getWritePointer (0);
    auto* ring1 = dryDelay.getWritePointer (1);
    const auto* in0 = dryInput.getReadPointer (0);
    const auto* in1 = dryInput.getReadPointer (1);
    int pos = dryDelayPos < length ? dryDelayPos : 0;

    // In stretches up to the ring's end: each sample of a stretch is read out before it is written.
    for (int i = 0; i < n && length > 0;)
    {
        const int k = std::min (n - i, length - pos);
        for (int c = 0; c < outChannels; ++c)
            std::copy (c == 0 ? ring0 + pos : ring1 + pos, c == 0 ? ring0 + pos + k : ring1 + pos + k,
                       out->getWritePointer (c) + i);
        std::copy (in0 + i, in0 + i + k, ring0 + pos);
        std::copy (in1 + i, in1 + i + k, ring1 + pos);
        i += k;
        pos = pos + k < length ? pos + k : 0;
    }

    dryDelayPos = pos;
}

void QuillonAudioProcessor::publishMeters()
{
    liveBuild = currentEngine->buildAmount();

    const auto m = currentEngine->takeMeters();
    const float limiterDb = m.limiterMinGain <= 0.0f ? 60.0f : -std::max (20.0f * std::log10 (m.limiterMinGain), -60.0f);

    // The editor takes each with an exchange to 0; keep the largest until it does.
    const auto raise = [] (std::atomic<float>& meter, float value) {
        if (std::isfinite (value) && value > meter.load (std::memory_order_relaxed))
            meter.store (value, std::memory_order_relaxed);
    };
    raise (limiterReduction, limiterDb);
    raise (compReduction, m.compPeakDb);
}

//==============================================================================
QuillonAudioProcessor::AudioSideView QuillonAudioProcessor::getAudioSideView() const noexcept
{
    AudioSideView v;
    v.heldNotes = heldNotes;
    v.queuedNotes = currentEngine->queuedNotes();
    v.pendingMidi = pendingMidi.size();
    v.currentEngine = currentEngine == renderers[0] ? 0 : (currentEngine == renderers[1] ? 1 : -1);
    v.otherEngine = otherEngine == renderers[0] ? 0 : (otherEngine == renderers[1] ? 1 : -1);
    v.tailState = tailState;
    v.triggered = triggered;
    v.triggerPpq = triggerPpq;
    v.previewBeat = previewBeat;
    v.buildOnWindow = buildOnWindow;
    v.buildOnStart = buildOnStart;
    v.stopPending = stopPending;
    return v;
}

void QuillonAudioProcessor::useRenderers (BuildRenderer& first, BuildRenderer& second) noexcept
{
    renderers = { &first, &second };
    currentEngine = &first;
    otherEngine = &second;
}
