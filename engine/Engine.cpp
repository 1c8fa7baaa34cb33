#include "engine/Engine.h"

#include <algorithm>
#include <cmath>

namespace ql
{

Engine::Engine()
{
    generatedHits.reserve (generatedReserve);
    playedList.reserve (playedReserve);
    sortScratch.reserve (playedReserve);
}

Engine::~Engine() = default;

void Engine::prepare (double newSampleRate, int blockSize)
{
    sampleRate = newSampleRate > 0.0 && std::isfinite (newSampleRate) ? newSampleRate : 44100.0;

    fx.prepare (sampleRate, std::max (blockSize, 1));
    prepared = true;

    for (auto& v : voices)
        v.active = false;

    lastTriggerBeat = -1.0;
    lastTriggerSample = -(std::int64_t (1) << 40);
    lastTriggerCount = 0;
    lastChunkPos = -1.0;
    lfoPhase = 0.0;
    lfoCycles = 0;
    modPhase.fill (0.0);
}

void Engine::setBands (float low, float high)
{
    fx.setBands (low, high);
}

void Engine::setSample (int slot, std::shared_ptr<const SampleData> sample)
{
    if (slot < 0 || slot >= numSlots)
        return;

    if (const auto* old = slots[(size_t) slot].get())
        for (auto& v : voices)
            if (v.active && v.sample == old)
                v.active = false;

    slots[(size_t) slot] = std::move (sample);
}

int Engine::activeVoiceCount() const noexcept
{
    return (int) std::count_if (voices.begin(), voices.end(), [] (const Voice& v) { return v.active; });
}

std::size_t firstHitAtOrAfter (const std::vector<Hit>& hits, double t) noexcept
{
    std::size_t lo = 0, hi = hits.size();

    while (lo < hi)
    {
        const auto mid = lo + (hi - lo) / 2;

        if (hits[mid].time < t)
            lo = mid + 1;
        else
            hi = mid;
    }

    return lo;
}

long lastHitAtOrBefore (const std::vector<Hit>& hits, double t) noexcept
{
    std::size_t lo = 0, hi = hits.size();

    while (lo < hi)
    {
        const auto mid = lo + (hi - lo) / 2;

        if (hits[mid].time <= t)
            lo = mid + 1;
        else
            hi = mid;
    }

    return (long) lo - 1;
}

} // namespace ql
