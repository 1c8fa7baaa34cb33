// Hand-over of the hit, chop and note patterns to the processor and both engines.

#include "processor/PluginProcessor.h"

#include <utility>

namespace
{
template <typename Pattern>
using EngineMember = std::shared_ptr<const Pattern> ql::Engine::*;

/** Replaces the processor's pattern and both engines' copies under the lock. A custom or note
    pattern shapes the played hits, so an engine given a new one rebuilds them. The replaced
    records are released after the lock is left, so nothing is freed while the audio thread may
    be waiting for it. */
template <typename Pattern>
void publish (juce::SpinLock& lock, std::shared_ptr<const Pattern>& own, ql::Engine& a, ql::Engine& b,
              EngineMember<Pattern> member, std::shared_ptr<const Pattern> pattern, bool shapesHits)
{
    std::shared_ptr<const Pattern> replaced[3];
    {
        const juce::SpinLock::ScopedLockType held (lock);
        replaced[0] = std::exchange (own, pattern);

        ql::Engine* engines[] { &a, &b };
        for (int e = 0; e < 2; ++e)
        {
            auto& engine = *engines[e];
            if (shapesHits && engine.*member != pattern)
                ++engine.hitsVersion;
            replaced[e + 1] = std::exchange (engine.*member, pattern);
        }
    }
}
} // namespace

void QuillonAudioProcessor::setCustomPattern (std::shared_ptr<const ql::CustomPattern> pattern)
{
    publish (modelLock, customPattern, engineA, engineB, &ql::Engine::customPattern, std::move (pattern), true);
    ++hitsCounter;
}

void QuillonAudioProcessor::setChopPattern (std::shared_ptr<const ql::ChopPattern> pattern)
{
    publish (modelLock, chopPattern, engineA, engineB, &ql::Engine::chopPattern, std::move (pattern), false);
    ++chopsCounter;
}

void QuillonAudioProcessor::setNotePattern (std::shared_ptr<const ql::NotePattern> pattern)
{
    publish (modelLock, notePattern, engineA, engineB, &ql::Engine::notePattern, std::move (pattern), true);
}
