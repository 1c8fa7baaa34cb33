// Hand-over of the hit, chop and note patterns to the processor and both engines.

#include "processor/PluginProcessor.h"

#include <utility>

namespace
{
/** Swaps a pattern into an engine. A note or custom pattern shapes the played hits, so a new one
    makes the engine rebuild them. Gives back the pattern it replaced. */
template <typename Pattern>
std::shared_ptr<const Pattern> swapInto (std::shared_ptr<const Pattern>& slot, std::shared_ptr<const Pattern> pattern,
                                         int* hitsVersion)
{
    if (hitsVersion != nullptr && slot != pattern)
        ++*hitsVersion;

    return std::exchange (slot, std::move (pattern));
}
} // namespace

// Every replaced record is released only after modelLock is left, so nothing is freed while the
// audio thread may be waiting for the lock.

void QuillonAudioProcessor::setCustomPattern (std::shared_ptr<const ql::CustomPattern> pattern)
{
    std::shared_ptr<const ql::CustomPattern> old, oldA, oldB;
    {
        const juce::SpinLock::ScopedLockType lock (modelLock);
        old = std::exchange (customPattern, pattern);
        oldA = swapInto (engineA.customPattern, pattern, &engineA.hitsVersion);
        oldB = swapInto (engineB.customPattern, pattern, &engineB.hitsVersion);
    }
    ++hitsCounter;
}

void QuillonAudioProcessor::setChopPattern (std::shared_ptr<const ql::ChopPattern> pattern)
{
    std::shared_ptr<const ql::ChopPattern> old, oldA, oldB;
    {
        const juce::SpinLock::ScopedLockType lock (modelLock);
        old = std::exchange (chopPattern, pattern);
        oldA = swapInto (engineA.chopPattern, pattern, nullptr);
        oldB = swapInto (engineB.chopPattern, pattern, nullptr);
    }
    ++chopsCounter;
}

void QuillonAudioProcessor::setNotePattern (std::shared_ptr<const ql::NotePattern> pattern)
{
    std::shared_ptr<const ql::NotePattern> old, oldA, oldB;
    {
        const juce::SpinLock::ScopedLockType lock (modelLock);
        old = std::exchange (notePattern, pattern);
        oldA = swapInto (engineA.notePattern, pattern, &engineA.hitsVersion);
        oldB = swapInto (engineB.notePattern, pattern, &engineB.hitsVersion);
    }
}
