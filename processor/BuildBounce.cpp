// The offline render of the whole build to a WAV file: an engine of its own, fed the model as it
// stands, rendered block by block and streamed to the file, with the effect tail trimmed where it
// falls silent and faded out.

#include "processor/PluginProcessor.h"

#include "processor/BounceRules.h"
#include "processor/SafeFileWrite.h"
#include "state/UserFolders.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
using namespace ql::bounceRules;
using Result = QuillonAudioProcessor::BounceResult;
using Failure = Result::Failure;

constexpr int renderBlock = 512;
constexpr double tailSeconds = 8.0;
constexpr int bitsPerSample = 24;

// A rate no audio interface runs at is taken for an unknown one.
constexpr double fallbackSampleRate = 44100.0;
constexpr double lowestSampleRate = 8000.0, highestSampleRate = 768000.0;

// The tempo limits the transport applies to a host's tempo.
constexpr double slowestBpm = 1.0, fastestBpm = 1000.0;
constexpr double defaultBpm = 126.0;

Result fail (Failure why, const juce::String& reason)
{
    Result result;
    result.failure = why;
    result.reason = reason;
    return result;
}

Result cannotWrite (const juce::File& file, const juce::String& why)
{
    return fail (Failure::cannotWrite, "cannot write " + file.getFullPathName() + ": " + why);
}

bool hasAudibleSlot (const QuillonAudioProcessor& p, const ql::Settings& s)
{
    for (size_t k = 0; k < (size_t) ql::numSlots; ++k)
        if (p.slotSamples[k] != nullptr && s.slots[k].level > 0.001f)
            return true;
    return false;
}

/** The first slot sound with a name, in slot order; empty when none has one. */
juce::String firstSoundName (const QuillonAudioProcessor& p)
{
    for (const auto& sample : p.slotSamples)
        if (sample != nullptr && sample->name.isNotEmpty())
            return sample->name;
    return {};
}

juce::String currentPresetName (const QuillonAudioProcessor& p)
{
    if (p.presetIndex >= 0 && (size_t) p.presetIndex < p.presetList.size())
        return p.presetList[(size_t) p.presetIndex].name;
    return "Init";
}

/** Sound, preset, tempo and length, made a legal file name, without the extension. */
juce::String bounceBaseName (const juce::String& sound, const juce::String& preset, double bpm, int bars)
{
    return juce::File::createLegalFileName (sound + " - " + preset + " - " + juce::String (bpm, 1) + " BPM - "
                                            + juce::String (bars) + " bar");
}

/** The render's timeline, in engine samples from the build's first one. Everything the engine
    renders comes out `latency` samples late: the file is the timeline from `latency` on. */
struct Timeline
{
    juce::int64 latency = 0;
    juce::int64 buildLength = 0;  // samples of the build itself
    juce::int64 runningLength = 0; // of them, the ones that play hits (see below)
    juce::int64 total = 0;        // with the tail
    juce::int64 keptFrom = 0;     // first sample kept in memory for trimming the tail

    juce::int64 buildEnd() const noexcept { return latency + buildLength; }
};

/** Copies the part of a rendered piece [start, start + n) that lies in [from, to) into dest, at
    its timeline position minus destStart. */
void copyOverlap (const juce::AudioBuffer<float>& piece, juce::int64 start, int n, juce::int64 from, juce::int64 to,
                  juce::AudioBuffer<float>& dest, juce::int64 destStart)
{
    const auto a = std::max (start, from), b = std::min (start + n, to);
    if (a >= b)
        return;
    for (int ch = 0; ch < 2; ++ch)
        dest.copyFrom (ch, (int) (a - destStart), piece, ch, (int) (a - start), (int) (b - a));
}

/** The host's sample rate, or 44.1 kHz before it gave one (or when it gave nonsense). */
double renderRate (double hostRate) noexcept
{
    return std::isfinite (hostRate) && hostRate >= lowestSampleRate && hostRate <= highestSampleRate
               ? hostRate
               : fallbackSampleRate;
}

/** The tempo the audio callback last used, else the plug-in's own, within the transport's limits. */
double renderTempo (double hostBpm, double tempoParameter) noexcept
{
    const double bpm = std::isfinite (hostBpm) && hostBpm > 0.0 ? hostBpm : tempoParameter;
    return std::isfinite (bpm) ? juce::jlimit (slowestBpm, fastestBpm, bpm) : defaultBpm;
}

/** Renders the build and its tail: the build goes straight to the writer, its last samples and
    the tail into `kept` for trimming. False when a write fails (the render stops there). */
bool renderBuildAndTail (ql::Engine& engine, const Timeline& t, const ql::Settings& settings, const ql::Lanes& lanes,
                         double bpm, juce::AudioFormatWriter& writer, juce::AudioBuffer<float>& kept)
{
    const double beatsPerSample = ql::beatsPerSample (bpm, engine.getSampleRate());
    juce::AudioBuffer<float> piece (2, renderBlock);
    ql::RenderSegment segment;
    segment.out = &piece;
    segment.bpm = bpm;

    for (juce::int64 start = 0; start < t.total;)
    {
        // The tail holds the position on the build's last sample with the build still running,
        // as the effect edition's window tail does: what the build's end had silenced or stopped
        // (drop gap, tape stop, hit envelope, chop rows) stays so, no new hit starts, the voices
        // still sounding decay and the reverb and echo ring out. Stopping the build instead would
        // lift every end treatment at once.
        const bool inBuild = start < t.runningLength;
        if (! inBuild && engine.holdPos < 0.0)
            engine.holdPos = (double) std::max ((juce::int64) 0, t.runningLength - 1) * beatsPerSample;

        const auto n = (int) std::min ((juce::int64) renderBlock, (inBuild ? t.runningLength : t.total) - start);
        segment.num = n;
        segment.buildBeat = inBuild ? (double) start * beatsPerSample : engine.holdPos;
        segment.running = true;
        engine.process (segment, settings, lanes);

        const auto a = std::max (start, t.latency), b = std::min (start + n, t.buildEnd());
        if (a < b && ! writer.writeFromAudioSampleBuffer (piece, (int) (a - start), (int) (b - a)))
            return false;
        copyOverlap (piece, start, n, t.keptFrom, t.total, kept, t.keptFrom);

        start += n;
    }
    return true;
}

} // namespace

QuillonAudioProcessor::BounceResult QuillonAudioProcessor::renderBuild() const
{
    return bounce (nullptr);
}

QuillonAudioProcessor::BounceResult QuillonAudioProcessor::renderBuildInto (const juce::File& folder) const
{
    return bounce (&folder);
}

QuillonAudioProcessor::BounceResult QuillonAudioProcessor::bounce (const juce::File* folderToUse) const
{
    // The model is copied under the state lock (a host may restore state meanwhile); the render
    // itself then runs on the copies.
    auto held = lockState();
    auto settings = makeSettings();
    if (! hasAudibleSlot (*this, settings))
        return fail (Failure::noSound, "load a one-shot into a slot");

    // Without MIDI notes a MIDI-only build plays nothing: a silent file would pass for a render.
    if (settings.midiOnly)
        return fail (Failure::midiOnly, "MIDI-only is on: the build plays only for MIDI notes, and a render has none");

    // The render always rides the drawn Dry/Wet line, whatever the host automates.
    settings.macroMode = false;
    // It plays the build once and holds its end for the tail.
    settings.endHeld = true;

    const double sr = renderRate (getSampleRate());
    const double bpm = renderTempo (hostBpm.load(), (double) raw.tempo->load (std::memory_order_relaxed));
    const double beatsPerSample = ql::beatsPerSample (bpm, sr);

    // Large records: on the heap, not on the message thread's stack.
    auto lanes = std::make_unique<ql::Lanes>();
    copyLanes (*lanes);

    // Settings and tempo hold for the whole render (which has no incoming track), so the lines
    // need reach only as far as they do.
    auto engine = std::make_unique<ql::Engine>();
    engine->prepare (sr, renderBlock, ql::lineReach (settings, chopPattern.get(), bpm, false));
    for (int k = 0; k < ql::numSlots; ++k)
        engine->setSample (k, model.slotSamples[(size_t) k]);
    engine->setCustomPattern (model.customPattern);
    engine->setChopPattern (model.chopPattern);
    engine->setNotePattern (model.notePattern); // so the sequencer's MIDI mode plays its notes, as heard live
    held.unlock();

    Timeline t;
    t.latency = engine->lookahead;
    t.buildLength = (juce::int64) std::llround (settings.bars * 4.0 / beatsPerSample);

    // A sample plays the hits of the beats it spans. When the length rounds up, the last sample
    // reaches past the build's end into the next cycle, whose first hit must not sound here:
    // that sample already belongs to the tail.
    t.runningLength = std::min (t.buildLength, (juce::int64) std::floor (settings.bars * 4.0 / beatsPerSample + 1.0e-6));
    t.total = t.buildEnd() + (juce::int64) (tailSeconds * sr);
    t.keptFrom = std::max ((juce::int64) 0, t.buildEnd() - trimStep);

    // The file: named after the sound, preset, tempo and length, never over an existing one.
    // The library's folder only where its real path lies inside the library.
    const auto folder = folderToUse != nullptr ? *folderToUse : ql::libraryFolderForWriting ("Bounces");
    if (folder == juce::File())
        return cannotWrite (ql::userLibraryRoot().getChildFile ("Bounces"), "the folder cannot be made inside the library");
    if (! folder.createDirectory())
        return cannotWrite (folder, "the folder cannot be made");

    const auto base = bounceBaseName (firstSoundName (*this), currentPresetName (*this), bpm, settings.bars);
    int number = 1;
    while (SafeFileWrite::kindOf (numberedFile (folder, base, number), false) != SafeFileWrite::PathKind::missing)
        ++number;

    SafeFileWrite write (numberedFile (folder, base, number));
    auto stream = write.openStream();
    if (stream == nullptr)
        return cannotWrite (write.getTarget(), "the file cannot be created");

    auto* const out = stream.get();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (out, sr, juce::AudioChannelSet::stereo(), bitsPerSample, {}, 0));
    if (writer == nullptr)
        return cannotWrite (write.getTarget(), "no WAV writer for " + juce::String (sr, 0) + " Hz");
    stream.release(); // the writer owns it now

    juce::AudioBuffer<float> kept (2, (int) (t.total - t.keptFrom));
    kept.clear();
    bool written = renderBuildAndTail (*engine, t, settings, *lanes, bpm, *writer, kept);

    // The tail runs until it has fallen below -70 dBFS; the 50 ms fade-out then starts there,
    // after the last step that still sounds, so it fades what is already inaudible and the file
    // ends on the natural end of the decay, never on a cut. A tail silent from the build's end
    // on leaves the build alone.
    auto audibleEnd = trimmedEnd (kept, t.keptFrom, t.buildEnd(), t.total);
    if (audibleEnd > t.buildEnd())
        audibleEnd = std::min (t.total, audibleEnd + (juce::int64) (fadeSeconds * sr));
    const auto length = std::max (audibleEnd - t.latency, t.buildLength);
    const auto tailLength = length - t.buildLength;

    if (written && tailLength > 0)
    {
        fadeOutTail (kept, (int) (t.latency + length - t.keptFrom), tailLength, sr);

        written = writer->writeFromAudioSampleBuffer (kept, (int) (t.buildEnd() - t.keptFrom), (int) tailLength);
    }

    written = written && writer->flush() && SafeFileWrite::reachedDisk (*out);
    writer.reset(); // completes the header and closes the file

    if (! written)
        return cannotWrite (write.getTarget(), "the disk did not take it all");

    // Another render may have taken the name meanwhile: then the next free number.
    if (! commitUnderFreeName (write, folder, base, number))
        return cannotWrite (numberedFile (folder, base, number), "the finished file cannot be moved into place");

    Result result;
    result.file = numberedFile (folder, base, number);
    return result;
}
