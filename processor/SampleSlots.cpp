// The five sample slots: what each holds, where it came from, and its hand-over to the engines.

#include "processor/PluginProcessor.h"

#include "engine/sounds/Builtins.h"

#include <utility>

void QuillonAudioProcessor::setSlotSample (int slot, std::shared_ptr<const ql::SampleData> sample,
                                           const juce::String& source)
{
    if (slot < 0 || slot >= ql::numSlots)
        return;

    const auto s = (size_t) slot;
    std::shared_ptr<const ql::SampleData> old;
    {
        const juce::SpinLock::ScopedLockType lock (modelLock);
        old = std::exchange (slotSamples[s], sample);
        engineA.setSample (slot, sample); // each stops its voices that play the old sample
        engineB.setSample (slot, sample);
    }

    slotSources[s] = source;

    if (sample != nullptr)
        usedSlots = juce::jmax (usedSlots, slot + 1);

    ++slotsCounter;
    // `old` goes here, outside the lock: the last reference to the replaced sample is freed now.
}

void QuillonAudioProcessor::loadBuiltin (int slot, int n)
{
    if (slot < 0 || slot >= ql::numSlots)
        return;

    if (auto sample = ql::makeBuiltin (n))
        setSlotSample (slot, std::move (sample), "builtin:" + juce::String (n));
}
