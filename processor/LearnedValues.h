#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/HostSafeTimer.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

/**
    Parameter values that learned MIDI controllers set on the audio thread, and their later
    announcement on the message thread.

    The framework tells a parameter's listeners and the host of a change under locks of its own,
    so the audio thread only stores: the parameter's value, and its plain value where the settings
    snapshot reads it, so the engine hears the change from the next block on. A timer on the
    message thread then sends the change to the host and to the parameter's listeners (the
    editor's attachments among them) and writes it into the parameter state's tree, which the
    saved state is made from. Listeners of the parameter state itself are not called for such a
    change: its plain value was already current when the announcement came.
*/
class LearnedValues
{
public:
    /** Message thread: one entry per parameter of `processor`, in its order, with the plain value
        `state` keeps for it; starts the announcements. `treeMutex` is held while the tree is
        written (the host may replace the tree from a thread of its own while holding it).
        `storeCount`, when given, counts each plain value stored, after the store. `inUse`, when
        given, tells whether a controller is learned or being learned: while none is, nothing can
        be set and the timer only looks in now and then for one. */
    void bind (juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& state, std::recursive_mutex& treeMutex,
               std::atomic<unsigned>* storeCount = nullptr, std::function<bool()> inUse = {});

    /** Any thread (hosts destroy plug-ins on threads of their own): no announcement runs once
        this returns. */
    ~LearnedValues();

    /** Audio thread: sets parameter `index` to a normalised value. No lock, no allocation; an
        index outside the list, or of a parameter without a plain value, is ignored. */
    void set (int index, float normalised) noexcept;

    /** Message thread: announces every value set since the last call. The timer calls it; tests
        may too. */
    void announce();

    /** Message thread: a controller may be learned now; the announcements run at their full pace
        at once. */
    void wake();

    /** The timer's interval in milliseconds (0 before bind). */
    int announcementIntervalMs() const noexcept { return announcer != nullptr ? announcer->getInterval() : 0; }

    /** How often the timer announces, per second, and how often it looks in while no controller
        is learned: an idle instance need not wake its process thirty times a second. */
    static constexpr int announcementsPerSecond = 30;
    static constexpr int restingChecksPerSecond = 4;

private:
    struct Entry
    {
        juce::RangedAudioParameter* parameter = nullptr;
        std::atomic<float>* plain = nullptr;
    };

    juce::AudioProcessorValueTreeState* state = nullptr;
    std::recursive_mutex* treeMutex = nullptr;
    std::atomic<unsigned>* stores = nullptr;
    std::vector<Entry> entries;
    std::unique_ptr<std::atomic<bool>[]> changed; // one flag per entry
    std::atomic<bool> anyChanged { false };
    std::function<bool()> inUse;
    std::unique_ptr<HostSafeTimer> announcer;
};
