/*
 * Sets the engine up and keeps its state consistent between renders. prepare() sizes the effect
 * chain for a sample rate and clears voices and positions, while restart() and resetPlayingState()
 * put the playing state back without allocating. Longer echo and capture lines are grown in three
 * steps: planLines() sizes them, GrownLines::allocate() fills them with zeros, and adoptLines()
 * hands them to the effect chain. The sample and pattern setters swap shared objects, stopping
 * voices that still point at a replaced sample and advancing hitsVersion so the cached played list
 * is rebuilt.
 */
#include "engine/Engine.h"
#include "engine/dsp/Silence.h"

#include <algorithm>
#include <cmath>

namespace ql
{

Engine::Engine()
{
    reserveLists();
}

Engine::Engine (ReserveOnPrepare) {}

Engine::~Engine() = default;

void Engine::prepare (double newSampleRate, int blockSize, const LineSpans& lineSpans)
{
    // A zero, negative, NaN or infinite rate falls back to 44100, so later per-sample steps such
    // as freeHz / sampleRate stay finite.
    sampleRate = newSampleRate > 0.0 && std::isfinite (newSampleRate) ? newSampleRate : 44100.0;

    // For an engine built with reserveOnPrepare, this is where the lists and the window tables are
    // first reserved. The tables are allocated only while grainWindowTables is null.
    reserveLists();

    spans = lineSpans;
    // A block size of 0 or less reaches the chain as 1.
    fx.prepare (sampleRate, std::max (blockSize, 1), spans);
    prepared = true;

    for (auto& v : voices)
        v.active = false;

    // A re-prepared engine starts from the caller's position: no frozen tail, no stale notes
    // or pending catch-up from before.
    holdPos = -1.0;
    resyncPending = false;
    noteCount = 0;

    // Unlike restart(), prepare() also clears holdPos, resyncPending and the note queue above.
    resetPlayingState();
}

void Engine::restart (bool keepTrackInFlight) noexcept
{
    // A voice that a held MIDI note keeps sounding plays on; everything else starts afresh.
    for (auto& v : voices)
        if (v.midiNote < 0)
            v.active = false;

    if (prepared)
        fx.restart (keepTrackInFlight);

    resetPlayingState();
    // The incoming track's audio kept in flight sounds from the start.
    awaitingSound = ! keepTrackInFlight;
}

void Engine::resetPlayingState() noexcept
{
    lastTriggerBeat = -1.0;
    // This is the same sentinel the member starts with in the header: -2^40 samples.
    lastTriggerSample = -(std::int64_t (1) << 40);
    lastTriggerCount = 0;
    originValid = false;
    songValid = false;
    chunkFill = 0;
    chunkToOpen = false;
    chunkHitsStarted = false;
    awaitingSound = true;
    chunkControls = {};
    chunkHoldPos = -1.0;
    lastChunkPos = -1.0;
    lfoPhase = 0.0;
    lfoCycles = 0;
    modPhase.fill (0.0);
    liveBuild = 0.0f;

    hitEnvLevel = 0.0f;
    hitEnvHitBeat = -1.0;
    hitEnvAttackCount = 0;
}

void Engine::dropWaitingHitVoices() noexcept
{
    // Not yet sounded: still waiting, or due on the first sample the chunk will not render.
    for (auto& v : voices)
        if (v.active && v.age == 0.0 && v.midiNote < 0)
            v.active = false;
}

bool Engine::partIsSilent (const ChunkContext& ctx) const noexcept
{
    for (const auto& v : voices)
        if (v.active)
            return false;

    // The right channel is checked only when a left input exists.
    return isSilent (ctx.inL, ctx.length) && (ctx.inL == nullptr || isSilent (ctx.inR, ctx.length));
}

// Only the free-running LFO and MOD phases, the last chunk position and the chain's glides go
// back. Trigger memory and chunk progress stay.
void Engine::holdAtStart() noexcept
{
    lastChunkPos = -1.0;
    lfoPhase = 0.0;
    lfoCycles = 0;
    modPhase.fill (0.0);
    if (prepared)
        fx.holdAtStart();
}

void Engine::reserveLists()
{
    generatedHits.reserve (generatedReserve);
    playedList.reserve (playedReserve);
    sortOrder.reserve (playedReserve);
    // The tables are allocated once and survive later prepares; only their pointer being null
    // triggers the allocation.
    if (grainWindowTables == nullptr)
        grainWindowTables.reset (new float[(size_t) grainWindowTableCount * grainWindowTableSize]);
}

Engine::GrownLines Engine::planLines (const LineSpans& wanted) const noexcept
{
    GrownLines lines;
    if (! prepared)
        return lines;

    lines.sampleRate = sampleRate;
    lines.spans = LineSpans::longest (spans, wanted);
    // Input lines are sized only by prepare(), so the plan keeps the held input span whatever
    // `wanted` asks.
    lines.spans.input = spans.input;

    const int echoLength = EchoReverb::echoLineLengthFor (sampleRate, lines.spans.echoSeconds);
    // A length is set only when it exceeds the held one, and 0 means no growth. For example, if
    // 88200 samples are held and 66150 are wanted, echoLength stays 0.
    if (echoLength > fx.echoReverbStage.echoLineLength())
        lines.echoLength = echoLength;

    const int ringLength = CaptureRing::ringLengthFor (sampleRate, lines.spans.captureSeconds);
    if (ringLength > fx.captureRing.ringSize())
        lines.ringLength = ringLength;

    return lines;
}

void Engine::GrownLines::allocate()
{
    for (auto& line : echo)
        line.assign ((size_t) echoLength, 0.0f);
    for (auto& line : capture)
        line.assign ((size_t) ringLength, 0.0f);
}

Engine::GrownLines Engine::makeLines (const LineSpans& wanted) const
{
    auto lines = planLines (wanted);
    lines.allocate();
    return lines;
}

void Engine::adoptLines (GrownLines& lines) noexcept
{
    // A plan made for another rate is ignored, and its lines stay in `lines` for the caller to
    // free.
    if (! prepared || lines.sampleRate != sampleRate)
        return;
    if (lines.echoLength > 0)
        fx.echoReverbStage.adoptEchoLine (lines.echo);
    if (lines.ringLength > 0)
        fx.captureRing.adoptLine (lines.capture);
    spans = LineSpans::longest (spans, lines.spans);
    // The input span comes from what the chain actually holds, not from the plan.
    spans.input = fx.input.holdsLines();
}

void Engine::setBands (float low, float high)
{
    fx.setBands (low, high);
}

void Engine::setSample (int index, std::shared_ptr<const SampleData> sample)
{
    if (index < 0 || index >= numSlots)
        return;

    // Voice::sample is a raw pointer, so every voice reading the old sample stops before the
    // shared pointer to it is replaced.
    if (const auto* old = slots[(size_t) index].get())
        for (auto& v : voices)
            if (v.active && v.sample == old)
                v.active = false;

    slots[(size_t) index] = std::move (sample);
}

const std::shared_ptr<const SampleData>& Engine::slot (int index) const noexcept
{
    static const std::shared_ptr<const SampleData> none;
    // The function-local empty pointer lets it return a reference even for an out-of-range index.
    return index >= 0 && index < numSlots ? slots[(size_t) index] : none;
}

std::shared_ptr<const CustomPattern> Engine::setCustomPattern (std::shared_ptr<const CustomPattern> pattern) noexcept
{
    // The played-list cache keys on addresses: a new object at a reused address must still
    // rebuild it, so every different pointer advances the version.
    if (pattern != customPattern)
        ++hitsVersion;
    customPattern.swap (pattern);
    // After the swap, `pattern` holds the old object, so its release happens in the caller,
    // outside the lock.
    return pattern;
}

std::shared_ptr<const NotePattern> Engine::setNotePattern (std::shared_ptr<const NotePattern> pattern) noexcept
{
    if (pattern != notePattern)
        ++hitsVersion;
    notePattern.swap (pattern);
    return pattern;
}

std::shared_ptr<const ChopPattern> Engine::setChopPattern (std::shared_ptr<const ChopPattern> pattern) noexcept
{
    // No version bump is needed here, because PlayedKey holds nothing taken from the chop pattern.
    chopPattern.swap (pattern);
    return pattern;
}

int Engine::activeVoiceCount() const noexcept
{
    return (int) std::count_if (voices.begin(), voices.end(), [] (const Voice& v) { return v.active; });
}

} // namespace ql
