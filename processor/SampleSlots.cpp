// The five sample slots: what each holds, where it came from, and its hand-over to the engines.

#include "processor/PluginProcessor.h"
#include "processor/ParameterLayout.h"
#include "processor/SlotSource.h"

#include "engine/sounds/Builtins.h"
#include "processor/SampleFile.h"
#include "state/SettingsFile.h"
#include "state/UserFolders.h"

#include <cstdint>
#include <utility>

namespace
{
/** The ten parameters of a slot, in the order a removal moves them. Each sound moves with all
    of them, Loop and Decay included, so no sound inherits another's settings. */
/** The audio files directly inside a folder that a slot steps through, sorted by full path
    ignoring case. Extensions are compared ignoring case too, as the formats themselves do. */
juce::Array<juce::File> steppableFiles (const juce::File& folder)
{
    juce::Array<juce::File> files;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false))
        if (file.hasFileExtension (ql::sampleFile::extensions))
            files.add (file);

    ql::sortByPathIgnoringCase (files);
    return files;
}

/** (count + m mod count) mod count, where mod keeps the sign of its left side. */
int wrap (std::int64_t m, int count)
{
    return (int) ((count + m % count) % count);
}
} // namespace

void QuillonAudioProcessor::setSlotSample (int slot, std::shared_ptr<const ql::SampleData> sample,
                                           const juce::String& source)
{
    const auto held = lockState();
    if (slot < 0 || slot >= ql::numSlots)
        return;

    const auto s = (size_t) slot;
    std::shared_ptr<const ql::SampleData> old;
    {
        const juce::SpinLock::ScopedLockType lock (modelLock);
        old = std::exchange (model.slotSamples[s], sample);
        engineA.setSample (slot, sample); // each stops its voices that play the old sample
        engineB.setSample (slot, sample);
    }

    model.slotSources[s] = source;

    if (sample != nullptr)
        model.usedSlots = juce::jmax (model.usedSlots, slot + 1);

    ++slotsCounter;
    // `old` goes here, outside the lock: the last reference to the replaced sample is freed now.
}

void QuillonAudioProcessor::loadBuiltin (int slot, int n)
{
    const auto held = lockState();
    if (slot < 0 || slot >= ql::numSlots)
        return;

    // A built-in sound is a pure function of its number: the one the slot holds already is
    // handed over again rather than synthesised anew (a state restore reloads it).
    const auto source = ql::builtinSourcePrefix + juce::String (n);
    auto sample = slotSources[(size_t) slot] == source ? slotSamples[(size_t) slot] : nullptr;
    if (sample == nullptr)
        sample = ql::makeBuiltin (n);
    if (sample != nullptr)
        setSlotSample (slot, std::move (sample), source);
}

bool QuillonAudioProcessor::loadSample (int slot, const juce::File& file)
{
    const auto held = lockState();
    if (slot < 0 || slot >= ql::numSlots)
        return false;

    // Decoding and normalising happen here, before the lock is taken for the hand-over.
    auto sample = ql::sampleFile::read (formatManager, file);
    if (sample == nullptr)
        return false;

    const auto path = file.getFullPathName();
    setSlotSample (slot, std::move (sample), ql::fileSourcePrefix + path);

    // The sound is in; a settings file that cannot be written does not take it back out.
    ql::rememberRecentSample (path);
    return true;
}

void QuillonAudioProcessor::removeSlot (int slot)
{
    const auto held = lockState();
    if (slot < 0 || slot >= model.usedSlots || slot >= ql::numSlots)
        return;

    const auto parameter = [this] (int s, const char* key) { return apvts.getParameter (slotParamId (s, key)); };

    for (int k = slot; k < ql::numSlots - 1; ++k)
    {
        for (const auto* key : ql::paramLayout::slotParamKeys)
            if (auto* to = parameter (k, key))
                if (auto* from = parameter (k + 1, key))
                    setNormalisedValue (*to, from->getValue());

        setSlotSample (k, model.slotSamples[(size_t) k + 1], model.slotSources[(size_t) k + 1]);
    }

    const int last = ql::numSlots - 1;
    setSlotSample (last, nullptr, {});
    for (const auto* key : ql::paramLayout::slotParamKeys)
        if (auto* p = parameter (last, key))
            setNormalisedValue (*p, p->getDefaultValue());

    model.usedSlots = juce::jmax (model.usedSlots - 1, 1);
    model.selectedSlot = juce::jlimit (0, model.usedSlots - 1, model.selectedSlot);
    ++slotsCounter;
}

void QuillonAudioProcessor::stepSlotSound (int slot, int step)
{
    const auto held = lockState();
    if (slot < 0 || slot >= ql::numSlots)
        return;

    const auto source = model.slotSources[(size_t) slot];

    if (! source.startsWith (ql::fileSourcePrefix))
    {
        // An empty slot, whichever the direction, starts at sound 0.
        const std::int64_t current = source.startsWith (ql::builtinSourcePrefix)
                                         ? source.fromFirstOccurrenceOf (":", false, false).getLargeIntValue()
                                         : -(std::int64_t) step;
        loadBuiltin (slot, wrap (current + step, ql::numBuiltins));
        return;
    }

    const auto path = source.fromFirstOccurrenceOf (":", false, false);
    if (! juce::File::isAbsolutePath (path))
        return;

    const juce::File current (path);
    const auto files = steppableFiles (current.getParentDirectory());
    const int count = files.size();
    if (count == 0)
        return;

    int n = -1;
    for (int i = 0; i < count && n < 0; ++i)
        if (files.getReference (i).getFullPathName().equalsIgnoreCase (path))
            n = i;

    // Files that do not load are skipped in the same direction; a file that has gone starts
    // the walk at the first file.
    for (int tries = 0; tries < count; ++tries)
    {
        n = wrap (n < 0 ? 0 : (std::int64_t) n + step, count);
        if (loadSample (slot, files.getReference (n)))
            return;
    }
}
