// The render step: renders the block from segmentStart up to a sample, working out for each
// segment where the build is and whether it runs. Called up to every MIDI event and audio
// trigger, so each takes effect at its own sample.

#include "processor/PluginProcessor.h"

#include <cmath>

namespace
{
/** Samples until `beats` more beats have passed, at least 1 and at most `available`. */
int samplesUntil (double beats, double beatsPerSample, int available) noexcept
{
    const double k = std::ceil (beats / beatsPerSample - 1.0e-9);
    if (! (k >= 1.0))
        return 1;
    return k < (double) available ? (int) k : available;
}

/** The song position of a segment's first sample. The segment after the host's pre-roll starts
    within a rounding error of song position 0: it starts at 0, so the first hit is neither taken
    for pre-roll nor missed as already past. */
double songBeatAt (double ppq, int sample, double beatsPerSample) noexcept
{
    const double beat = ppq + sample * beatsPerSample;
    return std::abs (beat) < 1.0e-9 ? 0.0 : beat;
}

/** The segment's length: all that is left, unless the position p crosses `boundary` within it. */
int lengthBefore (double boundary, double p, double beatsPerSample, int available) noexcept
{
    if (p + available * beatsPerSample > boundary)
        return samplesUntil (boundary - p, beatsPerSample, available);
    return available;
}
} // namespace

void QuillonAudioProcessor::renderSegment (int end)
{
    auto& s = block.settings;
    s.notesHeld = heldNotes > 0 || (block.preview && ! block.playing);
    s.noteShift = heldNotes > 0 && lastNoteOn >= 0 ? (float) (lastNoteOn - 60) : 0.0f;

    if (isEffectEdition())
        renderEffect (end);
    else
        renderInstrument (end);
}

void QuillonAudioProcessor::publishPosition (double buildBeat, double songBeat, bool running)
{
    playPosition.store (buildBeat, std::memory_order_relaxed);
    hostPpq.store (songBeat, std::memory_order_relaxed);
    isPlaying.store (running, std::memory_order_relaxed);
}

void QuillonAudioProcessor::renderInstrument (int end)
{
    auto& b = block;
    const double bps = b.beatsPerSample;

    while (b.segmentStart < end)
    {
        const int start = b.segmentStart;
        int n = end - start;
        double songBeat = 0.0, buildBeat = 0.0;
        bool running = false;

        if (b.playing)
        {
            songBeat = songBeatAt (b.ppq, start, bps);

            if (b.trigMode == 0)
            {
                if (songBeat < 0.0)
                {
                    // The host's pre-roll: the build waits at its start, so the first hit at
                    // song position 0 starts as an ordinary hit, not out of the build's end.
                    n = lengthBefore (0.0, songBeat, bps, n);
                }
                else
                {
                    buildBeat = songBeat - b.gridOffset;
                    running = true;
                }
            }
            else if (triggered && triggerPpq <= songBeat)
            {
                buildBeat = songBeat - triggerPpq;
                running = true;
            }
            else
            {
                triggered = false; // the song moved back before the trigger
            }
        }
        else
        {
            songBeat = buildBeat = previewBeat;
            running = heldNotes > 0 || b.preview;
            if (running)
                previewBeat += n * bps;
        }

        currentEngine->render ({ b.buffer, start, n, buildBeat, b.bpm, running, songBeat }, b.settings, audioLanes);
        publishPosition (buildBeat, songBeat, running);
        b.segmentStart = start + n;
    }
}

void QuillonAudioProcessor::renderEffect (int end)
{
    auto& b = block;
    const double bps = b.beatsPerSample;

    while (b.segmentStart < end)
    {
        const int start = b.segmentStart;
        int n = end - start;
        double songBeat = 0.0, p = 0.0;
        bool inWindow = true, idle = false, running = true;
        bool bounded = false; // whether the window depends on the position, so its edges cut segments

        if (b.playing)
        {
            songBeat = songBeatAt (b.ppq, start, bps);

            if (b.fxMode == 1)
            {
                const double startBar = std::max (1, truncatedValue (raw.startBar));
                p = songBeat - ((startBar - 1) * 4.0 + b.gridOffset);
                inWindow = p >= 0.0 && p < b.buildBeats;
                bounded = true;
            }
            else if (b.fxMode == 2)
            {
                p = songBeat - buildOnStart;
                inWindow = buildOnWindow && p >= 0.0 && p < b.buildBeats;
                bounded = true;
            }
            else if (songBeat < 0.0)
            {
                // Pre-roll: the looped build waits at its start instead of playing its end.
                running = false;
                n = lengthBefore (0.0, songBeat, bps, n);
            }
            else
            {
                p = songBeat - b.gridOffset;
            }
        }
        else
        {
            songBeat = p = previewBeat;

            if (b.preview)
            {
                inWindow = true;
            }
            else if (heldNotes > 0)
            {
                inWindow = b.fxMode != 2 || (buildOnWindow && previewBeat < b.buildBeats);
                bounded = b.fxMode == 2;
            }
            else
            {
                idle = true;
                running = false;
                inWindow = b.fxMode == 0;
            }
        }

        // Outside the loop mode a segment never crosses a window's edge.
        if (bounded && b.fxMode != 0)
        {
            if (inWindow)
                n = lengthBefore (b.buildBeats, p, bps, n);
            else if (p < 0.0)
                n = lengthBefore (0.0, p, bps, n);
        }

        if (! idle && ! b.playing)
            previewBeat += n * bps;

        // A window opened by Build On or a note runs once.
        if (b.fxMode == 2 && buildOnWindow && p >= b.buildBeats)
            buildOnWindow = false;

        if (b.fxMode != 0 && windowRunning && ! inWindow && ! idle)
            endWindow();

        windowRunning = running && inWindow;

        currentEngine->render ({ b.buffer, start, n, inWindow ? p : 0.0, b.bpm, running, songBeat, b.engineInput },
                               inWindow ? b.settings : b.windowOffSettings, audioLanes);

        if (inWindow)
            lastBuildPos = p + n * bps;

        runTail (start, n, inWindow, idle, p, songBeat, running);
        publishPosition (p, songBeat, running);
        b.segmentStart = start + n;
    }
}
