// Hand-over of the hit, chop and note patterns to the processor and both engines, and the
// operations the editors use to change the hits.

#include "processor/PluginProcessor.h"

#include "engine/HitPatterns.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
template <typename Pattern>
using EngineSetter = std::shared_ptr<const Pattern> (ql::Engine::*) (std::shared_ptr<const Pattern>) noexcept;

/** Replaces the processor's pattern and both engines' copies under the lock (the engines' setters
    keep their played-hit caches honest). The replaced records are released after the lock is left,
    so nothing is freed while the audio thread may be waiting for it. */
template <typename Pattern>
void publish (juce::SpinLock& lock, std::shared_ptr<const Pattern>& own, ql::Engine& a, ql::Engine& b,
              EngineSetter<Pattern> setter, std::shared_ptr<const Pattern> pattern)
{
    std::shared_ptr<const Pattern> replaced[3];
    {
        const juce::SpinLock::ScopedLockType held (lock);
        replaced[0] = std::exchange (own, pattern);
        replaced[1] = (a.*setter) (pattern);
        replaced[2] = (b.*setter) (pattern);
    }
}

/** Patterns 19 to 24 play flat velocities; edited hits of those patterns keep them flat. */
bool playsFlat (int pattern) noexcept
{
    return pattern >= static_cast<int> (ql::Pattern::steady8);
}

constexpr double finestHitGrid = 1.0 / 32.0; // beats: a 1/128 note
constexpr double epsilon = 0.000001;
} // namespace

void QuillonAudioProcessor::setCustomPattern (std::shared_ptr<const ql::CustomPattern> pattern)
{
    const auto held = lockState();
    publish (modelLock, model.customPattern, engineA, engineB, &ql::Engine::setCustomPattern, std::move (pattern));
    ++hitsCounter;
}

void QuillonAudioProcessor::setChopPattern (std::shared_ptr<const ql::ChopPattern> pattern)
{
    const auto held = lockState();
    growLines (pattern.get()); // the ring reaches the pattern's ring rows before it plays
    publish (modelLock, model.chopPattern, engineA, engineB, &ql::Engine::setChopPattern, std::move (pattern));
    ++chopsCounter;
}

void QuillonAudioProcessor::setNotePattern (std::shared_ptr<const ql::NotePattern> pattern)
{
    const auto held = lockState();
    publish (modelLock, model.notePattern, engineA, engineB, &ql::Engine::setNotePattern, std::move (pattern));
}

//==============================================================================
std::vector<ql::Hit> QuillonAudioProcessor::getHits() const
{
    const auto held = lockState();
    const auto s = makeSettings();
    std::vector<ql::Hit> hits;

    if (model.customPattern != nullptr && model.customPattern->pattern == s.pattern && model.customPattern->bars == s.bars)
        return model.customPattern->hits;

    if (s.pattern == ql::ratePatternIndex)
    {
        // The lane record is large: it lives on the heap, not on the message thread's stack.
        auto lanes = std::make_unique<ql::Lanes>();
        copyLanes (*lanes);
        ql::generateRateHits (s, *lanes, hostBpm.load(), hits);
        return hits;
    }

    ql::generatePattern (s.pattern, 4.0 * s.bars, hits);
    return hits;
}

void QuillonAudioProcessor::setHits (std::vector<ql::Hit> hits)
{
    const auto held = lockState();
    const auto s = makeSettings();
    setCustomPattern (editedHits (std::move (hits), s.pattern, s.bars));
}

std::shared_ptr<const ql::CustomPattern> QuillonAudioProcessor::editedHits (std::vector<ql::Hit> hits, int pattern,
                                                                          int bars)
{
    bars = std::max (1, bars);
    const double total = 4.0 * bars;

    // Every list an engine plays is sorted and finite.
    hits.erase (std::remove_if (hits.begin(), hits.end(),
                                [total] (const ql::Hit& h) {
                                    return ! std::isfinite (h.time) || ! std::isfinite (h.length) || h.time < 0.0
                                        || h.time >= total - epsilon;
                                }),
                hits.end());

    for (auto& h : hits)
    {
        // A long hit ends at the build's end at the latest; anything that is not a length is none.
        h.duration = h.duration > 0.0 ? std::min (h.duration, total - h.time) : 0.0;

        if (! std::isfinite (h.pitch))
        {
            h.pitch = 0.0f;
            h.hasPitch = false;
        }
    }

    auto edited = std::make_shared<ql::CustomPattern>();
    edited->pattern = pattern;
    edited->bars = bars;
    edited->hits = std::move (hits);
    ql::finaliseHits (edited->hits, total, playsFlat (pattern));
    return edited;
}

void QuillonAudioProcessor::fillHits (double step)
{
    // The later beat lies in the build's last cell, which paintHits includes.
    paintHits (0.0, makeSettings().bars * 4.0 - 0.001, step, true);
}

void QuillonAudioProcessor::paintHits (double from, double to, double step, bool add)
{
    const auto held = lockState();
    const auto s = makeSettings();
    const double total = 4.0 * s.bars;
    const double grid = std::isfinite (step) ? std::max (step, finestHitGrid) : finestHitGrid;

    // From the grid line at or before the earlier beat to the one after the later beat, so the
    // cell under the later beat is included. Beats that are not numbers paint nothing.
    const double start = std::clamp (std::floor (std::min (from, to) / grid + epsilon) * grid, 0.0, total);
    const double end = std::clamp ((std::floor (std::max (from, to) / grid + epsilon) + 1.0) * grid, 0.0, total);

    auto hits = getHits();

    if (add)
    {
        const auto occupied = [&hits, grid] (double t) {
            return std::any_of (hits.begin(), hits.end(), [t, grid] (const ql::Hit& h) {
                const bool onPoint = std::abs (h.time - t) < grid / 2.0 - epsilon;
                const bool insideLongHit = h.duration > epsilon && h.time < t && t < h.time + h.duration - epsilon;
                return onPoint || insideLongHit;
            });
        };

        for (int k = 0;; ++k)
        {
            const double t = start + k * grid;
            if (! (t < end - epsilon))
                break;

            if (! occupied (t))
            {
                ql::Hit h;
                h.time = t;
                hits.push_back (h);
            }
        }
    }
    else
    {
        hits.erase (std::remove_if (hits.begin(), hits.end(),
                                    [start, end] (const ql::Hit& h) {
                                        return start - epsilon <= h.time && h.time < end - epsilon;
                                    }),
                    hits.end());
    }

    // Also when nothing changed: a paint always leaves edited hits for this pattern and length.
    setHits (std::move (hits));
}

void QuillonAudioProcessor::oneLongHit()
{
    const auto held = lockState();
    const auto s = makeSettings();
    const double total = 4.0 * s.bars;

    ql::Hit h;
    h.duration = std::max (total - s.dropGap, 0.25);
    setHits ({ h });
}

int QuillonAudioProcessor::hitIndexAt (double beat, double tolerance) const
{
    const auto held = lockState();
    const auto hits = getHits();
    int best = -1;
    double bestDistance = 0.0;

    for (size_t i = 0; i < hits.size(); ++i)
    {
        const auto& h = hits[i];
        double d;

        if (h.time > beat)
            d = h.time - beat;
        else if (beat < h.time + h.duration)
            d = 0.0;
        else
            d = beat - h.time;

        if (d <= tolerance && (best < 0 || d < bestDistance))
        {
            best = (int) i;
            bestDistance = d;
        }
    }

    return best;
}

std::vector<bool> QuillonAudioProcessor::stepsWithHits (int n) const
{
    const auto held = lockState();
    const auto s = makeSettings();
    const int steps = std::clamp (n, 1, numSeqSteps);
    const double playedEnd = 4.0 * s.bars - s.dropGap - 0.000000001; // hits in the drop gap do not count

    std::vector<bool> flags ((size_t) steps, false);

    for (const auto& h : getHits())
        if (h.time < playedEnd)
        {
            const auto sixteenth = (long long) std::floor (4.0 * h.time + epsilon);
            flags[(size_t) (((sixteenth % steps) + steps) % steps)] = true;
        }

    return flags;
}
