// The MIDI clip file: its notes from the hits or the sequence, its bytes, and where the
// processor writes it.

#include "processor/MidiExport.h"

#include "processor/BounceRules.h"
#include "processor/PluginProcessor.h"
#include "processor/SafeFileWrite.h"
#include "state/UserFolders.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace ql::midiClip
{
namespace
{
// Two times closer than this count as the same time, so simultaneous hits neither end one another
// nor leave a zero-length note.
constexpr double sameTime = 1.0e-6;
// A hit this close below the end counts as at the end and is left out.
constexpr double atEnd = 1.0e-9;
constexpr double sixteenth = 0.25;

bool finite (const Hit& h) noexcept
{
    return std::isfinite (h.time) && std::isfinite (h.duration) && std::isfinite (h.length);
}

// Whole beats map to ticksPerQuarter ticks each, so 1.5 beats gives 1440 ticks.
juce::int64 toTicks (double beats) noexcept
{
    // Halves away from zero; a clip never comes near the limit, but a wild number must not wrap.
    return (juce::int64) std::round (juce::jlimit (-1.0e12, 1.0e12, beats * ticksPerQuarter));
}
} // namespace

Clip fromHits (std::vector<Hit> hits, int bars, double dropGapBeats)
{
    Clip clip;
    clip.totalBeats = 4.0 * std::max (1, bars);
    // The drop gap comes off the clip's end; a gap that is not a number or is negative counts as
    // 0, so 2 bars with a 1-beat gap give an end of 7 beats.
    const double end = clip.totalBeats - (std::isfinite (dropGapBeats) ? std::max (0.0, dropGapBeats) : 0.0);

    hits.erase (std::remove_if (hits.begin(), hits.end(), [] (const Hit& h) { return ! finite (h); }), hits.end());
    // After the sort, hits at the same time keep the order they came in, and the end test below
    // can stop at the first late hit.
    std::stable_sort (hits.begin(), hits.end(), [] (const Hit& a, const Hit& b) { return a.time < b.time; });

    for (size_t i = 0; i < hits.size(); ++i)
    {
        const double t = hits[i].time;
        // The hits are sorted, so every hit after this one is late as well.
        if (t >= end - atEnd)
            break;

        // The note runs to the first hit more than sameTime later; hits at the same time are
        // skipped over.
        double next = end;
        for (size_t j = i + 1; j < hits.size(); ++j)
            if (hits[j].time > t + sameTime)
            {
                next = hits[j].time;
                break;
            }

        double length = hits[i].duration > sameTime ? hits[i].duration : next - t;
        // Example: a hit at 1.0 with no duration and the next at 1.5 gives 0.5 beats; a hit at
        // 6.99 with end 7 is cut to 0.01, then the 64th-beat floor, applied last, lifts it to
        // 0.015625.
        length = std::max (std::min (end - t, length), shortestPatternNote);
        clip.notes.push_back ({ t, length, 0 });
    }
    return clip;
}

Clip fromSteps (const std::vector<Hit>& hits, int bars, double dropGapBeats, const std::array<int, 16>& stepValues,
                int steps, bool sequencerOn)
{
    Clip clip;
    clip.totalBeats = 4.0 * std::max (1, bars);
    const double end = clip.totalBeats - (std::isfinite (dropGapBeats) ? std::max (0.0, dropGapBeats) : 0.0);
    // Only the first n values are used, with n from 1 to 16.
    const int n = std::clamp (steps, 1, (int) stepValues.size());

    for (const auto& h : hits)
    {
        if (! finite (h) || h.time >= end - atEnd)
            continue;

        // With no duration, the hit's length is used but capped at a sixteenth; with neither, the
        // note is a sixteenth.
        double length = h.duration > sameTime ? h.duration : std::min (sixteenth, h.length > sameTime ? h.length : sixteenth);
        length = std::min (end - h.time, length);

        int pitch = 0;
        if (sequencerOn)
        {
            // The sixteenth the hit falls on; sameTime keeps a time just below a step line on that
            // step, so 1.25 beats is step 5.
            const auto step = (juce::int64) std::floor (h.time * 4.0 + sameTime);
            // The double modulo keeps the index in range for negative steps: step -1 with n = 4
            // picks value 3.
            pitch = stepValues[(size_t) (((step % n) + n) % n)];
        }
        clip.notes.push_back ({ h.time, length, pitch });
    }
    return clip;
}

Clip fromNotes (const NotePattern* pattern)
{
    Clip clip;
    // A null pattern gives the default clip: four beats and no notes.
    if (pattern == nullptr)
        return clip;

    clip.totalBeats = pattern->loopBeats();
    for (const auto& n : pattern->notes)
        if (std::isfinite (n.start) && std::isfinite (n.length) && n.start < clip.totalBeats - sameTime)
            clip.notes.push_back ({ n.start, std::min (clip.totalBeats - n.start, n.length), n.note });
    return clip;
}

juce::MemoryBlock fileBytes (Clip clip, double bpm, bool endEarly)
{
    auto& notes = clip.notes;
    // Start, then length, then pitch, so notes that start together always come out in the same
    // order.
    std::sort (notes.begin(), notes.end(), [] (const ClipNote& a, const ClipNote& b)
               {
                   if (a.start != b.start)
                       return a.start < b.start;
                   if (a.length != b.length)
                       return a.length < b.length;
                   return a.pitch < b.pitch;
               });

    const juce::int64 offEarly = endEarly ? 1 : 0;
    juce::MidiMessageSequence track;

    for (size_t i = 0; i < notes.size(); ++i)
    {
        const auto& note = notes[i];
        // Pitch 0 is key 60; keys outside the MIDI range are clamped, so pitch -70 plays key 0.
        const int key = juce::jlimit (0, 127, note.pitch + rootKey);

        // The next note on the same pitch cuts this one, so the file never overlaps a key.
        double length = note.length;
        for (size_t j = i + 1; j < notes.size(); ++j)
            if (notes[j].pitch == note.pitch && notes[j].start > note.start + sameTime)
            {
                length = std::min (notes[j].start - note.start, length);
                break;
            }

        const auto on = toTicks (note.start);
        // The note-off is never before one tick after the note-on. Example: start 1.0, length 0.5,
        // endEarly gives on 960 and off 1439.
        const auto off = std::max (toTicks (note.start + length) - offEarly, on + 1);
        track.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) noteVelocity), (double) on);
        track.addEvent (juce::MidiMessage::noteOff (1, key, (juce::uint8) 0), (double) off);
    }

    // Links each note-on to its note-off in the sequence before the meta events are added.
    track.updateMatchedPairs();

    const double tempo = std::isfinite (bpm) ? std::max (bpm, slowestBpm) : slowestBpm;
    // Microseconds per quarter note: 120 bpm gives 500000.
    const auto microseconds = std::max (1, (int) std::round (60000000.0 / tempo));
    track.addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0.0);
    track.addEvent (juce::MidiMessage::tempoMetaEvent (microseconds), 0.0);
    // The end-of-track event marks the clip's length, so four bars end at 15360 ticks.
    track.addEvent (juce::MidiMessage::endOfTrack(), (double) toTicks (clip.totalBeats));
    track.sort();

    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerQuarter);
    file.addTrack (track);

    juce::MemoryOutputStream out;
    file.writeTo (out, 1);
    return out.getMemoryBlock();
}

juce::String baseName (bool patternMode, const juce::String& presetName)
{
    auto name = presetName;
    // Each of these characters becomes "_", so "Kick/Snare" gives "Kick_Snare".
    for (auto c : juce::String ("/\\:*?\"<>|"))
        name = name.replaceCharacter (c, '_');
    return juce::String ("Vellicor ") + (patternMode ? "Pattern " : "") + name;
}

} // namespace ql::midiClip

juce::File QuillonAudioProcessor::exportMidi (bool patternMode) const
{
    using namespace ql::midiClip;

    const auto settings = makeSettings();
    Clip clip;

    if (patternMode)
        clip = fromHits (getHits(), settings.bars, settings.dropGap);
    else if ((int) apvts.getRawParameterValue ("seqMode")->load() == 1)
    {
        // The shared pointer is copied under the lock and read after it, so the pattern stays
        // alive while the clip is built.
        std::shared_ptr<const ql::NotePattern> pattern;
        {
            const auto held = lockState();
            pattern = notePattern;
        }
        clip = fromNotes (pattern.get());
    }
    else
    {
        std::array<int, 16> steps {};
        for (size_t i = 0; i < steps.size(); ++i)
            steps[i] = seqSteps[i].load();
        const auto length = (int) apvts.getRawParameterValue ("seqLen")->load();
        const bool on = apvts.getRawParameterValue ("seqOn")->load() > 0.5f;
        clip = fromSteps (getHits(), settings.bars, settings.dropGap, steps, length, on);
    }

    // Only sequence exports end their notes a tick early; pattern mode keeps the full lengths.
    const auto bytes = fileBytes (std::move (clip), hostBpm.load(), ! patternMode);

    // The name is the preset's, so it is cut to what a file system takes; the folder is the
    // library's own, never one a link leads out of it to.
    const auto folder = ql::libraryFolderForWriting ("MIDI");
    // An empty File means there is no folder to write to, and nothing is exported.
    if (folder == juce::File())
        return {};

    auto base = baseName (patternMode, getCurrentPresetName());
    // Room is kept for a number suffix up to "(9999)", so any numbered name still fits the file
    // system's limit.
    while (base.getNumBytesAsUTF8() + juce::String ("(9999).mid").getNumBytesAsUTF8() > (size_t) ql::maxFileNameBytes)
        base = base.dropLastCharacters (1);
    SafeFileWrite write (ql::fileInFolder (folder, base + ".mid"));
    auto stream = write.openStream (16384);
    if (stream == nullptr)
        return {};

    stream->write (bytes.getData(), bytes.getSize());
    // The write is checked before the stream is closed, and the stream is closed before the file
    // is committed.
    const bool written = SafeFileWrite::reachedDisk (*stream);
    stream.reset();

    int number = 1;
    if (! written || ! ql::bounceRules::commitUnderFreeName (write, folder, base, number, ".mid"))
        return {};
    // The path is built from the same folder, base, number and extension given to the commit.
    return ql::bounceRules::numberedFile (folder, base, number, ".mid");
}
