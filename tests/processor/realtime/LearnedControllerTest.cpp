// The audio callback with learned MIDI controllers moving every block: it takes no lock and
// allocates nothing, the engine hears each value from the next block, and the host, the
// parameter's listeners and the saved state hear it from the message thread.

#include "processor/PluginProcessor.h"
#include "support/CountingAllocator.h"
#include "support/CountingLocks.h"
#include "support/JuceEnvironment.h"
#include "support/ProcessorTestAccess.h"
#include "support/ScriptedPlayHead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

namespace
{
using Edition = QuillonAudioProcessor::Edition;

int indexOf (const QuillonAudioProcessor& p, const juce::String& id)
{
    const auto& parameters = p.getParameters();
    for (int i = 0; i < parameters.size(); ++i)
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[i]); withId != nullptr && withId->paramID == id)
            return i;
    return -1;
}

/** The host's view: what it was told, and on which thread. */
struct HostListener : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        last[index] = value;
        ++calls;
        offMessageThread = offMessageThread || ! juce::MessageManager::getInstance()->isThisTheMessageThread();
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::map<int, float> last;
    int calls = 0;
    bool offMessageThread = false;
};

float treeValue (const QuillonAudioProcessor& p, const juce::String& id)
{
    const auto xml = p.stateXml (false);
    for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        if (param->getStringAttribute ("id") == id)
            return (float) param->getDoubleAttribute ("value", -1.0);
    return -1.0f;
}

struct Counts
{
    long allocations = 0, locks = 0;
};

/** 800 blocks of 512 samples while the song plays, each with controller 7 and controller 20
    moving; the allocations and locks of the callbacks themselves are counted. */
Counts playLearnedControllers (QuillonAudioProcessor& p, int lastValue)
{
    testaudio::ScriptedPlayHead head;
    p.setPlayHead (&head);
    p.prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.ensureSize (256);

    Counts counts;
    constexpr int blocks = 800;
    for (int k = 0; k < blocks; ++k)
    {
        const int value = k == blocks - 1 ? lastValue : (k * 7) % 128;
        midi.clear();
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, value), 10);
        midi.addEvent (juce::MidiMessage::controllerEvent (3, 20, 127 - value), 300);
        head.next = testaudio::ScriptedPlayHead::at (k * 512 * 2.0 / 48000.0, 120.0);
        buffer.clear();

        const long allocationsBefore = testalloc::allocations.load(), locksBefore = testlocks::locks.load();
        testalloc::counting = testlocks::counting = true;
        p.processBlock (buffer, midi);
        testalloc::counting = testlocks::counting = false;
        counts.allocations += testalloc::allocations.load() - allocationsBefore;
        counts.locks += testlocks::locks.load() - locksBefore;
    }

    p.setPlayHead (nullptr);
    return counts;
}
} // namespace

TEST (LearnedControllers, TakeNoLockAndAllocateNothingAndAreAnnouncedFromTheMessageThread)
{
    for (const auto edition : { Edition::instrument, Edition::effect })
    {
        SCOPED_TRACE (edition == Edition::effect ? "effect" : "instrument");
        QuillonAudioProcessor p (edition);
        HostListener host;
        p.addListener (&host);

        const int hp = indexOf (p, "hp"), pattern = indexOf (p, "pattern");
        ASSERT_GE (hp, 0);
        ASSERT_GE (pattern, 0);
        p.learnMap[7] = hp;
        p.learnMap[20] = pattern;

        const auto counts = playLearnedControllers (p, 127);
        if (testlocks::countingWorks)
            EXPECT_EQ (counts.locks, 0);
        if (testalloc::countingWorks)
            EXPECT_EQ (counts.allocations, 0);

        // The engine's snapshot already has the last values: "hp" at its top, "pattern" at 0.
        const auto* hpParameter = p.apvts.getParameter ("hp");
        EXPECT_FLOAT_EQ (p.apvts.getRawParameterValue ("hp")->load(), hpParameter->convertFrom0to1 (1.0f));
        EXPECT_EQ (p.makeSettings().pattern, 0);

        // Nobody was told on the audio thread; the message thread tells the host and the tree.
        EXPECT_EQ (host.calls, 0);
        EXPECT_TRUE (testaudio::pumpUntil ([&] { return host.last.count (hp) > 0 && host.last[hp] == 1.0f; }));
        EXPECT_FALSE (host.offMessageThread);
        EXPECT_FLOAT_EQ (host.last[pattern], 0.0f);
        EXPECT_FLOAT_EQ (treeValue (p, "hp"), hpParameter->convertFrom0to1 (1.0f));
        EXPECT_FLOAT_EQ (treeValue (p, "pattern"), 0.0f);

        p.removeListener (&host);
    }
}

TEST (LearnedControllers, TheCountersCount)
{
    if (! testlocks::countingWorks || ! testalloc::countingWorks)
        GTEST_SKIP() << "nothing is counted under a sanitizer";

    juce::CriticalSection section;
    static int* volatile probe = nullptr;
    const long locksBefore = testlocks::locks.load(), allocationsBefore = testalloc::allocations.load();
    testlocks::counting = testalloc::counting = true;
    {
        const juce::ScopedLock held (section);
        probe = new int (3);
    }
    testlocks::counting = testalloc::counting = false;
    delete probe;
    EXPECT_GT (testlocks::locks.load(), locksBefore);
    EXPECT_GT (testalloc::allocations.load(), allocationsBefore);
}

TEST (LearnedControllers, AnInstanceWithoutOneLooksInSeldomUntilOneIsLearned)
{
    // Idle instances need not wake their process thirty times a second; a learned or armed
    // controller gets its announcements at the full pace.
    QuillonAudioProcessor p (Edition::instrument);
    constexpr int full = 1000 / LearnedValues::announcementsPerSecond, resting = 1000 / LearnedValues::restingChecksPerSecond;
    const int hp = indexOf (p, "hp");
    auto& learned = ProcessorTestAccess::learnedValues (p);

    learned.announce();
    EXPECT_EQ (learned.announcementIntervalMs(), resting);

    p.toggleLearn ("hp"); // armed: a controller may arrive any moment
    EXPECT_EQ (learned.announcementIntervalMs(), full);
    learned.announce();
    EXPECT_EQ (learned.announcementIntervalMs(), full);

    p.toggleLearn ("hp"); // disarmed again, nothing learned
    learned.announce();
    EXPECT_EQ (learned.announcementIntervalMs(), resting);

    p.learnMap[7] = hp; // as a restored state learns it
    learned.announce();
    EXPECT_EQ (learned.announcementIntervalMs(), full);
}
