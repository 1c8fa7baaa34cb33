#include "engine/Engine.h"
#include "engine/HitPatterns.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace ql
{

namespace
{
    /** FNV-1a style hash over 32-bit words; cheap enough to run over two lane lines per call. */
    struct KeyHash
    {
        std::uint64_t h = 1469598103934665603ull;

        void word (std::uint32_t w) noexcept
        {
            h ^= w;
            h *= 1099511628211ull;
        }

        void add (float f) noexcept
        {
            std::uint32_t w;
            std::memcpy (&w, &f, sizeof (w));
            word (w);
        }

        void add (double d) noexcept
        {
            std::uint64_t w;
            std::memcpy (&w, &d, sizeof (w));
            word ((std::uint32_t) w);
            word ((std::uint32_t) (w >> 32));
        }

        void add (int i) noexcept { word ((std::uint32_t) i); }
        void add (bool b) noexcept { word (b ? 0x9e3779b9u : 0x7f4a7c15u); }

        void add (const LaneLfo& l) noexcept
        {
            add (l.on);
            add (l.sync);
            add (l.shape);
            add (l.rate);
            add (l.depth);
            add (l.ramp);
            add (l.to);
            add (l.curve);
        }
    };

    float sanitisedSwing (float swing) noexcept
    {
        return std::isfinite (swing) ? std::clamp (swing, 0.0f, 1.0f) : 0.0f;
    }
} // namespace

//==============================================================================
std::uint64_t Engine::rateFingerprint (const Settings& s, const Lanes& lanes, double bpm) const noexcept
{
    // Covers every input the rate hits read, so they can never go stale.
    KeyHash k;
    k.add (s.bars);
    k.add (s.hitFrom);
    k.add (s.hitTo);
    k.add (s.hitSync);
    k.add (s.macroMode);
    if (s.macroMode)
        k.add (s.build); // only read in macro mode: automating it otherwise must not rebuild the hits
    k.add (lanes.masterOn);
    k.add (lanes.drawn[laneHitRate]);
    k.add (s.laneLfos[laneBuild]);
    k.add (s.laneLfos[laneHitRate]);

    const auto freeLfo = [] (const LaneLfo& l) { return l.on && ! l.sync; };
    if (! s.hitSync || freeLfo (s.laneLfos[laneBuild]) || freeLfo (s.laneLfos[laneHitRate]))
        k.add (bpm);

    if (! s.macroMode)
        for (auto v : lanes.curves[laneBuild])
            k.add (v);

    if (lanes.drawn[laneHitRate])
        for (auto v : lanes.curves[laneHitRate])
            k.add (v);

    return k.h;
}

void Engine::refreshGeneratedHits (const Settings& s, const Lanes& lanes, double bpm)
{
    if (s.pattern == ratePatternIndex)
    {
        const auto key = rateFingerprint (s, lanes, bpm);

        if (lastPattern != ratePatternIndex || lastBars != s.bars || ! rateKeyValid || key != lastRateKey)
        {
            generateRateHits (s, lanes, bpm, generatedHits);
            ++hitsVersion;
            lastPattern = s.pattern;
            lastBars = s.bars;
            lastRateKey = key;
            rateKeyValid = true;
        }
    }
    else if (s.pattern != lastPattern || s.bars != lastBars)
    {
        generatePattern (s.pattern, 4.0 * s.bars, generatedHits);
        ++hitsVersion;
        lastPattern = s.pattern;
        lastBars = s.bars;
    }
}

//==============================================================================
const std::vector<Hit>& Engine::playedHits (const Settings& s, const std::vector<Hit>& source, double totalBeats)
{
    const auto* notes = notePattern.get();
    const bool useNotes = s.seqOn && s.seqMode == 1 && notes != nullptr && ! notes->notes.empty();
    const float swing = sanitisedSwing (s.swing);

    if (! useNotes && swing <= 0.001f)
        return source;

    const auto& k = playedKey;
    const bool same = k.source == &source && k.sourceCount == source.size() && k.hitsVersion == hitsVersion
                   && k.notes == notes && k.useNotes == useNotes && k.swingGrid == s.swingGrid
                   && std::abs (k.swing - swing) <= 0.000001f && k.totalBeats == totalBeats;

    if (! same)
    {
        rebuildPlayedList (s, source, totalBeats, useNotes, swing);
        playedKey = { &source, source.size(), hitsVersion, notes, useNotes, s.swingGrid, swing, totalBeats };
    }

    return playedList;
}

void Engine::rebuildPlayedList (const Settings& s, const std::vector<Hit>& source, double totalBeats,
                                bool useNotes, float swing)
{
    // The list never grows beyond its reservation: past it, further hits are dropped rather than
    // reallocating on the audio thread.
    playedList.clear();
    const auto capacity = playedList.capacity();
    const auto append = [this, capacity] (const Hit& h) {
        if (playedList.size() < capacity)
            playedList.push_back (h);
    };

    if (useNotes)
    {
        const auto& notes = notePattern->notes;
        const double loop = notePattern->loopBeats();

        for (const auto& h : source)
        {
            const double t = std::fmod (h.time, loop);

            for (const auto& n : notes)
            {
                if (n.start - 0.000001 <= t && t < n.start + n.length - 0.000001)
                {
                    auto copy = h;
                    copy.hasPitch = true;
                    copy.pitch = (float) n.note;
                    append (copy);
                }
            }
        }

        // Every note start sounds, also where the pattern has no hit.
        const auto fromHits = playedList.size(); // this part is sorted by time

        const auto nearExisting = [this, fromHits] (double t) {
            const double tol = 1.0 / 64.0;
            // Bisect only the sorted part: the note starts appended after it are not in order.
            const auto sortedEnd = playedList.begin() + (std::ptrdiff_t) fromHits;
            const auto it = std::lower_bound (playedList.begin(), sortedEnd, t - tol,
                                              [] (const Hit& h, double x) { return h.time < x; });

            if (it != sortedEnd && it->time <= t + tol)
                return true;

            for (auto j = fromHits; j < playedList.size(); ++j)
                if (std::abs (playedList[j].time - t) <= tol)
                    return true;

            return false;
        };

        for (double r = 0.0; r < totalBeats - 1e-9; r += loop)
        {
            for (const auto& n : notes)
            {
                const double t = n.start + r;

                if (! (t < totalBeats - 1e-9) || nearExisting (t))
                    continue;

                Hit h;
                h.time = t;
                h.length = 0.0;
                h.duration = 0.0;
                h.hasPitch = true;
                h.pitch = (float) n.note;
                const auto last = lastHitAtOrBefore (source, t);
                h.velocity = last >= 0 ? source[(size_t) last].velocity : 0.85f;
                append (h);
            }
        }
    }
    else
    {
        for (const auto& h : source)
            append (h);
    }

    if (swing > 0.001f)
    {
        const double g = s.swingGrid == 1 ? 0.5 : 0.25;
        const double shift = swing * g * 2.0 / 3.0;

        for (auto& h : playedList)
        {
            const double q = h.time / g;
            const double r = std::round (q);

            if (std::abs (q - r) < 0.0001 && std::fmod (std::abs (r), 2.0) == 1.0)
                h.time = std::min (h.time + shift, totalBeats - 0.000001);
        }
    }

    sortPlayedList();

    for (size_t i = 0; i < playedList.size(); ++i)
    {
        const double next = i + 1 < playedList.size() ? playedList[i + 1].time : totalBeats;
        playedList[i].length = std::max (next - playedList[i].time, 1.0 / 64.0);
    }
}

void Engine::sortPlayedList() noexcept
{
    // Stable: equal times keep their order. The order is sorted as indices, with the index
    // breaking ties (std::sort asks for no buffer), then the hits move into it cycle by cycle,
    // so the only scratch is one index per hit, within its reservation.
    auto& a = playedList;
    const auto n = a.size();

    if (n < 2)
        return;

    bool sorted = true;
    for (size_t i = 1; i < n && sorted; ++i)
        sorted = ! (a[i].time < a[i - 1].time);

    if (sorted)
        return;

    // A time that is not a number sorts last, so the order stays strict.
    const auto key = [&a] (std::uint32_t i) { return std::isnan (a[i].time) ? HUGE_VAL : a[i].time; };
    sortOrder.resize (n); // within its reservation: playedList never exceeds playedReserve
    for (size_t i = 0; i < n; ++i)
        sortOrder[i] = (std::uint32_t) i;
    std::sort (sortOrder.begin(), sortOrder.end(), [&key] (std::uint32_t x, std::uint32_t y) {
        const double kx = key (x), ky = key (y);
        return kx < ky || (kx == ky && x < y);
    });

    // Place: position k takes the hit at sortOrder[k]; each cycle of the permutation moves once.
    constexpr std::uint32_t done = 0x80000000u;
    for (size_t k = 0; k < n; ++k)
    {
        if ((sortOrder[k] & done) != 0 || sortOrder[k] == (std::uint32_t) k)
            continue;

        const Hit first = a[k];
        size_t to = k;
        for (;;)
        {
            const size_t from = sortOrder[to];
            sortOrder[to] |= done;
            if (from == k)
            {
                a[to] = first;
                break;
            }
            a[to] = a[from];
            to = from;
        }
    }
}

//==============================================================================
bool Engine::followCallerPosition (double buildBeat, double beatsPerSample) noexcept
{
    // The caller's build beat carries its own rounding (and the host's): while it follows on
    // from where the last call ended, within half a sample, the engine goes on counting samples
    // from its origin instead. A jump, or a tempo change, starts a new origin; a tempo change
    // starts it where the old count had got to, so nothing moves.
    if (originValid)
    {
        const double expected = originBeat + (double) samplesSinceOrigin * originBeatsPerSample;
        const bool continues = std::abs (buildBeat - expected) <= 0.5 * beatsPerSample;

        if (continues && beatsPerSample == originBeatsPerSample)
            return true;

        originBeatsPerSample = beatsPerSample;
        samplesSinceOrigin = 0;
        originBeat = continues ? expected : buildBeat;
        return continues;
    }

    originBeat = buildBeat;
    originBeatsPerSample = beatsPerSample;
    samplesSinceOrigin = 0;
    originValid = true;
    return false;
}

void Engine::placeOnSongGrid (double buildBeat, double songBeat, double bps) noexcept
{
    // The sample of the song a start lands on: its song position at the current tempo, rounded
    // to a whole sample. A position too large to count in samples keeps the start's own grid.
    const double n = std::round (songBeat / bps);
    if (! (std::abs (n) < 1.0e15))
        return;

    const auto songSample = (std::int64_t) n;
    chunkFill = (int) (((songSample % controlChunkSize) + controlChunkSize) % controlChunkSize);
    chunkToOpen = chunkFill > 0;

    // Positions are counted from the build beat at the song's sample 0, so two starts on the
    // same samples of the same song count each position from the very same number. That beat
    // carries the rounding of the start it was worked out from; rounded in turn to a power-of-
    // two grid some 10^7 times finer than a sample, it comes out the same from every start
    // (whole and dyadic beats, such as a start at song position 0, are left exactly as they
    // are; one too far out to round on that grid is taken as it is).
    const double grid = std::ldexp (1.0, std::ilogb (bps) - 24);
    const double anchor = buildBeat - n * bps, steps = anchor / grid;
    originBeat = std::abs (steps) < 4.0e15 ? std::round (steps) * grid : anchor;
    originBeatsPerSample = bps;
    samplesSinceOrigin = songSample;
    originValid = true;
}

void Engine::renderLeadIn (ChunkContext& ctx) noexcept
{
    // The chunk's samples before the start are rendered as silence, with no hit and no input,
    // and dropped: the chunk's glides, phases, rows and gates then stand where they would had
    // the engine started at the chunk's first sample and heard nothing until the start.
    leadInL.fill (0.0f);
    leadInR.fill (0.0f);
    ctx.beginLeadIn (chunkFill, leadInL.data(), leadInR.data());
    computeControls (ctx);
    grainWindowFillAllowed = true;
    chunkHitsStarted = false;
    computeChopRate (ctx);
    computeHitLength (ctx);
    applyHitEnvelope (ctx);
    fx.processChunk (ctx);
    chunkToOpen = false;
}

void Engine::process (const RenderSegment& segment, const Settings& settings, const Lanes& lanes) noexcept
{
    if (segment.out == nullptr)
        return;

    auto& out = *segment.out;
    const int start = segment.start, num = segment.num;
    if (num < 0 || start < 0 || (std::int64_t) start + num > out.getNumSamples() || out.getNumChannels() < 1)
        return;

    double bpm = segment.bpm, buildBeat = segment.buildBeat, songBeat = segment.songBeat;
    const bool running = segment.running;
    const auto* input = segment.input;

    if (! std::isfinite (bpm))
        bpm = 120.0;
    if (! std::isfinite (buildBeat))
        buildBeat = 0.0;
    if (! std::isfinite (songBeat))
        songBeat = noSongPosition;

    if (num > 0)
        out.clear (start, num);

    refreshGeneratedHits (settings, lanes, bpm);

    const auto* custom = customPattern.get();
    const auto& source = (custom != nullptr && custom->pattern == settings.pattern && custom->bars == settings.bars)
                           ? custom->hits
                           : generatedHits;

    const double totalBeats = 4.0 * settings.bars;
    currentPlayed = &playedHits (settings, source, totalBeats);

    ChunkContext ctx;
    ctx.settings = &settings;
    ctx.lanes = &lanes;

    // Control chunks of 32 samples lie on a grid fixed to the song: the song's sample n begins
    // a chunk when n is a multiple of 32, n being the song position over the beats per sample
    // at the current tempo, rounded to a whole sample (the build's own position stands in for
    // the song position when there is none: a bounce, an offline render). The chunks run on
    // from call to call while the position does: a chunk that the last call left unfinished is
    // finished with its own controls, so where a control value changes never depends on how
    // the host cuts its blocks. A running build that starts or jumps in the song takes its place
    // on the grid: its first chunk is the one that holds that sample in every other run, with
    // the controls of that chunk's first sample; only its samples before the start are not
    // rendered. So from a start on, which chunk holds a sample, and with which controls, depends
    // on where the sample lies in the song, not on where the transport started, the pre-roll or
    // the host's blocks; a start at song position 0 is on the grid's first sample. A tempo change
    // while the song plays on keeps the chunks running (the grid stays counted at the tempo of
    // the start or jump that placed it), and a build that starts or moves against a song playing
    // on (a triggered build, a build window opening, the song's start after a pre-roll, a build
    // leaving its held tail), like a build that stops, begins a new chunk at its own first sample.
    const double bps = beatsPerSample (bpm, sampleRate);
    const double songAt = songBeat >= -1.0e8 ? songBeat : buildBeat;
    const bool songContinues = songValid && std::abs (songAt - songExpected) <= 0.5 * bps;

    bool continues = false;
    if (holdPos >= 0.0)
    {
        originValid = false; // a tail engine's position is frozen; the count starts afresh after it
        continues = chunkHoldPos == holdPos;
    }
    else if (num > 0)
    {
        continues = followCallerPosition (buildBeat, bps);
    }

    if (num > 0 && (! continues || running != chunkRunning || resyncPending))
    {
        if (chunkFill != 0 && chunkHitsStarted)
            dropWaitingHitVoices();
        chunkFill = 0;
        chunkToOpen = false;
        if (holdPos < 0.0 && running && ! continues && ! songContinues)
            placeOnSongGrid (buildBeat, songAt, bps);
    }

    if (num > 0)
    {
        songExpected = songAt + (double) num * bps;
        songValid = true;
    }

    CallRequest request;
    request.sampleRate = sampleRate;
    request.start = start;
    request.num = num;
    request.originBeat = originValid ? originBeat : buildBeat;
    request.originSample = originValid ? samplesSinceOrigin : 0;
    request.bpm = bpm;
    request.running = running;
    request.holdPos = holdPos;
    request.songBeat = songBeat;
    request.input = input;
    ctx.call = computeCallValues (request, settings);
    setBands (settings.bandLow, settings.bandHigh);

    // Before prepare() there are no effect lines to render through: the segment stays silent.
    if (num == 0 || totalBeats <= 0.0 || ! prepared)
        return;

    ctx.out = &out;
    ctx.callStart = start;
    ctx.numOutChannels = std::min (2, out.getNumChannels());
    ctx.playedHits = currentPlayed;
    ctx.chopPattern = chopPattern.get();

    ctx.ctl = chunkControls;
    chunkRunning = running;
    chunkHoldPos = holdPos;

    if (chunkToOpen && awaitingSound)
        renderLeadIn (ctx);

    for (int c = 0; c < num;)
    {
        const bool opens = chunkFill == 0 || chunkToOpen;
        chunkToOpen = false;
        ctx.beginChunk (c, std::min (controlChunkSize - chunkFill, num - c), chunkFill, opens);

        if (opens)
        {
            computeControls (ctx);
            grainWindowFillAllowed = true;
            chunkHitsStarted = false;
        }

        triggerStep (ctx);

        if (opens)
        {
            computeChopRate (ctx);
            computeHitLength (ctx);
        }

        renderVoices (ctx);
        applyHitEnvelope (ctx);

        // Until something sounds after a start, a silent chunk moves nothing on: the first
        // sound meets the state the start left, however long before it the start was.
        if (awaitingSound && ! partIsSilent (ctx))
            awaitingSound = false;

        fx.processChunk (ctx);

        if (awaitingSound && ctx.endsChunk())
            holdAtStart();

        c += ctx.length;
        chunkFill = (chunkFill + ctx.length) % controlChunkSize;
    }

    chunkControls = ctx.ctl;
    sampleClock += num;
    if (originValid)
        samplesSinceOrigin += num;
}

} // namespace ql
