/*
 * Holds the parameter values that learned controllers set on the audio thread, and hands them to
 * the message thread through a timer. bind builds one entry per processor parameter and starts the
 * timer. set writes the parameter and its plain value, then raises that entry's flag and
 * anyChanged. announce clears those flags, tells the parameter's listeners and writes the tree.
 * Before bind, set ignores every index and announce finds nothing to do.
 */
#include "processor/LearnedValues.h"

void LearnedValues::bind (juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& parameterState,
                          std::recursive_mutex& mutexOfTree, std::atomic<unsigned>* storeCount, std::function<bool()> used)
{
    inUse = std::move (used);
    state = &parameterState;
    treeMutex = &mutexOfTree;
    stores = storeCount;

    const auto& parameters = processor.getParameters();
    entries.assign ((size_t) parameters.size(), {});
    changed = std::make_unique<std::atomic<bool>[]> (entries.size());

    // Parameters that are not ranged keep an empty entry, which set then ignores.
    for (int i = 0; i < parameters.size(); ++i)
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]))
            entries[(size_t) i] = { ranged, parameterState.getRawParameterValue (ranged->paramID) };

    announcer = std::make_unique<HostSafeTimer> (1000 / announcementsPerSecond, [this] { announce(); });
}

void LearnedValues::wake()
{
    if (announcer != nullptr)
        announcer->setInterval (1000 / announcementsPerSecond);
}

LearnedValues::~LearnedValues()
{
    HostSafeTimer::retire (std::move (announcer));
}

void LearnedValues::set (int index, float normalised) noexcept
{
    if (index < 0 || (size_t) index >= entries.size())
        return;

    const auto& entry = entries[(size_t) index];
    if (entry.parameter == nullptr || entry.plain == nullptr)
        return;

    // The plain value as the parameter state derives it from the parameter's own (snapped) value.
    entry.parameter->setValue (normalised);
    // Reading getValue back, rather than using normalised, gives the plain value after the
    // parameter has snapped it.
    entry.plain->store (entry.parameter->convertFrom0to1 (entry.parameter->getValue()));
    if (stores != nullptr)
        stores->fetch_add (1, std::memory_order_release);

    // The entry's flag is set before anyChanged is released, so an announce that takes anyChanged
    // with acquire also sees the flag.
    changed[(size_t) index].store (true, std::memory_order_relaxed);
    anyChanged.store (true, std::memory_order_release);
}

void LearnedValues::announce()
{
    if (announcer != nullptr)
        announcer->setInterval (1000 / (inUse == nullptr || inUse() ? announcementsPerSecond : restingChecksPerSecond));

    if (! anyChanged.exchange (false, std::memory_order_acquire))
        return;

    for (size_t i = 0; i < entries.size(); ++i)
    {
        // The flag is cleared before the value is read, so a set that lands meanwhile raises it
        // again and is announced on a later tick.
        if (! changed[i].exchange (false, std::memory_order_relaxed))
            continue;

        auto& parameter = *entries[i].parameter;
        const float normalised = parameter.getValue();
        parameter.sendValueChangedMessageToListeners (normalised);

        // The parameter state's own listener found its plain value current and left the tree as
        // it was; the tree is what the state is saved from.
        const std::lock_guard<std::recursive_mutex> held (*treeMutex);
        auto tree = state->state.getChildWithProperty ("id", parameter.paramID);
        if (tree.isValid())
            tree.setProperty ("value", parameter.convertFrom0to1 (normalised), nullptr);
    }
}
