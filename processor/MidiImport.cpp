// MIDI files dropped on the plug-in or chosen for the sequencer become its note pattern or hits.

#include "processor/MidiImport.h"

#include "processor/PluginProcessor.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ql::midiImport
{
namespace
{
constexpr double smpteTicksPerBeat = 96.0; // files timed in SMPTE frames have no beats of their own
constexpr double beatsPerBar = 4.0;
constexpr double epsilon = 0.000001;
constexpr int maxMelodyBars = 8;
constexpr int maxSemitones = 24;
constexpr double shortestMelodyNote = 1.0 / 32.0; // beats
constexpr double shortestHit = 1.0 / 64.0;        // beats

/** The notes of one track, each ended by its note-off or by the next note-on of its key and
    channel; nothing when the track holds no note-on with a velocity above 0. One pass, so a
    large file costs time in proportion to its size. */
std::optional<Track> notesOf (const juce::MidiMessageSequence& events, double ticksPerBeat)
{
    constexpr int keys = 128;
    std::array<int, 16 * keys> open; // index into notes of the sounding note of a channel and key
    open.fill (-1);

    Track track;

    // The file reader sorts each track by time, note-offs before note-ons at the same tick.
    for (const auto* holder : events)
    {
        const auto& m = holder->message;
        const double beat = m.getTimeStamp() / ticksPerBeat;

        if (m.isEndOfTrackMetaEvent())
        {
            track.endBeats = std::max (track.endBeats, beat);
            continue;
        }

        if (! m.isNoteOnOrOff())
            continue;

        auto& sounding = open[(size_t) ((m.getChannel() - 1) * keys + m.getNoteNumber())];

        if (sounding >= 0)
        {
            track.notes[(size_t) sounding].end = beat;
            sounding = -1;
        }

        if (! m.isNoteOn()) // a note-off, or a note-on of velocity 0
            continue;

        if ((int) track.notes.size() == maxEvents)
        {
            track.capped = true;
            continue;
        }

        sounding = (int) track.notes.size();
        track.notes.push_back ({ beat, beat + unendedNoteBeats, m.getNoteNumber() });
    }

    if (track.notes.empty())
        return {};

    return track;
}
} // namespace

std::optional<Track> readFirstNoteTrack (juce::InputStream& in)
{
    // The reader refuses data that ends before its header's tracks do. Notes are paired here.
    juce::MidiFile file;
    if (! file.readFrom (in, false))
        return {};

    const int format = file.getTimeFormat();
    const double ticksPerBeat = format > 0 ? (double) format : smpteTicksPerBeat;

    for (int t = 0; t < file.getNumTracks(); ++t)
        if (auto track = notesOf (*file.getTrack (t), ticksPerBeat))
            return track;

    return {};
}

double originBeat (double firstStart) noexcept
{
    return std::floor (firstStart / beatsPerBar + epsilon) * beatsPerBar;
}

int distinctKeys (const Track& track)
{
    std::array<bool, 128> seen {};
    int count = 0;

    for (const auto& n : track.notes)
        if (! seen[(size_t) n.key])
        {
            seen[(size_t) n.key] = true;
            ++count;
        }

    return count;
}

ql::NotePattern melodyFrom (const Track& track)
{
    const double origin = originBeat (track.notes.front().start);

    int lowest = 127;
    for (const auto& n : track.notes)
        lowest = std::min (lowest, n.key);
    const int root = lowest / 12 * 12; // the C at or below the lowest note

    ql::NotePattern pattern;
    double latestEnd = 0.0;

    for (const auto& n : track.notes)
    {
        ql::Note note;
        note.start = std::max (0.0, n.start - origin); // a note a hair before its bar line is on it
        note.length = std::max (n.end - n.start, shortestMelodyNote);
        note.note = std::clamp (n.key - root, -maxSemitones, maxSemitones);
        latestEnd = std::max (latestEnd, note.start + note.length);
        pattern.notes.push_back (note);
    }

    // The loop's length counts from its own first bar, not from the start of the file.
    const double bars = std::min (std::ceil (latestEnd / beatsPerBar - epsilon), (double) maxMelodyBars);
    pattern.bars = bars < 2.0 ? 1 : (int) bars;
    return pattern;
}

std::vector<ql::Hit> loopedHits (const Track& track, double buildBeats, bool& capped)
{
    struct Span
    {
        double start, length;
    };

    std::vector<Span> spans;
    spans.reserve (track.notes.size());
    for (const auto& n : track.notes)
        spans.push_back ({ n.start, std::max (n.end - n.start, shortestHit) });

    std::stable_sort (spans.begin(), spans.end(), [] (const Span& a, const Span& b) {
        return a.start < b.start || (a.start == b.start && a.length < b.length);
    });

    const double origin = originBeat (spans.front().start);
    const auto positionOf = [origin] (const Span& s) { return std::max (0.0, s.start - origin); };

    double contentEnd = 0.0;
    for (const auto& s : spans)
        contentEnd = std::max (contentEnd, positionOf (s) + s.length);

    // The loop: 1, 2, 4, ... bars, long enough for the file, never longer than the build.
    const double content = std::max (track.endBeats - origin, contentEnd);
    double loop = beatsPerBar;
    while (content - epsilon > loop && buildBeats > loop)
        loop *= 2.0;
    loop = std::min (buildBeats, loop);

    std::vector<ql::Hit> hits;
    capped = false;

    for (double offset = 0.0; offset < buildBeats - epsilon; offset += loop)
        for (const auto& s : spans)
        {
            const double p = positionOf (s);
            const double t = p + offset;

            if (p >= loop - epsilon || t >= buildBeats - epsilon)
                continue;

            if ((int) hits.size() == maxEvents)
            {
                capped = true;
                return hits;
            }

            ql::Hit h;
            h.time = t;
            h.velocity = 1.0f;
            h.duration = std::min (loop - p, s.length); // cut at the loop's end
            hits.push_back (h);
        }

    return hits;
}
} // namespace ql::midiImport

//==============================================================================
namespace
{
std::optional<ql::midiImport::Track> readTrack (const juce::File& file)
{
    juce::FileInputStream in (file);
    if (in.failedToOpen())
        return {};

    return ql::midiImport::readFirstNoteTrack (in);
}
} // namespace

QuillonAudioProcessor::ImportResult QuillonAudioProcessor::takeImportedNotes (const ql::midiImport::Track& track)
{
    setNotes (ql::midiImport::melodyFrom (track));
    setPlainValue (apvts.getParameter ("seqMode"), 1.0f); // "MIDI"
    setPlainValue (apvts.getParameter ("seqOn"), 1.0f);
    return { true, track.capped };
}

QuillonAudioProcessor::ImportResult QuillonAudioProcessor::importMidi (const juce::File& file)
{
    const auto held = lockState();
    const auto track = readTrack (file);
    if (! track)
        return {};

    return takeImportedNotes (*track);
}

QuillonAudioProcessor::ImportResult QuillonAudioProcessor::patternFromMidiFile (const juce::File& file)
{
    const auto held = lockState();
    const auto track = readTrack (file);
    if (! track)
        return {};

    ImportResult result { true, track->capped };
    bool hitsCapped = false;
    auto hits = ql::midiImport::loopedHits (*track, 4.0 * makeSettings().bars, hitsCapped);

    // A drum file plays one key; more keys are a melody as well.
    if (ql::midiImport::distinctKeys (*track) > 1)
        takeImportedNotes (*track);

    setHits (std::move (hits));
    result.capped = result.capped || hitsCapped;
    return result;
}
